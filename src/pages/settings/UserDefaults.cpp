/*
 * Reads and writes preferences through short-lived QSettings objects that share the application's
 * default store. Writing is all or nothing towards later readers: setUserDefaults notes the old
 * values, writes the new ones, flushes, and puts the old ones back when the flush fails.
 */
#include "pages/settings/UserDefaults.h"

#include "foundation/i18n/FormatText.h"

#include <QLoggingCategory>
#include <QSettings>

Q_LOGGING_CATEGORY(lcPreferences, "corvane.preferences")

int getUserDefaultInt(const QString &key)
{
    bool ok = false;
    const int value = QSettings().value(key).toInt(&ok);
    return ok ? value : 0;
}

QString getUserDefaultString(const QString &key)
{
    const QVariant value = QSettings().value(key);
    return value.isValid() ? value.toString() : QLatin1String("");
}

bool setUserDefaults(const QVariantMap &values)
{
    QSettings settings;
    QVariantMap previous;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // Noted before the overwrite; a key that did not exist gives an invalid QVariant, which
        // tells the rollback to remove it instead of storing a value.
        previous.insert(it.key(), settings.value(it.key()));
        settings.setValue(it.key(), it.value());
    }
    // setValue alone changes just the cache, so a write error shows in status() only after this
    // flush.
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        // Otherwise the values would linger in the process's settings cache and read as stored.
        for (auto it = previous.cbegin(); it != previous.cend(); ++it) {
            if (it.value().isValid())
                settings.setValue(it.key(), it.value());
            else
                settings.remove(it.key());
        }
        qCWarning(lcPreferences).noquote() << "cannot write" << values.keys().join(QStringLiteral(", ")) << "to"
                                           << settings.fileName();
        return false;
    }
    return true;
}

QString userDefaultsWriteFailureMessage()
{
    return localizedFormat(QStringLiteral("无法保存设置:%@"), {QSettings().fileName()});
}
