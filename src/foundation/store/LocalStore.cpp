#include "foundation/store/LocalStore.h"
#include "foundation/store/StoreLog.h"

#include "foundation/PrivateFiles.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "foundation/store/StoreErrorText.h"
#include "foundation/store/StoreSchema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>


namespace {

StoreResult notOpen()
{
    return StoreResult::failure(localizedString(QStringLiteral("本地数据库未打开")));
}

StoreResult pragma(QSqlDatabase &db, const QString &sql, QString *answer = nullptr)
{
    QSqlQuery query(db);
    if (!query.exec(sql))
        return StoreResult::failure(storeErrorText(query.lastError()));
    if (answer && query.next())
        *answer = query.value(0).toString();
    return StoreResult::success();
}

} // namespace

// The thread that owns the store's one SQLite connection and runs every job in turn.
// A Qt SQL connection may only be used by the thread that made it; keeping all work on
// one thread also gives saves a total order (audit entries stay in the order written).
class StoreWorker : public QThread
{
public:
    explicit StoreWorker(QString filePath)
        : m_filePath(std::move(filePath))
        , m_connectionName(QStringLiteral("corvane-store-%1").arg(s_counter.fetch_add(1)))
    {
    }

    ~StoreWorker() override { stop(); }

    // Starts the thread and waits until the file is open and migrated (or failed to).
    StoreResult startAndOpen()
    {
        std::future<StoreResult> opened = m_openResult.get_future();
        start();
        const StoreResult result = opened.get();
        if (!result)
            wait();
        return result;
    }

    bool submit(std::function<void()> job)
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping)
                return false;
            m_jobs.push_back(std::move(job));
        }
        m_wake.notify_one();
        return true;
    }

    // Runs what is queued, then closes the connection and ends the thread.
    void stop()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        if (QThread::currentThread() != this)
            wait();
    }

    bool isCurrent() const { return QThread::currentThread() == this; }
    void setIdleBeforeCheckpoint(std::chrono::milliseconds idle)
    {
        std::lock_guard lock(m_mutex);
        m_idleBeforeCheckpoint = idle;
    }
    QSqlDatabase &database() { return m_db; }

protected:
    void run() override
    {
        const StoreResult opened = openDatabase();
        if (!opened) {
            closeDatabase();
            {
                std::lock_guard lock(m_mutex);
                m_stopping = true;
            }
            m_openResult.set_value(opened);
            return;
        }
        m_openResult.set_value(opened);
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
                if (m_jobs.empty())
                    break; // stopping, and nothing left to do
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            job();
            // Copying the log is left until nothing has been asked for a while: begun the
            // moment a job ends, it held the job that followed (an import's own audit entry
            // after its entries) for as long as it took to copy and sync a large save, while the
            // import's window stood at its end with nothing left to cancel.
            std::unique_lock lock(m_mutex);
            if (m_jobs.empty() && !m_stopping
                && !m_wake.wait_for(lock, m_idleBeforeCheckpoint, [this] { return m_stopping || !m_jobs.empty(); })) {
                lock.unlock();
                checkpointWhileIdle();
            }
        }
        closeDatabase();
    }

private:
    StoreResult openDatabase()
    {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        if (!m_db.isValid())
            return StoreResult::failure(localizedString(QStringLiteral("Qt的SQLite驱动不可用")));
        m_db.setDatabaseName(m_filePath);
        m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!m_db.open())
            return StoreResult::failure(storeErrorText(m_db.lastError()));
        QString mode;
        if (StoreResult r = pragma(m_db, QStringLiteral("PRAGMA journal_mode=WAL"), &mode); !r)
            return r;
        if (mode.compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
            qCWarning(lcStore) << "the file system refused the WAL journal; using" << mode;
        // A save reported as done must survive a crash or a power cut that follows it.
        if (StoreResult r = pragma(m_db, QStringLiteral("PRAGMA synchronous=FULL")); !r)
            return r;
        return StoreSchema::migrate(m_db);
    }

    // Closing the last connection copies whatever the write-ahead log still holds into the
    // file and syncs it, which on a slow disk kept the program alive for a second or more
    // after its window closed. Copying while nothing else waits leaves the close little to
    // do. Every save is durable in the log already; a failed copy is retried the next time.
    void checkpointWhileIdle()
    {
        QSqlQuery query(m_db);
        if (!query.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)")))
            qCDebug(lcStore).noquote() << "checkpoint postponed:" << storeErrorText(query.lastError());
    }

    void closeDatabase()
    {
        if (m_db.isOpen())
            m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
    }

    static inline std::atomic<int> s_counter{0};

    const QString m_filePath;
    const QString m_connectionName;
    QSqlDatabase m_db;
    std::promise<StoreResult> m_openResult;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
    std::chrono::milliseconds m_idleBeforeCheckpoint{LocalStore::kIdleBeforeCheckpoint};
};

LocalStore::LocalStore() = default;

LocalStore::~LocalStore()
{
    close();
}

LocalStore &LocalStore::shared()
{
    static LocalStore store;
    return store;
}

QString LocalStore::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
           + QStringLiteral("/database.db");
}

