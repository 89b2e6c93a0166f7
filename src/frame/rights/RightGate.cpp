/*
 * Decides whether the logged-in user may carry out an action, and ends the session when the
 * account itself may no longer act. allows() asks refusedAccount() first and then refusal(); both
 * judge the user that actingUser() reads afresh from the store. A refused account passes through
 * auditRefusal(), closeSession(), the message and askForLogin(), in that order. The session state
 * in Constants is shared by all of these steps, and its ended mark keeps the logout and the login
 * from being repeated.
 */
#include "frame/rights/RightGate.h"

#include "foundation/AuditCodes.h"
#include "foundation/ComplianceMode.h"
#include "foundation/Constants.h"
#include "foundation/UserRights.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "foundation/store/LocalStore.h"
#include "frame/services/ShellServices.h"
#include "toolkit/QVAlertWndController.h"

#include <QLoggingCategory>

#include <memory>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcRightGate, "corvane.rights")

namespace RightGate {

namespace {

// Held in a function so that it is built on first use. Empty means that askForLogin() turns to the
// shell's own login.
std::function<void()> &sessionEnd()
{
    static std::function<void()> end;
    return end;
}

void showRefusal(const QString &message)
{
    QVAlertWndController::showWarningWithTitle(u"提示"_s, message, {});
}

// An operation without a row in the log options is named by its number, so 42 would give "42" and
// the audit entry still says something.
QString operationCaption(qint32 operation)
{
    for (const LogOperation &row : Constants::getInstance()->userLogOpt()) {
        if (row.value == operation)
            return row.name;
    }
    return QString::number(operation);
}

AccountRefusal refusalOf(const SystemUser &user, AccountStatus::State state)
{
    AccountRefusal refused;
    refused.username = user.username;
    refused.state = state;
    // There is no default: a state added to the enum needs its own case here, or the refusal would
    // carry an empty message and reason.
    switch (state) {
    case AccountStatus::State::Locked:
        refused.message = localizedFormat(u"用户%@已被锁定,不能继续操作,请重新登录"_s, {user.username});
        refused.reason = localizedString(u"账户已被锁定"_s);
        break;
    case AccountStatus::State::Disabled:
        refused.message = localizedFormat(u"用户%@已被停用,不能继续操作,请重新登录"_s, {user.username});
        refused.reason = localizedString(u"账户已被停用"_s);
        break;
    case AccountStatus::State::Normal:
        // Unlocked again while the login that follows its end is up: still nobody acts in a
        // session that was ended, until somebody logs in.
        refused.message = localizedFormat(u"用户%@的会话已结束,请重新登录"_s, {user.username});
        refused.reason = localizedString(u"会话已结束"_s);
        break;
    }
    return refused;
}

} // namespace

std::optional<SystemUser> actingUser()
{
    const std::optional<SystemUser> session = Constants::getInstance()->currentUser();
    if (!session)
        return session;
    // Two levels are tested below: the fetch itself, which is false when the store could not be
    // read, and its value, which is empty when no such user is stored. Both fall back to the
    // session's copy, but only the first is logged.
    const StoreFetch<std::optional<SystemUser>> stored =
        LocalStore::shared().findFirst<SystemUser>(u"username"_s, session->username);
    if (!stored)
        qCWarning(lcRightGate).noquote() << "the rights of" << session->username
                                         << "are taken from the login: the store cannot be read:" << stored.error;
    return stored && stored.value ? stored.value : session;
}

std::optional<AccountRefusal> accountRefusal()
{
    // Nobody logged in is known without the store, which an action may be waiting on.
    if (!Constants::getInstance()->currentUser() || !ComplianceMode::isOn())
        return std::nullopt;
    // actingUser() reads the session again, so it is tested again before use.
    const std::optional<SystemUser> user = actingUser();
    if (!user)
        return std::nullopt;
    const AccountStatus::State state = AccountStatus::stateOf(*user);
    // Both conditions are needed: a locked account is refused while its session is still open, and
    // an account back to normal is refused as long as its ended session has not been followed by a
    // login.
    if (state == AccountStatus::State::Normal && !Constants::getInstance()->sessionEnded())
        return std::nullopt;
    return refusalOf(*user, state);
}

QString refusalText(qint16 right, const QString &username)
{
    switch (right) {
    case UserRights::AuthorityConfigureDevice:
        return localizedFormat(u"用户%@没有配置记录仪参数权限"_s, {username});
    case UserRights::AuthoritySignData:
        return localizedFormat(u"用户%@没有签名数据权限"_s, {username});
    case UserRights::AuthorityModifyPreferences:
        return localizedFormat(u"用户%@没有修改偏好设置权限"_s, {username});
    case UserRights::AuthorityDeleteData:
        return localizedString(u"您没有删除数据权限"_s);
    case UserRights::AuthorityViewAuditTrail:
        return localizedFormat(u"用户%@没有查看审计追踪权限"_s, {username});
    // Any right without a case above gets this general wording, so a new right works without a
    // change here but is not named to the user.
    default:
        return localizedFormat(u"用户%@没有修改权限"_s, {username});
    }
}

std::optional<QString> refusal(qint16 right)
{
    if (!ComplianceMode::isOn())
        return std::nullopt;
    if (const std::optional<AccountRefusal> ended = accountRefusal())
        return ended->message;
    // The return at the end reads user without a test, so it depends on UserRights::allows()
    // answering true when nobody is logged in.
    const std::optional<SystemUser> user = actingUser();
    if (UserRights::allows(user, right))
        return std::nullopt;
    return refusalText(right, user->username);
}

QString refusalDetail(const QString &username, const QString &what, const QString &reason)
{
    // The numbered placeholders let a translation put the name, the action and the reason in
    // another order.
    return localizedFormat(u"用户%1$@的操作被拒绝:%2$@,原因:%3$@"_s, {username, what, reason});
}

QString unknownNameRefusalDetail(const QString &what, const QString &reason)
{
    return localizedFormat(u"未知用户名的操作被拒绝:%1$@,原因:%2$@"_s, {what, reason});
}

// The entry is filed under Administration whatever category the action has. A failed write is only
// logged: the refusal stands, and the caller goes on to end the session.
void auditRefusal(const AccountRefusal &refused, const GatedAction &action)
{
    const QString what = action.what.isEmpty() ? operationCaption(action.operation) : action.what;
    // An operation of its own: the refused action's operation lists only what was done.
    if (!Constants::addLog(refused.username, AuditOperation::RefusedAction, AuditCategory::Administration,
                           refusalDetail(refused.username, what, refused.reason)))
        qCWarning(lcRightGate).noquote() << "the refusal of" << refused.username << "could not be audited:" << what;
}

bool closeSession(const AccountRefusal &refused)
{
    Constants *constants = Constants::getInstance();
    // Ended already: its logout is written and its login is up (this refusal came from work
    // that went on behind it).
    if (constants->sessionEnded())
        return false;
    // With nobody logged in there is no logout to write and nothing to mark, yet the answer is
    // still true, so endSession() asks for a login.
    if (constants->currentUser()) {
        const QString detail = localizedFormat(u"用户%1$@被强制退出登录,原因:%2$@"_s, {refused.username, refused.reason});
        if (!Constants::addLog(refused.username, AuditOperation::ForcedLogout, AuditCategory::Administration, detail))
            qCWarning(lcRightGate).noquote() << "the end of the session of" << refused.username
                                             << "could not be audited";
        // Marked after the logout is written, since the mark says that nothing more is recorded in
        // this name. It is set even if that write failed, so a failing audit trail cannot keep the
        // session open.
        constants->markSessionEnded();
    }
    return true;
}

void askForLogin()
{
    if (sessionEnd()) {
        sessionEnd()();
        return;
    }
    // The local copy of the shared pointer keeps the login object alive during the call, even if
    // the service is replaced meanwhile. Without a local login nothing happens.
    if (const std::shared_ptr<LocalLogin> login = ShellServices::shared().localLogin)
        login->showLoginWithType(1);
}

void endSession(const AccountRefusal &refused)
{
    if (closeSession(refused))
        askForLogin();
}

// A locked account's first attempt writes two entries, the refusal and the forced logout, shows
// the message and then asks for the login. A further attempt from work still running behind that
// login writes one more refusal and shows the message, but closeSession() answers false, so no
// second login comes up.
bool refusedAccount(const GatedAction &action)
{
    const std::optional<AccountRefusal> refused = accountRefusal();
    if (!refused)
        return false;
    qCInfo(lcRightGate).noquote() << "refused:" << refused->message;
    auditRefusal(*refused, action);
    // The session ends with the refusal, not when its message has been read: whatever runs
    // while the message is up is no longer done in the account's name.
    const bool endedNow = closeSession(*refused);
    showRefusal(refused->message);
    if (endedNow)
        askForLogin();
    return true;
}

// A missing right is milder than a refused account: the message is shown, but nothing is audited
// here and the session goes on. The account is asked first so that its refusal takes the audited
// path.
bool allows(qint16 right, const GatedAction &action)
{
    if (refusedAccount(action))
        return false;
    const std::optional<QString> refused = refusal(right);
    if (!refused)
        return true;
    showRefusal(*refused);
    return false;
}

void setSessionEnd(std::function<void()> end)
{
    sessionEnd() = std::move(end);
}

} // namespace RightGate
