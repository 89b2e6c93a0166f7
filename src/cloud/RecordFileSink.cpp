#include "cloud/RecordFileSink.h"

#include "foundation/WriteFailure.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/SystemErrorText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSet>
#include <QThreadPool>
#include <QUuid>

#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

struct RecordFileSink::Piece
{
    std::unique_ptr<char[]> bytes;
    qint64 size = 0;
};

namespace {

QThreadPool *recordFileWriters()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool(QCoreApplication::instance());
        p->setMaxThreadCount(2);
        return p;
    }();
    return pool;
}

// Written pieces' buffers, for the next pieces. Enough for the files of a sync in flight;
// more are let go.
constexpr std::size_t kKeptBuffers = 24;
std::mutex freeBuffersLock;
std::vector<std::unique_ptr<char[]>> freeBuffers;

std::unique_ptr<char[]> takeBuffer()
{
    {
        const std::lock_guard<std::mutex> lock(freeBuffersLock);
        if (!freeBuffers.empty()) {
            std::unique_ptr<char[]> buffer = std::move(freeBuffers.back());
            freeBuffers.pop_back();
            return buffer;
        }
    }
    return std::make_unique_for_overwrite<char[]>(std::size_t(RecordFileSink::kWriteChunkBytes));
}

void giveBack(std::unique_ptr<char[]> buffer)
{
    if (!buffer)
        return;
    const std::lock_guard<std::mutex> lock(freeBuffersLock);
    if (freeBuffers.size() < kKeptBuffers)
        freeBuffers.push_back(std::move(buffer));
}

// The partial files this run's sinks are writing, so that clearing leftovers never takes one.
std::mutex liveTemporariesLock;
QSet<QString> liveTemporaries;

// A sink's partial file: a dot, 12 hexadecimal digits of a UUID, ".part".
const QRegularExpression kTemporaryName(QStringLiteral("^\\.[0-9a-f]{12}\\.part$"));

QString newTemporaryPath(const QString &folder)
{
    const QString path =
        QDir(folder).filePath(QStringLiteral(".%1.part").arg(QUuid::createUuid().toString(QUuid::Id128).left(12)));
    const std::lock_guard<std::mutex> lock(liveTemporariesLock);
    liveTemporaries.insert(path);
    return path;
}

} // namespace

struct RecordFileSink::State
{
    const QString folder;
    const QString destination;
    const QString temporary;

    // Written by the owner on the main thread, read by the writers; under the lock.
    mutable QMutex lock;
    std::deque<RecordFileSink::Piece> pending;
    qint64 backlog = 0;
    bool writing = false;     // a writer task is queued or running
    bool finishing = false;   // finish() was called
    bool keep = false;
    bool drainedPosted = false;
    // Main thread only: cleared when the owner goes, so that no callback outlives it.
    std::function<void()> drained;
    std::function<void(const std::optional<QString> &)> done;
    bool ownerGone = false;

    // The writers' own: one writer task at a time touches them.
    std::unique_ptr<QFile> file;
    std::optional<QString> failure;

    State(const QString &folder, const QString &name)
        : folder(folder)
        , destination(QDir(folder).filePath(name))
        , temporary(newTemporaryPath(folder))
    {
    }

    // The last owner is gone only once the writers have renamed or removed the file.
    ~State()
    {
        const std::lock_guard<std::mutex> lock(liveTemporariesLock);
        liveTemporaries.remove(temporary);
    }

    void fail(const QString &why)
    {
        if (!failure)
            failure = WriteFailure::message(destination, why);
    }

    bool openFile()
    {
        if (file)
            return true;
        file = std::make_unique<QFile>(temporary);
        if (file->open(QIODevice::WriteOnly))
            return true;
        // The folder is made when it is missing: a record's folder is there for its second
        // file, and walking its path again for every file cost the writers more than a
        // small file's bytes.
        if (!QFileInfo::exists(folder) && !QDir().mkpath(folder)) {
            failure = localizedFormat(QStringLiteral("无法创建文件夹%@"), {folder});
            file.reset();
            return false;
        }
        // Made now, or by the writer of another file of the record meanwhile.
        if (file->open(QIODevice::WriteOnly))
            return true;
        fail(fileErrorText(*file));
        file.reset();
        return false;
    }

    void write(const RecordFileSink::Piece &piece)
    {
        if (failure || !openFile())
            return;
        if (file->write(piece.bytes.get(), piece.size) != piece.size)
            fail(fileErrorText(*file));
    }

    // Closes the file and renames it into place, or removes it.
    std::optional<QString> close(bool keepIt)
    {
        if (keepIt && !failure)
            openFile();
        if (file) {
            if (!file->flush())
                fail(fileErrorText(*file));
            file->close();
            file.reset();
        }
        if (!keepIt || failure) {
            QFile::remove(temporary);
            return keepIt ? failure : std::nullopt;
        }
        std::error_code error;
        std::filesystem::rename(std::filesystem::path(temporary.toStdU16String()),
                                std::filesystem::path(destination.toStdU16String()), error);
        if (error) {
            QFile::remove(temporary);
            return WriteFailure::message(destination, systemErrorText(error.value()));
        }
        return std::nullopt;
    }
};

namespace {

void onMainThread(std::function<void()> call)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(call), Qt::QueuedConnection);
}

} // namespace

RecordFileSink::RecordFileSink(const QString &folder, const QString &name)
    : m_state(std::make_shared<State>(folder, name))
{
}

