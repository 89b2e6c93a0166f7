#include "cloud/LegacyAccount.h"

#include "cloud/CloudCredentials.h"
#include "cloud/CloudHosts.h"
#include "cloud/QVCloundUser.h"
#include "cloud/ZAZENetwork.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"

#include <QJsonValue>
#include <QLoggingCategory>

#include <cmath>

Q_DECLARE_LOGGING_CATEGORY(lcCloud)

namespace {

qint64 integer(const QJsonObject &object, const char *key)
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

QString text(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString();
}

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
    return {integer(object, "time"),    integer(object, "day"),     integer(object, "date"),
            integer(object, "hours"),   integer(object, "month"),   integer(object, "seconds"),
            integer(object, "timezoneOffset"), integer(object, "minutes"), integer(object, "year")};
}

Tokentime Tokentime::fromJson(const QJsonObject &object)
{
    Tokentime tokenTime;
    static_cast<ApiDateVo &>(tokenTime) = ApiDateVo::fromJson(object);
    return tokenTime;
}

APiPralUser APiPralUser::fromJson(const QJsonObject &object)
{
    APiPralUser user;
    user.loginTime = text(object, "loginTime");
    user.loginTimes = integer(object, "loginTimes");
    user.source = integer(object, "source");
    user.temperatureUnit = integer(object, "temperatureUnit");
    user.latitude = integer(object, "latitude");
    user.ID = integer(object, "id");
    user.supportPhone = text(object, "supportPhone");
    user.token = text(object, "token");
    user.email = text(object, "email");
    user.lastLoginTime = text(object, "lastLoginTime");
    user.longitude = integer(object, "longitude");
    user.companyName = text(object, "companyName");
    user.phone = text(object, "phone");
    user.timezone = text(object, "timezone");
    user.role = integer(object, "role");
    user.timezonecity = text(object, "timezonecity");
    user.tokenTime = Tokentime::fromJson(object.value(QLatin1String("tokenTime")).toObject());
    user.photo = text(object, "photo");
    user.password = text(object, "password");
    user.servicetype = integer(object, "servicetype");
    user.address = text(object, "address");
    user.username = text(object, "username");
    return user;
}

namespace LegacyAccount {

void login(std::function<void(Outcome, const QString &)> done)
{
    const CloudCredentials::Remembered remembered = CloudCredentials::remembered();
    const QString url = CloudHosts::shared().platformBase() + QStringLiteral("/apiLoginAction.do?method=login");
    ZAZENetwork::networkPostJsonRequestWithUrl(
        url, {{QStringLiteral("username"), remembered.name}, {QStringLiteral("password"), remembered.password}},
        [done = std::move(done)](bool ok, const QJsonValue &reply, const QString &error) {
            if (!ok) {
                done(Outcome::RequestFailed, error);
                return;
            }
            const QJsonObject object = reply.toObject();
            if (integer(object, "success") == 0) {
                done(Outcome::WrongPassword, QStringLiteral("the platform refused the legacy login"));
                return;
            }
            const APiPralUser user = APiPralUser::fromJson(object.value(QLatin1String("user")).toObject());
            QString storeError;
            if (!CloudCredentials::storeSession(text(object, "token"), textOrNumber(object, "JSESSIONID"), &storeError)
                || !CloudCredentials::storeUserId(user.ID, &storeError))
                qCWarning(lcCloud) << "the refreshed session is not stored:" << storeError;
            QVCloundUser *session = QVCloundUser::sharedClient();
            session->setToken(user.token);
            session->setSessionId(textOrNumber(object, "JSESSIONID").value_or(QString()));
            session->setIsLogin(true);
            NotificationCenter::sharedInstance().post(QString(NotificationName::CloudLogin));
            done(Outcome::LoggedIn, QString());
        });
}

} // namespace LegacyAccount
