#include "frame/rights/RightGate.h"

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

// Account states of SystemUser::status.
constexpr qint16 kStatusNormal = 0;
constexpr qint16 kStatusLocked = 1;


std::function<void()> &sessionEnd()
{
    static std::function<void()> end;
    return end;
}

void showRefusal(const QString &message)
{
    QVAlertWndController::showWarningWithTitle(u"提示"_s, message, {});
}

} // namespace

std::optional<SystemUser> actingUser()
{
    const std::optional<SystemUser> session = Constants::getInstance()->currentUser();
    if (!session)
        return session;
    const StoreFetch<std::optional<SystemUser>> stored =
        LocalStore::shared().findFirst<SystemUser>(u"username"_s, session->username);
    if (!stored)
        qCWarning(lcRightGate).noquote() << "the rights of" << session->username
                                         << "are taken from the login: the store cannot be read:" << stored.error;
    return stored && stored.value ? stored.value : session;
}

std::optional<QString> accountRefusal()
{
    if (!ComplianceMode::isOn())
        return std::nullopt;
    const std::optional<SystemUser> user = actingUser();
    if (!user)
        return std::nullopt;
    const qint16 status = user->status.value_or(kStatusNormal);
    if (status == kStatusLocked)
        return localizedFormat(u"用户%@已被锁定,不能继续操作,请重新登录"_s, {user->username});
    // A state this build does not know is no permission either.
    if (status != kStatusNormal)
        return localizedFormat(u"用户%@已被停用,不能继续操作,请重新登录"_s, {user->username});
    return std::nullopt;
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
    default:
        return localizedFormat(u"用户%@没有修改权限"_s, {username});
    }
}

std::optional<QString> refusal(qint16 right)
{
    if (!ComplianceMode::isOn())
        return std::nullopt;
    if (std::optional<QString> ended = accountRefusal())
        return ended;
    const std::optional<SystemUser> user = actingUser();
    if (UserRights::allows(user, right))
        return std::nullopt;
    return refusalText(right, user->username);
}

void endSession()
{
    if (sessionEnd()) {
        sessionEnd()();
        return;
    }
    if (const std::shared_ptr<LocalLogin> login = ShellServices::shared().localLogin)
        login->showLoginWithType(1);
}

bool refusedAccount()
{
    const std::optional<QString> ended = accountRefusal();
    if (!ended)
        return false;
    qCInfo(lcRightGate).noquote() << "refused:" << *ended;
    showRefusal(*ended);
    endSession();
    return true;
}

bool allows(qint16 right)
{
    if (refusedAccount())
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
