#include "frame/rights/RightGate.h"

#include "foundation/ComplianceMode.h"
#include "foundation/Constants.h"
#include "foundation/UserRights.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "foundation/store/LocalStore.h"
#include "toolkit/QVAlertWndController.h"

#include <QLoggingCategory>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcRightGate, "corvane.rights")

namespace RightGate {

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
    const std::optional<SystemUser> user = actingUser();
    if (UserRights::allows(user, right))
        return std::nullopt;
    return refusalText(right, user->username);
}

bool allows(qint16 right)
{
    const std::optional<QString> refused = refusal(right);
    if (!refused)
        return true;
    QVAlertWndController::showWarningWithTitle(u"提示"_s, *refused, {});
    return false;
}

} // namespace RightGate
