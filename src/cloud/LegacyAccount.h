#pragma once

#include <QJsonObject>
#include <QString>

#include <functional>

// Value objects of the older interface's replies. Absent or mistyped fields read as 0 or
// the empty text.

// A date as the older interface sends it, field by field.
struct ApiDateVo
{
    qint64 time = 0;
    qint64 day = 0;
    qint64 date = 0;
    qint64 hours = 0;
    qint64 month = 0;
    qint64 seconds = 0;
    qint64 timezoneOffset = 0;
    qint64 minutes = 0;
    qint64 year = 0;

    static ApiDateVo fromJson(const QJsonObject &object);
};

// The session's expiry in the legacy login reply, shaped like ApiDateVo.
struct Tokentime : ApiDateVo
{
    static Tokentime fromJson(const QJsonObject &object);
};

// The "user" of the legacy login reply. The program relies on token and ID only.
struct APiPralUser
{
    QString loginTime;
    qint64 loginTimes = 0;
    qint64 source = 0;
    qint64 temperatureUnit = 0;
    qint64 latitude = 0;
    qint64 ID = 0; // JSON "id"
    QString supportPhone;
    QString token;
    QString email;
    QString lastLoginTime;
    qint64 longitude = 0;
    QString companyName;
    QString phone;
    QString timezone;
    qint64 role = 0;
    QString timezonecity;
    Tokentime tokenTime;
    QString photo;
    QString password;
    qint64 servicetype = 0;
    QString address;
    QString username;

    static APiPralUser fromJson(const QJsonObject &object);
};

namespace LegacyAccount {

enum class Outcome {
    LoggedIn,
    WrongPassword,
    RequestFailed,
    NoPassword, // neither this run's login nor the password store has one: nothing was sent
    Redirected, // the platform redirected the login and it was not sent on: the detail, for the
                // user, names where it was sent
};

// The older interface's login, which refreshes the session after a visit to the user
// centre: with the name and password of this run's login (kept in memory only), else the
// remembered ones; with neither it sends nothing and answers NoPassword. The password
// travels in the form-encoded body of a POST, never in the URL. On success stores "JSESSIONID", "token" and "userid", takes
// the user's token for the session and posts "c-login". `done` runs once on the main thread
// with the outcome and its reason (for the log; for the user after Redirected).
void login(std::function<void(Outcome, const QString &detail)> done);

} // namespace LegacyAccount
