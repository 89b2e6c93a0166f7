/*
 * Keeps the remembered login and the current session across two places, QSettings and the password
 * store. Nothing is cached here: the settings are opened anew on each call. Functions that report
 * a settings change go through synced, so their result tells whether the value reached the file.
 * Passwords, tokens and session ids are registered with LogSecrets as they pass through.
 */
#include "cloud/CloudCredentials.h"

#include "cloud/CloudPasswordStore.h"
#include "foundation/Digests.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/logging/LogSecrets.h"

#include <QLoggingCategory>
#include <QSettings>

Q_DECLARE_LOGGING_CATEGORY(lcCloud)

namespace {

const QString kIsSave = QStringLiteral("isSave");
const QString kName = QStringLiteral("name");
const QString kPsd = QStringLiteral("psd");
const QString kToken = QStringLiteral("token");
const QString kSessionId = QStringLiteral("JSESSIONID");
const QString kUserId = QStringLiteral("userid");

// What the settings and the password store hold is kept from the log once it is read or
// written (LogSecrets), for the rest of the run.
void keepRememberedPassword(const QString &password)
{
    LogSecrets::keep(password);
    // The digest is treated as a secret like the plain text; an empty password has none
    // registered.
    LogSecrets::keep(password.isEmpty() ? QString() : MD5(password));
}

bool synced(QSettings &settings, QString *error)
{
    // setValue alone would leave the write for later, when its failure could no longer be returned
    // to the caller. On failure error is written unchecked, so it must not be null.
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return true;
    *error = localizedFormat(QStringLiteral("无法写入设置文件%@"), {settings.fileName()});
    return false;
}

// The order protects the password: the old entry goes only after the store has accepted it, so a
// failed write loses nothing and the next remembered() tries again. An empty old entry is simply
// removed.
void moveOldPasswordIntoStore()
{
    QSettings settings;
    if (!settings.contains(kPsd))
        return;
    const QString old = settings.value(kPsd).toString();
    keepRememberedPassword(old);
    QString error;
    if (!old.isEmpty() && !CloudPasswordStore::shared().write(old, &error)) {
        qCWarning(lcCloud) << "the remembered password stays where it was:" << error;
        return;
    }
    settings.remove(kPsd);
    if (!synced(settings, &error))
        qCWarning(lcCloud) << error;
}

} // namespace

namespace CloudCredentials {

Remembered remembered()
{
    // Comes before the read below, which then already finds a password moved just now.
    moveOldPasswordIntoStore();
    const QSettings settings;
    Remembered remembered;
    remembered.isSave = settings.value(kIsSave).toBool();
    remembered.name = settings.value(kName).toString();
    const CloudPasswordStore::Read read = CloudPasswordStore::shared().read();
    // An unreadable store costs only the password; the name and the flag are still returned.
    if (!read.error.isEmpty())
        qCWarning(lcCloud) << "the remembered password cannot be read:" << read.error;
    remembered.password = read.password.value_or(QString());
    keepRememberedPassword(remembered.password);
    return remembered;
}

bool isSave()
{
    return QSettings().value(kIsSave).toBool();
}

bool setIsSave(bool isSave, QString *error)
{
    QSettings settings;
    settings.setValue(kIsSave, isSave);
    return synced(settings, error);
}

bool setName(const QString &name, QString *error)
{
    QSettings settings;
    settings.setValue(kName, name);
    return synced(settings, error);
}

bool setPassword(const QString &password, QString *error)
{
    // Registered before the write, so it is covered even when the write fails.
    keepRememberedPassword(password);
    return CloudPasswordStore::shared().write(password, error);
}

bool forgetPassword(QString *error)
{
    return CloudPasswordStore::shared().remove(error);
}

bool storeSession(const QString &token, const std::optional<QString> &sessionId, QString *error)
{
    QSettings settings;
    LogSecrets::keep(token);
    LogSecrets::keep(sessionId.value_or(QString()));
    settings.setValue(kToken, token);
    // Removing the key keeps the session id of an earlier login from being paired with the new
    // token. Both entries change before the single sync, so one result covers both.
    if (sessionId)
        settings.setValue(kSessionId, *sessionId);
    else
        settings.remove(kSessionId);
    return synced(settings, error);
}

bool storeUserId(qint64 userId, QString *error)
{
    QSettings settings;
    settings.setValue(kUserId, userId);
    return synced(settings, error);
}

std::optional<qint64> userId()
{
    const QVariant value = QSettings().value(kUserId);
    bool ok = false;
    const qint64 id = value.toLongLong(&ok);
    // A stored 0 is returned as 0; a missing entry or text that is not a number gives nothing.
    if (!value.isValid() || !ok)
        return std::nullopt;
    return id;
}

// The user id, the name and the remembered password stay, so userId() still answers with the last
// stored id afterwards.
bool clearSession(QString *error)
{
    QSettings settings;
    settings.remove(kToken);
    settings.remove(kSessionId);
    return synced(settings, error);
}

QString token()
{
    const QString stored = QSettings().value(kToken).toString();
    LogSecrets::keep(stored);
    return stored;
}

std::optional<QString> sessionId()
{
    const QSettings settings;
    // Tells an absent session id from one stored as empty text, a difference token() does not
    // make.
    if (!settings.contains(kSessionId))
        return std::nullopt;
    const QString stored = settings.value(kSessionId).toString();
    LogSecrets::keep(stored);
    return stored;
}

} // namespace CloudCredentials
