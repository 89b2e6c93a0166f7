/*
 * Turns a name and password into a logged-in session, and ends one. loginWithUserName puts the
 * credentials in the shared QVCloundUser and posts them; its callback has readReply turn the reply
 * into a Result. Only a LoggedIn result goes on to storeLogin, which fills the settings and the
 * in-memory session, and then to the login notification. The caller hears last, so by then the
 * session is complete. logout undoes this in memory first, then in the settings and the password
 * store.
 */
#include "cloud/CloudLogin.h"

#include "cloud/CloudCredentials.h"
#include "cloud/CloudHosts.h"
#include "cloud/CloudHttp.h"
#include "cloud/CloudReplyCode.h"
#include "cloud/QVCloundUser.h"
#include "cloud/QVNet.h"
#include "foundation/Digests.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"

#include <QJsonObject>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcCloud)

namespace CloudLogin {

namespace {

// Shown as it stands, untranslated, as the platform's own client does.
const QString kRequestFailed = QStringLiteral("请求失败");

QString messageForCode(qint64 code)
{
    // A code without a text of its own is shown as its bare number: 4000 gives "4000".
    switch (code) {
    case 2001:
        return localizedString(QStringLiteral("用户名不存在"));
    case 2003:
        return localizedString(QStringLiteral("用户名或密码错误"));
    case 3001:
        return localizedString(QStringLiteral("用户被锁定10分钟"));
    default:
        return QString::number(code);
    }
}

// Accepts the id as a string or a number; with any other type, or none, there is no id and the
// login still stands.
std::optional<QString> sessionIdOf(const QJsonObject &reply)
{
    const QJsonValue value = reply.value(QLatin1String("JSESSIONID"));
    if (value.isString())
        return value.toString();
    // 17 significant digits bring a double back exactly. Qt's default of 6 would turn 1234567 into
    // "1.23457e+06", which is no longer the id.
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 17);
    return std::nullopt;
}

// Reads the name and password back from the shared user, so loginWithUserName must have set them
// first. A failure to store something is only logged: the session still starts, it is just not
// remembered.
void storeLogin(const QJsonObject &reply, bool autoLogin, bool isSave)
{
    QVCloundUser *user = QVCloundUser::sharedClient();
    QString error;
    if (!autoLogin) {
        // The chain stops at the first failure, so `error` holds the reason of the step that
        // failed and the later steps are not tried. An automatic login skips all of it and leaves
        // the remembered choice as it was.
        const bool stored = CloudCredentials::setIsSave(isSave, &error) && CloudCredentials::setName(user->username(), &error)
                            && (isSave ? CloudCredentials::setPassword(user->password(), &error)
                                       : CloudCredentials::forgetPassword(&error));
        if (!stored)
            qCWarning(lcCloud) << "the login is not remembered:" << error;
    }
    // Qt yields empty values along this chain when "data" or "token" is missing, so the token is
    // then an empty string, not an error.
    const QString token = reply.value(QLatin1String("data")).toObject().value(QLatin1String("token")).toString();
    const std::optional<QString> sessionId = sessionIdOf(reply);
    if (!CloudCredentials::storeSession(token, sessionId, &error))
        qCWarning(lcCloud) << "the session is not stored:" << error;
    // Set whatever became of the settings above. The logged-in mark comes last, once token and id
    // are in place.
    user->setToken(token);
    user->setSessionId(sessionId.value_or(QString()));
    user->setIsLogin(true);
}

} // namespace

std::optional<QString> checkForm(const QString &name, const QString &password)
{
    // Trimming serves the test alone: "  " is refused, while " ann " passes and is sent with its
    // spaces.
    if (name.trimmed().isEmpty())
        return localizedString(QStringLiteral("请输入用户名"));
    if (password.trimmed().isEmpty())
        return localizedString(QStringLiteral("请输入密码"));
    return std::nullopt;
}

Result readReply(const QJsonValue &reply)
{
    const std::optional<qint64> code = cloudReplyCode(reply);
    if (!code)
        return {Result::Outcome::RequestFailed, kRequestFailed, localizedString(QStringLiteral("登录应答中没有代码"))};
    // A code of 2003, for example, gives Refused with the wrong-password text for the user and the
    // number in the detail for the log.
    if (*code != 0)
        return {Result::Outcome::Refused, messageForCode(*code), localizedFormat(QStringLiteral("被拒绝，代码为%@"), {*code})};
    return {Result::Outcome::LoggedIn, QString(), QString()};
}

void loginWithUserName(const QString &name, const QString &password, bool autoLogin, bool isSave,
                       std::function<void(const Result &)> done, std::shared_ptr<HttpCancel> cancel)
{
    QVCloundUser *user = QVCloundUser::sharedClient();
    // Set before the request goes out, since storeLogin takes them from here; they stay set when
    // the login fails.
    user->setUsername(name);
    user->setPassword(password);
    const QJsonObject body{{QStringLiteral("userName"), name},
                           {QStringLiteral("accountPassword"), MD5(password)},
                           {QStringLiteral("loginType"), QStringLiteral("4")}};
    const QString url = CloudHosts::shared().platformBase() + QStringLiteral("/api/base/BaseAccount/login");
    QVNet::POSTJSON(url, body,
                    [autoLogin, isSave, cancel, done = std::move(done)](bool ok, const QJsonValue &reply,
                                                                        const std::optional<CloudError> &error) {
                        Result result;
                        if (cancel && cancel->isCancelled()) {
                            // Whatever came, the user gave the login up: nothing is stored.
                            result = {Result::Outcome::RequestFailed, kRequestFailed,
                                      error ? error->message : QStringLiteral("cancelled")};
                            qCInfo(lcCloud) << "cloud login cancelled";
                            if (done)
                                done(result);
                            return;
                        }
                        if (!ok) {
                            // A login the platform sent elsewhere is not "request failed": the
                            // user is told where it was sent, since nothing else explains it.
                            const bool redirected = error && error->kind == CloudError::Kind::Redirected;
                            result = {Result::Outcome::RequestFailed, redirected ? error->message : kRequestFailed,
                                      error ? error->message : QString()};
                        } else {
                            result = readReply(reply);
                        }
                        if (result.outcome == Result::Outcome::LoggedIn) {
                            storeLogin(reply.toObject(), autoLogin, isSave);
                            // Posted after storeLogin, so that whoever handles it finds the new
                            // token and the logged-in mark.
                            NotificationCenter::sharedInstance().post(QString(NotificationName::CloudLogin));
                        } else {
                            qCInfo(lcCloud) << "cloud login failed:" << result.detail;
                        }
                        if (done)
                            done(result);
                    },
                    std::move(cancel));
}

QString platformPage(const QString &path)
{
    return CloudHosts::shared().platformBase() + path;
}

bool logout(QString *error)
{
    QVCloundUser *user = QVCloundUser::sharedClient();
    user->clearSession();
    user->setIsLogin(false);
    QString sessionError;
    // Both steps run before either result is looked at, so a failure to clear the session does not
    // keep the password from being forgotten.
    const bool sessionCleared = CloudCredentials::clearSession(&sessionError);
    const bool passwordForgotten = CloudCredentials::forgetPassword(error);
    // When both steps failed, the session's reason replaces the password's. `error` is written
    // without a check, so it must point to a string.
    if (!sessionCleared)
        *error = sessionError;
    NotificationCenter::sharedInstance().post(QString(NotificationName::ClosePop));
    return sessionCleared && passwordForgotten;
}

} // namespace CloudLogin
