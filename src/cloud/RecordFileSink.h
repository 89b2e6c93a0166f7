#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMutex>
#include <QString>

class QIODevice;

#include <functional>
#include <memory>
#include <optional>

// One downloaded record file, written beside its destination as its bytes arrive and renamed
// over the destination only when the caller keeps it; otherwise the partial file is removed.
// So a file is never held whole in memory, and an earlier file is only ever replaced by a
// complete one.
//
// Used from the main thread. The writes run in order on a small pool of writer threads, so the
// main thread never waits for the disk; callbacks come back on the main thread, never after the
// sink is gone. The bytes travel in pieces of kWriteChunkBytes taken from a list shared by all
// sinks and given back once written: a sync of thousands of files reuses the same few
// megabytes rather than asking the system for fresh memory at every arrival, which costs a
// page fault per page and more than the copy itself.
class RecordFileSink
{
public:
    static constexpr qint64 kWriteChunkBytes = 512 * 1024;

    // Nothing is created until the first write.
    RecordFileSink(const QString &folder, const QString &name);
    // Discards the file unless finish() was called.
    ~RecordFileSink();
    RecordFileSink(const RecordFileSink &) = delete;
    RecordFileSink &operator=(const RecordFileSink &) = delete;

    // Hands bytes to the writers, gathered into pieces of kWriteChunkBytes (a file smaller
    // than that goes to a writer once, at its end).
    void append(const QByteArray &bytes);
    // The same for at most `max` bytes read from `source` straight into the piece being
    // gathered; answers how many were read (0 when none could be).
    qint64 appendFrom(QIODevice &source, qint64 max);
    // Bytes handed over and not yet written: a caller that reads faster than the disk takes
    // stops reading while this is large.
    qint64 backlog() const;
    // Called when writes have taken bytes off the backlog.
    void setDrainedCallback(std::function<void()> drained);

    // Ends the file once every byte handed over is written. With keep it is renamed over the
    // destination (created empty when no byte came) and done gets nothing, or why it could not
    // be written; without keep it is removed and done gets nothing. done is optional; finish is
    // called at most once.
    void finish(bool keep, std::function<void(const std::optional<QString> &failure)> done = {});

    QString destination() const;

    // Removes what downloads that never ended (the program killed during one) left in
    // `folder`: files of the sinks' own partial-file naming that no sink of this run is
    // writing and that have not changed for `quietMs` before `now` (a download of another run
    // that is still going writes more often than that, or gives up). Nothing else is touched.
    // Answers how many were removed.
    static int removeLeftovers(const QString &folder, qint64 quietMs, const QDateTime &now);

private:
    struct Piece;
    struct State;
    static void runWriter(const std::shared_ptr<State> &state);
    static void wakeWriter(QMutexLocker<QMutex> &locker, const std::shared_ptr<State> &state);
    // The piece being gathered, with room for more.
    Piece &gathering();
    void handOver();

    std::shared_ptr<State> m_state;
    std::unique_ptr<Piece> m_gathered;
    bool m_finished = false;
};
