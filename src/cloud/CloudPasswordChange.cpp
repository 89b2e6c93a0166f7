/*
 * Checks the password form, sends the change and, once it is accepted, brings the remembered login
 * and the session up to the new password. The callbacks of submit share one `done`, and the path
 * taken decides the Outcome it gets.
 */
#include "cloud/CloudPasswordChange.h"

#include "cloud/CloudCredentials.h"
#include "cloud/CloudError.h"
#include "cloud/CloudHosts.h"
#include "cloud/CloudHttp.h"
#include "cloud/CloudLogin.h"
#include "cloud/CloudReplyCode.h"
#include "cloud/QVNet.h"
#include "foundation/i18n/LocalizedStringManager.h"

#include <QJsonObject>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcCloud)

namespace CloudPasswordChange {

// Nothing is trimmed here, unlike in CloudLogin::checkForm: a password of one space counts as
// entered.
std::optional<QString> check(const Form &form)
{
    if (form.name.isEmpty())
        return localizedString(QStringLiteral("请输入用户名"));
    if (form.oldPassword.isEmpty())
        return localizedString(QStringLiteral("请输入原密码"));
    if (form.newPassword.isEmpty())
        return localizedString(QStringLiteral("请输入新密码"));
    if (form.repeatedPassword.isEmpty())
        return localizedString(QStringLiteral("请输入确认密码"));
    if (form.newPassword != form.repeatedPassword)
        return localizedString(QStringLiteral("新密码和确认密码不一致"));
    return std::nullopt;
}

void submit(const Form &form, std::function<void(Outcome, const QString &)> done, std::shared_ptr<HttpCancel> cancel)
{
    const QString url =
        CloudHosts::shared().platformBase() + QStringLiteral("/api/base/BaseAccount/couldDataModifyPassword");
    const QJsonObject body{{QStringLiteral("oldPassWord"), form.oldPassword},
                           {QStringLiteral("newPassWord"), form.newPassword}};
    // Shared because both callbacks need it: moved into one, it would be empty in the other. It is
    // called without a check, so `done` must not be empty.
    auto finish = std::make_shared<std::function<void(Outcome, const QString &)>>(std::move(done));
    QVNet::POST(
        url, body, true,
        [form, finish](const QJsonValue &reply) {
            if (!isCloudSuccess(reply)) {
                (*finish)(Outcome::Refused, localizedString(QStringLiteral("平台拒绝了更改")));
                return;
            }
            QString error;
            // With "isSave" off the password is not written and the result rests on the name
            // alone. A failure is only logged, as the platform has already made the change.
            const bool stored = CloudCredentials::setName(form.name, &error)
                                && (!CloudCredentials::isSave() || CloudCredentials::setPassword(form.newPassword, &error));
            if (!stored)
                qCWarning(lcCloud) << "the new password is not remembered:" << error;
            // Being an automatic login, it leaves the settings just written alone, and its isSave
            // argument has no effect. Changed is reported without waiting for it, and `cancel`
            // does not reach it.
            CloudLogin::loginWithUserName(form.name, form.newPassword, true, false, {});
            (*finish)(Outcome::Changed, QString());
        },
        [finish](const CloudError &error) {
            (*finish)(error.kind == CloudError::Kind::Redirected ? Outcome::Redirected : Outcome::RequestFailed,
                      error.message);
        },
        std::move(cancel));
}

} // namespace CloudPasswordChange
