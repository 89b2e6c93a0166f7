/*
 * Logs in again through the platform's older interface and renews the running session from the
 * reply. The login picks a name and password, posts them, and on acceptance decodes the user,
 * stores the session values, updates the shared session and then posts the login notification. The
 * helpers at the top read loosely typed JSON, so a field sent as a number, a text or a boolean can
 * still be used. The outcome reaches the caller through one callback on every path.
 */
#include "cloud/LegacyAccount.h"

#include "cloud/CloudCredentials.h"
#include "cloud/CloudError.h"
#include "cloud/CloudHosts.h"
#include "cloud/QVCloundUser.h"
#include "cloud/ZAZENetwork.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "foundation/i18n/LocalizedStringManager.h"

#include <QCoreApplication>
#include <QJsonValue>
#include <QLoggingCategory>
#include <QTimer>

#include <cmath>
#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcCloud)

namespace {

// Accepts several JSON types for one integer: 12.9 gives 12, "42" gives 42, true gives 1. Text
// that is not a whole number, null and an absent key give 0, so a caller cannot tell these from a
// real 0.
qint64 accountInteger(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isDouble() && std::isfinite(value.toDouble()))
        return static_cast<qint64>(value.toDouble());
    if (value.isString())
        return value.toString().toLongLong();
    if (value.isBool())
        return value.toBool() ? 1 : 0;
    return 0;
}

QString accountText(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString();
}

// Unlike accountText, this keeps a number as text and reports an absent or otherwise typed field
// as nullopt instead of the empty text. The number 12345 becomes "12345"; 17 significant digits
// are enough to identify any double.
std::optional<QString> textOrNumber(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 17);
    return std::nullopt;
}

} // namespace

ApiDateVo ApiDateVo::fromJson(const QJsonObject &object)
{
    // The values are matched to the members by position, and they share one type, so reordering
    // the members in the struct without this list would mix them up with no compile error.
    return {accountInteger(object, "time"),    accountInteger(object, "day"),     accountInteger(object, "date"),
            accountInteger(object, "hours"),   accountInteger(object, "month"),   accountInteger(object, "seconds"),
            accountInteger(object, "timezoneOffset"), accountInteger(object, "minutes"), accountInteger(object, "year")};
}

Tokentime Tokentime::fromJson(const QJsonObject &object)
{
    Tokentime tokenTime;
    // Tokentime adds no members of its own, so assigning the base part fills it completely.
    static_cast<ApiDateVo &>(tokenTime) = ApiDateVo::fromJson(object);
    return tokenTime;
}

APiPralUser APiPralUser::fromJson(const QJsonObject &object)
{
    APiPralUser user;
    user.loginTime = accountText(object, "loginTime");
    user.loginTimes = accountInteger(object, "loginTimes");
    user.source = accountInteger(object, "source");
    user.temperatureUnit = accountInteger(object, "temperatureUnit");
    user.latitude = accountInteger(object, "latitude");
    user.ID = accountInteger(object, "id");
    user.supportPhone = accountText(object, "supportPhone");
    user.token = accountText(object, "token");
    user.email = accountText(object, "email");
    user.lastLoginTime = accountText(object, "lastLoginTime");
    user.longitude = accountInteger(object, "longitude");
    user.companyName = accountText(object, "companyName");
    user.phone = accountText(object, "phone");
    user.timezone = accountText(object, "timezone");
    user.role = accountInteger(object, "role");
    user.timezonecity = accountText(object, "timezonecity");
    // An absent or mistyped "tokenTime" becomes an empty object here, which leaves its numbers at
    // 0.
    user.tokenTime = Tokentime::fromJson(object.value(QLatin1String("tokenTime")).toObject());
    user.photo = accountText(object, "photo");
    user.password = accountText(object, "password");
    user.servicetype = accountInteger(object, "servicetype");
    user.address = accountText(object, "address");
    user.username = accountText(object, "username");
    return user;
}

namespace LegacyAccount {

void login(std::function<void(Outcome, const QString &)> done)
{
    // The password of this run's login is kept in memory whether or not it is remembered,
    // and is the one the session was made with; the remembered one stands in after a start
    // without a login. Without either nothing is sent: the platform could only refuse an
    // empty password, and the user would be told a password they never typed is wrong.
    const QVCloundUser *session = QVCloundUser::sharedClient();
    QString name = session->username();
    QString password = session->password();
    // Name and password are replaced together, so a remembered password is never sent with the
    // name of another login.
    if (password.isEmpty()) {
        const CloudCredentials::Remembered remembered = CloudCredentials::remembered();
        name = remembered.name;
        password = remembered.password;
    }
    if (password.isEmpty()) {
        // Deferred to the event loop, so the callback does not run inside login() and the caller
        // can finish its own setup first. Moving `done` here is fine because this branch returns
        // before the later move.
        QTimer::singleShot(0, QCoreApplication::instance(), [done = std::move(done)] {
            done(Outcome::NoPassword, localizedString(QStringLiteral("没有可用于登录的本次密码或已记住的密码")));
        });
        return;
    }
    const QString url = CloudHosts::shared().platformBase() + QStringLiteral("/apiLoginAction.do?method=login");
    ZAZENetwork::networkPostJsonRequestWithUrl(
        url, {{QStringLiteral("username"), name}, {QStringLiteral("password"), password}},
        [done = std::move(done)](bool ok, const QJsonValue &reply, const std::optional<CloudError> &error) {
            if (!ok) {
                // A failure without details still gets a default error, so the callback has a kind
                // and a message to work with.
                const CloudError failure = error.value_or(CloudError());
                done(failure.kind == CloudError::Kind::Redirected ? Outcome::Redirected : Outcome::RequestFailed,
                     failure.message);
                return;
            }
            const QJsonObject object = reply.toObject();
            // A reply that is not an object, or has no "success", also reads as 0 and counts as a
            // refusal.
            if (accountInteger(object, "success") == 0) {
                done(Outcome::WrongPassword, localizedString(QStringLiteral("平台拒绝了旧接口登录")));
                return;
            }
            const APiPralUser user = APiPralUser::fromJson(object.value(QLatin1String("user")).toObject());
            QString storeError;
            // The user id is stored only if the session was stored. A failure is just logged: the
            // session in memory is still renewed and the login still counts as successful. The
            // stored token is the reply's outer "token", while the running session takes the one
            // inside "user".
            if (!CloudCredentials::storeSession(accountText(object, "token"), textOrNumber(object, "JSESSIONID"), &storeError)
                || !CloudCredentials::storeUserId(user.ID, &storeError))
                qCWarning(lcCloud) << "the refreshed session is not stored:" << storeError;
            QVCloundUser *session = QVCloundUser::sharedClient();
            session->setToken(user.token);
            session->setSessionId(textOrNumber(object, "JSESSIONID").value_or(QString()));
            // The token, the session id and this flag are set before the notification, so its
            // observers find the renewed session in place.
            session->setIsLogin(true);
            NotificationCenter::sharedInstance().post(QString(NotificationName::CloudLogin));
            done(Outcome::LoggedIn, QString());
        });
}

} // namespace LegacyAccount
