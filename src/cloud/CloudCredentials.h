#pragma once

#include <QString>

#include <optional>

// The cloud account's stored values: "isSave", "name", "token", "JSESSIONID" and "userid" in
// the settings, the remembered password in the password store (never in the settings file).
namespace CloudCredentials {

struct Remembered
{
    bool isSave = false;
    QString name;
    QString password; // empty when none is remembered or the store could not be read
};

// A password that an older version left in the settings ("psd") is moved into the
// password store and removed from the settings here.
Remembered remembered();

bool isSave();
// Each returns false with the reason in `error` when the value could not be stored.
bool setIsSave(bool isSave, QString *error);
bool setName(const QString &name, QString *error);
bool setPassword(const QString &password, QString *error);
bool forgetPassword(QString *error);

// After a login: the token and the session id; an absent session id removes the key.
bool storeSession(const QString &token, const std::optional<QString> &sessionId, QString *error);
bool storeUserId(qint64 userId, QString *error);
// The user id of the older interface's login; nothing when none was stored.
std::optional<qint64> userId();
// The token and session id of the last login, gone from the settings.
bool clearSession(QString *error);

QString token();
std::optional<QString> sessionId();

} // namespace CloudCredentials
