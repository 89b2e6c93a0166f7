#pragma once

#include "foundation/store/LocalStore.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

// A throw-away user profile for one test case: the user defaults in a folder of their own
// (test executables run in parallel and must not see each other's "fda") and the shared
// local store opened on a fresh file.
class StoreTestProfile
{
public:
    explicit StoreTestProfile(bool openStore = true)
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.filePath(QStringLiteral("settings")));
        QSettings().clear();
        if (openStore) {
            const StoreResult opened = LocalStore::shared().open(storePath());
            if (!opened)
                qFatal("cannot open the test store: %s", qPrintable(opened.error));
        }
    }
    ~StoreTestProfile() { LocalStore::shared().close(); }

    QString path() const { return m_dir.path(); }
    QString storePath() const { return m_dir.filePath(QStringLiteral("database.db")); }
    QString settingsPath() const { return m_dir.filePath(QStringLiteral("settings")); }

private:
    QTemporaryDir m_dir;
};
