#pragma once

#include "foundation/store/StoreContext.h"
#include "foundation/store/StoreQuery.h"
#include "foundation/store/StoreResult.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class StoreWorker;

// The local store "database.db": a SQLite file in WAL mode, opened once per run.
//
// Every operation runs on the store's own thread, one at a time and in the order asked,
// so any thread may call any operation. The synchronous operations wait for their result;
// saveInBackground() returns at once and reports on the main thread. Each save is one
// transaction: it is either on disk when reported as done (synchronous=FULL), or not there
// at all, and the caller is told why. A block runs on the store's thread and must reach the
// store only through the StoreContext it is given; calling LocalStore from inside a block
// fails.
class LocalStore
{
public:
    using Block = std::function<bool(StoreContext &)>;
    using ReadBlock = std::function<void(StoreContext &)>;
    using Completion = std::function<void(const StoreResult &)>;

    LocalStore();
    ~LocalStore(); // closes the store, finishing pending saves first
    LocalStore(const LocalStore &) = delete;
    LocalStore &operator=(const LocalStore &) = delete;

    // The store of this run, opened by start-up before the first window.
    static LocalStore &shared();

    // "database.db" in the application data folder.
    static QString defaultFilePath();

    // Opens (creating the file and its folder when missing) and brings the schema up to date.
    // The failure names the file and the reason, ready to be shown to the user.
    StoreResult open(const QString &filePath);
    StoreResult openDefault() { return open(defaultFilePath()); }
    // Finishes every queued save, then closes the file. Saves asked for afterwards fail.
    void close();
    bool isOpen() const;
    QString filePath() const;

    // Runs `block` in one transaction and waits. Returning false from the block, or any
    // failed operation inside it, rolls everything back and reports failure.
    StoreResult saveAndWait(const Block &block);
    // Runs `block` in one transaction on the store's thread without waiting; `completion`
    // (optional) then runs on the main thread with the outcome.
    void saveInBackground(Block block, Completion completion = {});
    // Waits until every save queued before this call has finished.
    void flush();

    // The write-ahead log is copied into the file once the store has had nothing to do for
    // this long (and when it closes), never between two jobs that follow each other closely.
    static constexpr std::chrono::milliseconds kIdleBeforeCheckpoint{1000};
    // For tests: another wait, for this store and the ones it opens later.
    void setIdleBeforeCheckpoint(std::chrono::milliseconds idle);
    // Runs `block` against one consistent snapshot of the file and waits.
    StoreResult read(const ReadBlock &block);

    // Conveniences over saveAndWait() and read() for a single entity or fetch.
    template<class E>
    StoreResult save(E &entity)
    {
        return saveAndWait([&entity](StoreContext &ctx) { return ctx.save(entity); });
    }
    template<class E>
        requires(!AppendOnlyEntity<E>)
    StoreResult remove(const E &entity)
    {
        return saveAndWait([&entity](StoreContext &ctx) { return ctx.remove(entity); });
    }
    template<class E>
    StoreFetch<QList<E>> findAll(const StoreQuery &query = {})
    {
        return fetch<QList<E>>([&](StoreContext &ctx) { return ctx.findAll<E>(query); });
    }
    template<class E>
    StoreFetch<QList<E>> findAll(const QString &attribute, const QVariant &value, const QString &orderBy = {},
                                 bool ascending = true)
    {
        return fetch<QList<E>>([&](StoreContext &ctx) {
            return ctx.findAll<E>(attribute, value, orderBy, ascending);
        });
    }
    // Succeeds with no value when nothing matches.
    template<class E>
    StoreFetch<std::optional<E>> findFirst(const StoreQuery &query)
    {
        return fetch<std::optional<E>>([&](StoreContext &ctx) { return ctx.findFirst<E>(query); });
    }
    template<class E>
    StoreFetch<std::optional<E>> findFirst(const QString &attribute, const QVariant &value)
    {
        return findFirst<E>(StoreQuery::byAttribute(attribute, value));
    }
    // The number of matching entities.
    template<class E>
    StoreFetch<qint64> count(const StoreQuery &query = {})
    {
        return fetch<qint64>([&](StoreContext &ctx) { return ctx.count<E>(query); });
    }

private:
    template<class T, class Fetch>
    StoreFetch<T> fetch(const Fetch &query)
    {
        T value{};
        const StoreResult outcome = read([&](StoreContext &ctx) { value = query(ctx); });
        return outcome ? StoreFetch<T>::found(std::move(value)) : StoreFetch<T>::failed(outcome);
    }

    using Job = std::function<StoreResult(QSqlDatabase &)>;
    // Runs `job` on the store's thread and waits for its outcome.
    StoreResult runAndWait(const Job &job);
    std::shared_ptr<StoreWorker> worker() const;

    mutable std::mutex m_mutex;
    std::shared_ptr<StoreWorker> m_worker;
    QString m_filePath;
    std::chrono::milliseconds m_idleBeforeCheckpoint{kIdleBeforeCheckpoint};
};