RecordFileSink::~RecordFileSink()
{
    m_state->drained = nullptr;
    m_state->done = nullptr;
    m_state->ownerGone = true;
    if (!m_finished)
        finish(false);
}

RecordFileSink::Piece &RecordFileSink::gathering()
{
    if (m_gathered && m_gathered->size == kWriteChunkBytes)
        handOver();
    if (!m_gathered) {
        m_gathered = std::make_unique<Piece>();
        m_gathered->bytes = takeBuffer();
    }
    return *m_gathered;
}

void RecordFileSink::append(const QByteArray &bytes)
{
    if (m_finished)
        return;
    qsizetype from = 0;
    while (from < bytes.size()) {
        Piece &piece = gathering();
        const qint64 n = std::min<qint64>(kWriteChunkBytes - piece.size, bytes.size() - from);
        std::memcpy(piece.bytes.get() + piece.size, bytes.constData() + from, std::size_t(n));
        piece.size += n;
        from += qsizetype(n);
    }
    if (m_gathered && m_gathered->size == kWriteChunkBytes)
        handOver();
}

qint64 RecordFileSink::appendFrom(QIODevice &source, qint64 max)
{
    qint64 taken = 0;
    while (!m_finished && taken < max) {
        Piece &piece = gathering();
        const qint64 read = source.read(piece.bytes.get() + piece.size, std::min(kWriteChunkBytes - piece.size, max - taken));
        if (read <= 0)
            break;
        piece.size += read;
        taken += read;
    }
    if (m_gathered && m_gathered->size == kWriteChunkBytes)
        handOver();
    return taken;
}

void RecordFileSink::handOver()
{
    std::unique_ptr<Piece> piece = std::move(m_gathered);
    if (!piece || piece->size == 0) {
        if (piece)
            giveBack(std::move(piece->bytes));
        return;
    }
    QMutexLocker locker(&m_state->lock);
    m_state->backlog += piece->size;
    m_state->pending.push_back(std::move(*piece));
    wakeWriter(locker, m_state);
}

qint64 RecordFileSink::backlog() const
{
    QMutexLocker locker(&m_state->lock);
    return m_state->backlog + (m_gathered ? m_gathered->size : 0);
}

void RecordFileSink::setDrainedCallback(std::function<void()> drained)
{
    m_state->drained = std::move(drained);
}

void RecordFileSink::finish(bool keep, std::function<void(const std::optional<QString> &)> done)
{
    if (m_finished)
        return;
    if (keep)
        handOver();
    if (m_gathered)
        giveBack(std::move(m_gathered->bytes));
    m_gathered.reset();
    m_finished = true;
    if (!m_state->ownerGone)
        m_state->done = std::move(done);
    QMutexLocker locker(&m_state->lock);
    m_state->finishing = true;
    m_state->keep = keep;
    if (!keep) {
        // Nothing more of it is wanted.
        for (RecordFileSink::Piece &piece : m_state->pending) {
            m_state->backlog -= piece.size;
            giveBack(std::move(piece.bytes));
        }
        m_state->pending.clear();
    }
    wakeWriter(locker, m_state);
}

QString RecordFileSink::destination() const
{
    return m_state->destination;
}

// With the state's lock held: a writer is started unless one is at work already, which takes
// what was just queued along.
void RecordFileSink::wakeWriter(QMutexLocker<QMutex> &locker, const std::shared_ptr<State> &state)
{
    if (state->writing)
        return;
    state->writing = true;
    locker.unlock();
    recordFileWriters()->start([state] { runWriter(state); });
}

// Writes what is pending, in order, then ends the file when the owner has finished it.
void RecordFileSink::runWriter(const std::shared_ptr<State> &state)
{
    for (;;) {
        QMutexLocker locker(&state->lock);
        if (state->pending.empty()) {
            const bool finishing = state->finishing;
            const bool keep = state->keep;
            if (!finishing) {
                state->writing = false;
                return;
            }
            // finish() comes once, and takes no more bytes after it: this writer is the last.
            locker.unlock();
            const std::optional<QString> failure = state->close(keep);
            onMainThread([state, failure] {
                if (state->done)
                    state->done(failure);
                state->done = nullptr;
                state->drained = nullptr;
            });
            return;
        }
        RecordFileSink::Piece piece = std::move(state->pending.front());
        state->pending.pop_front();
        locker.unlock();

        state->write(piece);
        const qint64 written = piece.size;
        giveBack(std::move(piece.bytes));

        locker.relock();
        state->backlog -= written;
        const bool post = !state->drainedPosted;
        state->drainedPosted = true;
        locker.unlock();
        if (post) {
            onMainThread([state] {
                {
                    QMutexLocker again(&state->lock);
                    state->drainedPosted = false;
                }
                if (state->drained)
                    state->drained();
            });
        }
    }
}

int RecordFileSink::removeLeftovers(const QString &folder, qint64 quietMs, const QDateTime &now)
{
    const QDir dir(folder);
    int removed = 0;
    for (const QFileInfo &info : dir.entryInfoList({QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden | QDir::System)) {
        if (!kTemporaryName.match(info.fileName()).hasMatch() || info.isSymLink())
            continue;
        if (info.lastModified().msecsTo(now) < quietMs)
            continue;
        {
            const std::lock_guard<std::mutex> lock(liveTemporariesLock);
            if (liveTemporaries.contains(info.absoluteFilePath()) || liveTemporaries.contains(info.filePath()))
                continue;
        }
        if (QFile::remove(info.filePath()))
            ++removed;
    }
    return removed;
}
