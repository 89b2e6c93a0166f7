#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QLocalServer;

// The program runs once per user and profile: two instances on one store and one settings
// file would each act on what the other changed under it (a user locked in one keeps acting
// in the other). The first start holds a lock file in the profile and listens on a local
// socket; a second start finds the lock taken, asks the first through the socket to bring
// its window forward, and ends.
//
// The lock is the process's own (QLockFile): a run that crashed leaves a file whose process
// is gone, which counts as stale and is taken over. A relaunched instance starts while the
// one it replaces is still quitting, so it waits for the lock (acquire with a wait) instead
// of taking itself for a second start.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Outcome {
        First,         // the lock is ours: this is the instance that runs
        AlreadyRunning, // another instance holds it and was asked to come forward
        Unanswered,    // another instance holds it but did not answer
        Failed,        // the lock could not be taken for another reason (error() says why)
    };

    // `lockPath`: the lock file (its folder is made when missing); `serverName`: the local
    // socket, a name or a full path.
    SingleInstance(QString lockPath, QString serverName, QObject *parent = nullptr);
    ~SingleInstance() override;

    // The program's: the lock file and socket name for this user's profile.
    static QString defaultLockPath();
    static QString defaultServerName(const QString &lockPath);

    // Takes the lock, waiting up to `waitMs` for an instance that is ending (0: not at all).
    // As the first instance, starts listening and calls `raise` (main thread) whenever a
    // later start asks for the window. Otherwise asks the running one, waiting up to
    // `answerMs` for its answer.
    Outcome acquire(int waitMs, int answerMs, std::function<void()> raise);

    // The start of the program: a relaunched instance (kRelaunchedFromVariable) first waits
    // for the one it replaces to end, then for its lock; any other start waits for nothing.
    Outcome acquireAtStart(std::function<void()> raise);

    QString error() const { return m_error; }

private:
    void answerOne();

    QString m_lockPath;
    QString m_serverName;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
    std::function<void()> m_raise;
    QString m_error;
};
