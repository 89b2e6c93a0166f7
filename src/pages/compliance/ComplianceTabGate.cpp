#include "pages/compliance/ComplianceTabGate.h"

#include "foundation/AccountType.h"
#include "foundation/UserRights.h"

using namespace Qt::StringLiterals;

namespace ComplianceTabGate {

namespace {

constexpr qint16 kViewAuditTrail = 16;

} // namespace

Refusal refusal(int index, bool modeOn, const std::optional<SystemUser> &user)
{
    Refusal refused;
    if (!modeOn) {
        refused.modeOff = true;
        return refused;
    }
    // With the mode on and nobody logged in (a relaunch that failed) nobody administers.
    if (user && AccountType::isAdministrator(*user))
        return refused;
    // An account whose type cannot be read holds no right, whatever its bits say.
    const bool auditRight = user && UserRights::allows(user, kViewAuditTrail);
    switch (index) {
    case AuditTrail:
        if (!auditRight)
            refused.message = u"用户%@没有查看审计追踪权限"_s;
        break;
    case SecurityPolicy:
        refused.message = u"用户%@没有修改安全设置权限"_s;
        break;
    case SignMeanings:
        refused.message = u"用户%@没有修改签注权限"_s;
        break;
    case Rights:
        refused.message = u"用户%@没有修改权限"_s;
        break;
    case Users:
        refused.message = u"用户%@没有修改用户权限"_s;
        break;
    default:
        break;
    }
    return refused;
}

} // namespace ComplianceTabGate
