/*
 * Repeats the tab check just before an action runs, taking the account check first, then the mode
 * and the user's rights, and showing a warning for a tab refusal.
 */
#include "pages/compliance/ComplianceActionGate.h"

#include "foundation/ComplianceMode.h"
#include "foundation/i18n/FormatText.h"
#include "pages/compliance/ComplianceTabGate.h"
#include "toolkit/QVAlertWndController.h"

using namespace Qt::StringLiterals;

namespace ComplianceActionGate {

bool allows(int tab, const RightGate::GatedAction &action)
{
    if (RightGate::refusedAccount(action))
        return false;
    const std::optional<SystemUser> user = RightGate::actingUser();
    const ComplianceTabGate::Refusal refused = ComplianceTabGate::refusal(tab, ComplianceMode::isOn(), user);
    if (!refused)
        return true;
    // With the mode off, refused.message is empty, so that case needs its own text; otherwise %@
    // becomes the username, or nothing without a user.
    const QString message = refused.modeOff ? localizedFormat(u"请先启用FDA模块"_s, {})
                                            : localizedFormat(refused.message, {user ? user->username : QString()});
    QVAlertWndController::showWarningWithTitle(u"提示"_s, message, {});
    return false;
}

} // namespace ComplianceActionGate
