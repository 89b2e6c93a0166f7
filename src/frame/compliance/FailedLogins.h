#pragma once

#include "foundation/store/StoreEntities.h"

#include <QDateTime>
#include <QVariant>

#include <optional>

// The wrong passwords a compliance account has been given since its last login, as its row
// keeps them (SystemUser::failedLogins, lastFailedLogin). Both columns are kept as SQLite
// holds them: another program sharing the store may leave a text, a real or a negative
// number there. Such a value is not a count anybody can trust, and reading it as 0 would give
// whoever guesses passwords tries without end; it is read as the limit reached instead (an
// ordinary account is locked at the next wrong password, an administrator waits after it),
// and the next attempt writes the counters anew in this program's own form.
namespace FailedLogins {

struct Reading
{
    qint64 failures = 0;           // 0 when the count cannot be read
    std::optional<QDateTime> last; // when the last wrong password was given, if it can be read
    bool countReadable = true;     // absent, or an integer of 0 or more
    bool timeReadable = true;      // absent, or an integer that is a valid instant

    bool readable() const { return countReadable && timeReadable; }
};

Reading read(const SystemUser &user);

// The failures once another wrong password is given: one more, but at least `limit` when
// the row's counters cannot be read.
qint64 afterWrongPassword(const Reading &reading, int limit);

// The counters in the form this program writes them: integers, the time in milliseconds
// since the epoch; absent as NULL.
QVariant countValue(qint64 failures);
QVariant timeValue(const std::optional<QDateTime> &time);

} // namespace FailedLogins
