#include "app/startup/SingleInstance.h"

#include "foundation/Relauncher.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QThread>

Q_LOGGING_CATEGORY(lcSingleInstance, "corvane.instance")

namespace {

constexpr char kRaiseRequest[] = "raise\n";
constexpr char kRaiseAnswer[] = "ok\n";
// How long a relaunched instance waits for the one it replaces to let go of the lock, after
// waiting for it to end: that one is quitting, not running on.
constexpr int kRelaunchWaitMs = 10000;
// How long a second start waits for the running instance to answer.
constexpr int kAnswerMs = 5000;

QString lockErrorText(QLockFile::LockError error)
{
    switch (error) {
    case QLockFile::NoError:
        return QString();
    case QLockFile::LockFailedError:
        return QStringLiteral("held by another process");
    case QLockFile::PermissionError:
        return QStringLiteral("permission denied");
    case QLockFile::UnknownError:
        break;
    }
    return QStringLiteral("unknown error");
}

} // namespace

SingleInstance::SingleInstance(QString lockPath, QString serverName, QObject *parent)
    : QObject(parent)
    , m_lockPath(std::move(lockPath))
    , m_serverName(std::move(serverName))
{
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
    // The lock goes with m_lock: QLockFile removes its file.
}

QString SingleInstance::defaultLockPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/CorvaneLog.lock");
}

QString SingleInstance::defaultServerName(const QString &lockPath)
{
    // One name per profile (the lock's path holds the user's home), short enough for a
    // socket path.
    const QByteArray digest =
        QCryptographicHash::hash(QFileInfo(lockPath).absoluteFilePath().toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("corvanelog-") + QString::fromLatin1(digest.toHex().left(24));
}

SingleInstance::Outcome SingleInstance::acquireAtStart(std::function<void()> raise)
{
    const bool relaunched = qEnvironmentVariableIsSet(kRelaunchedFromVariable);
    if (relaunched)
        waitForReplacedInstance();
    return acquire(relaunched ? kRelaunchWaitMs : 0, kAnswerMs, std::move(raise));
}

SingleInstance::Outcome SingleInstance::acquire(int waitMs, int answerMs, std::function<void()> raise)
{
    const QString folder = QFileInfo(m_lockPath).absolutePath();
    if (!QDir().mkpath(folder)) {
        m_error = QStringLiteral("cannot create the folder %1").arg(folder);
        return Outcome::Failed;
    }
    m_lock = std::make_unique<QLockFile>(m_lockPath);
    // Never stale by age: the running instance holds it for as long as it runs. A lock whose
    // process is gone (a crash) still counts as stale.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(waitMs)) {
        m_raise = std::move(raise);
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        // A socket file a crashed run left behind would refuse the listen.
        QLocalServer::removeServer(m_serverName);
        if (m_server->listen(m_serverName)) {
            connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::answerOne);
        } else {
            // The program runs all the same; a later start just cannot bring it forward.
            qCWarning(lcSingleInstance).noquote()
                << "cannot listen on" << m_serverName << ":" << m_server->errorString();
        }
        return Outcome::First;
    }
    if (m_lock->error() != QLockFile::LockFailedError) {
        m_error = QStringLiteral("cannot lock %1: %2").arg(m_lockPath, lockErrorText(m_lock->error()));
        return Outcome::Failed;
    }

    // The running instance may be starting still and not listen yet: ask until it answers.
    const QDeadlineTimer deadline(answerMs);
    do {
        QLocalSocket socket;
        socket.connectToServer(m_serverName);
        if (socket.waitForConnected(int(qMax<qint64>(0, deadline.remainingTime())))) {
            socket.write(kRaiseRequest);
            if (socket.waitForBytesWritten(int(qMax<qint64>(0, deadline.remainingTime())))) {
                while (!socket.canReadLine() && socket.waitForReadyRead(int(qMax<qint64>(0, deadline.remainingTime())))) {
                }
                if (socket.canReadLine() && socket.readLine() == kRaiseAnswer)
                    return Outcome::AlreadyRunning;
            }
            break;
        }
        QThread::msleep(20);
    } while (!deadline.hasExpired());
    m_error = QStringLiteral("the running instance did not answer on %1").arg(m_serverName);
    return Outcome::Unanswered;
}

void SingleInstance::answerOne()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine())
                return;
            if (socket->readLine() != kRaiseRequest) {
                socket->disconnectFromServer();
                return;
            }
            socket->write(kRaiseAnswer);
            socket->flush();
            socket->disconnectFromServer();
            qCInfo(lcSingleInstance) << "another start asked for the window";
            if (m_raise)
                m_raise();
        });
    }
}
