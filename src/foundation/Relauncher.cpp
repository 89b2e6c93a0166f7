#include "foundation/Relauncher.h"

#include "foundation/store/LocalStore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QThread>

#include <cerrno>
#include <csignal>

Q_LOGGING_CATEGORY(lcRelaunch, "corvane.relaunch")

bool ProcessRelauncher::relaunch()
{
    LocalStore &store = LocalStore::shared();
    const QString storePath = store.filePath();
    // Close first: the new instance must find every save of this one on disk, and only
    // one process should be writing the file.
    store.close();

    const QString program = QCoreApplication::applicationFilePath();
    QProcess next;
    next.setProgram(program);
    next.setArguments(QCoreApplication::arguments().mid(1));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kRelaunchedFromVariable), QString::number(QCoreApplication::applicationPid()));
    next.setProcessEnvironment(environment);
    if (!next.startDetached()) {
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

namespace {

// A process that has ended but not yet been collected by its parent counts as ended.
bool processRuns(qint64 pid)
{
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype afterName = line.lastIndexOf(')');
    return afterName < 0 || line.mid(afterName + 2, 1) != "Z";
}

} // namespace

bool waitForReplacedInstance(int limitMs)
{
    const QByteArray named = qgetenv(kRelaunchedFromVariable);
    qunsetenv(kRelaunchedFromVariable);
    bool ok = false;
    const qint64 pid = named.toLongLong(&ok);
    if (!ok || pid <= 0 || pid == QCoreApplication::applicationPid())
        return true;
    QDeadlineTimer deadline(limitMs);
    while (processRuns(pid)) {
        if (deadline.hasExpired()) {
            qCWarning(lcRelaunch) << "the replaced instance" << pid << "is still running; going on";
            return false;
        }
        QThread::msleep(10);
    }
    return true;
}
