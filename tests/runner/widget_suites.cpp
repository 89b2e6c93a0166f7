// Linked into the test programs of the widget areas, which hold the compliance code: users
// made and logins checked there hash their passwords at the least cost Argon2id allows, so
// that a suite's time goes to what it tests rather than to the hash's deliberate cost (five
// sixths of some account suites' time on a loaded machine). CORVANE_TEST_FULL_PASSWORD_COST=1
// keeps the program's own cost.

#include "frame/compliance/PasswordDigest.h"

#include <QtGlobal>

namespace {

const bool leastPasswordCost = [] {
    if (qgetenv("CORVANE_TEST_FULL_PASSWORD_COST") == "1")
        return false;
    PasswordDigest::useLeastCostForTests();
    return true;
}();

} // namespace