StoreResult LocalStore::open(const QString &filePath)
{
    close();
    const QString absolute = QFileInfo(filePath).absoluteFilePath();
    const auto failed = [&absolute](const QString &reason) {
        qCWarning(lcStore).noquote() << "cannot open" << absolute << ":" << reason;
        return StoreResult::failure(
            localizedString(QStringLiteral("无法打开本地数据库“%1”：%2")).arg(absolute, reason));
    };
    const QString folder = QFileInfo(absolute).absolutePath();
    QString why;
    // The store holds password digests, signatures and the audit trail: a folder made for
    // it, the file and its write-ahead files are the user's alone. SQLite gives the -wal and
    // -shm files the mode of the database file, so the file is made before SQLite opens it.
    if (!QFileInfo::exists(folder)) {
        if (!PrivateFiles::makePrivateFolder(folder, &why))
            return failed(why);
    } else if (!QFileInfo(folder).isDir()) {
        return failed(localizedFormat(QStringLiteral("无法创建文件夹%@：已有同名文件"), {folder}));
    }
    if (!PrivateFiles::createPrivateFile(absolute, &why))
        return failed(why);

    auto worker = std::make_shared<StoreWorker>(absolute);
    worker->setIdleBeforeCheckpoint(m_idleBeforeCheckpoint);
    const StoreResult opened = worker->startAndOpen();
    if (!opened)
        return failed(opened.error);
    for (const QString &file : PrivateFiles::storeFiles(absolute)) {
        if (!PrivateFiles::tightenFile(file, &why))
            qCWarning(lcStore).noquote() << why;
    }
    {
        std::lock_guard lock(m_mutex);
        m_worker = std::move(worker);
        m_filePath = absolute;
    }
    if (this == &shared() && QCoreApplication::instance()) {
        // Close while Qt is still whole: a run that never closes the store explicitly would
        // otherwise tear the connection down among the static destructors.
        static std::once_flag closeAtExit;
        std::call_once(closeAtExit, [] { qAddPostRoutine([] { LocalStore::shared().close(); }); });
    }
    return opened;
}

void LocalStore::close()
{
    std::shared_ptr<StoreWorker> worker;
    {
        std::lock_guard lock(m_mutex);
        worker = std::move(m_worker);
        m_filePath.clear();
    }
    if (worker)
        worker->stop();
}

void LocalStore::setIdleBeforeCheckpoint(std::chrono::milliseconds idle)
{
    std::lock_guard lock(m_mutex);
    m_idleBeforeCheckpoint = idle;
    if (m_worker)
        m_worker->setIdleBeforeCheckpoint(idle);
}

bool LocalStore::isOpen() const
{
    return worker() != nullptr;
}

QString LocalStore::filePath() const
{
    std::lock_guard lock(m_mutex);
    return m_filePath;
}

std::shared_ptr<StoreWorker> LocalStore::worker() const
{
    std::lock_guard lock(m_mutex);
    return m_worker;
}

StoreResult LocalStore::runAndWait(const Job &job)
{
    const std::shared_ptr<StoreWorker> w = worker();
    if (!w)
        return notOpen();
    if (w->isCurrent())
        return StoreResult::failure(
            localizedString(QStringLiteral("一个数据库操作在另一个数据库操作内部启动")));
    std::promise<StoreResult> done;
    std::future<StoreResult> outcome = done.get_future();
    if (!w->submit([&] { done.set_value(job(w->database())); }))
        return notOpen();
    return outcome.get();
}

namespace {

StoreResult runTransaction(QSqlDatabase &db, const LocalStore::Block &block)
{
    if (!db.transaction())
        return StoreResult::failure(storeErrorText(db.lastError()));
    StoreContext context(db);
    const bool wanted = block(context);
    if (!wanted || context.failed()) {
        db.rollback();
        return context.failed() ? context.result()
                                : StoreResult::failure(localizedString(QStringLiteral("保存已被放弃")));
    }
    if (!db.commit()) {
        const StoreResult failure = StoreResult::failure(storeErrorText(db.lastError()));
        db.rollback();
        return failure;
    }
    return StoreResult::success();
}

void deliverOnMainThread(LocalStore::Completion completion, StoreResult result)
{
    if (!completion)
        return;
    if (QCoreApplication *app = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(
            app, [completion = std::move(completion), result] { completion(result); },
            Qt::QueuedConnection);
    } else {
        completion(result);
    }
}

} // namespace

StoreResult LocalStore::saveAndWait(const Block &block)
{
    const StoreResult result = runAndWait([&block](QSqlDatabase &db) { return runTransaction(db, block); });
    if (!result)
        qCWarning(lcStore).noquote() << "save failed:" << result.error;
    return result;
}

void LocalStore::saveInBackground(Block block, Completion completion)
{
    const std::shared_ptr<StoreWorker> w = worker();
    auto job = [w, block = std::move(block), completion]() {
        const StoreResult result = runTransaction(w->database(), block);
        if (!result)
            qCWarning(lcStore).noquote() << "background save failed:" << result.error;
        deliverOnMainThread(completion, result);
    };
    if (!w || !w->submit(std::move(job))) {
        qCWarning(lcStore) << "background save refused: the local store is not open";
        deliverOnMainThread(std::move(completion), notOpen());
    }
}

void LocalStore::flush()
{
    runAndWait([](QSqlDatabase &) { return StoreResult::success(); });
}

StoreResult LocalStore::read(const ReadBlock &block)
{
    return runAndWait([&block](QSqlDatabase &db) {
        // One read transaction, so the block sees one state of the file throughout.
        const bool inTransaction = db.transaction();
        StoreContext context(db);
        block(context);
        if (inTransaction)
            db.rollback();
        return context.result();
    });
}
