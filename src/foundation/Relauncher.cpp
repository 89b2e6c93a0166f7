#include "foundation/Relauncher.h"

#include "foundation/store/LocalStore.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QProcess>

Q_LOGGING_CATEGORY(lcRelaunch, "corvane.relaunch")

bool ProcessRelauncher::relaunch()
{
    LocalStore &store = LocalStore::shared();
    const QString storePath = store.filePath();
    // Close first: the new instance must find every save of this one on disk, and only
    // one process should be writing the file.
    store.close();

    const QString program = QCoreApplication::applicationFilePath();
    if (!QProcess::startDetached(program, QCoreApplication::arguments().mid(1))) {
        qCWarning(lcRelaunch).noquote() << "cannot start" << program << "again; staying open";
        if (!storePath.isEmpty()) {
            if (const StoreResult reopened = store.open(storePath); !reopened)
                qCCritical(lcRelaunch).noquote() << reopened.error;
        }
        return false;
    }
    // Queued, so that it also takes effect when called before the event loop runs.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    return true;
}
