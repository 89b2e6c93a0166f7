#pragma once

#include <QString>
#include <QVariantMap>

// The user defaults the preference tabs read and write directly (QSettings).

// The integer under key; 0 when it is missing or not a number.
int getUserDefaultInt(const QString &key);
// The text under key; the empty text when it is missing.
QString getUserDefaultString(const QString &key);
// Writes every key at once and flushes; false (logged) when the file could not take them.
bool setUserDefaults(const QVariantMap &values);

// The message shown when preferences could not be stored, naming the settings file.
QString userDefaultsWriteFailureMessage();
