#include "cloud/RecordFileSink.h"

#include "foundation/WriteFailure.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/SystemErrorText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QThreadPool>
#include <QUuid>

#include <deque>
#include <filesystem>
#include <system_error>
#include <utility>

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

} // namespace

struct RecordFileSink::State
{
    const QString folder;
    const QString destination;
    const QString temporary;

    // Written by the owner on the main thread, read by the writers; under the lock.
    mutable QMutex lock;
    std::deque<QByteArray> pending;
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
        , temporary(QDir(folder).filePath(
              QStringLiteral(".%1.part").arg(QUuid::createUuid().toString(QUuid::Id128).left(12))))
    {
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
        if (!QDir().mkpath(folder)) {
            failure = localizedFormat(QStringLiteral("无法创建文件夹%@"), {folder});
            return false;
        }
        file = std::make_unique<QFile>(temporary);
        if (!file->open(QIODevice::WriteOnly)) {
            fail(fileErrorText(*file));
            file.reset();
            return false;
        }
        return true;
    }

    void write(const QByteArray &bytes)
    {
        if (failure || !openFile())
            return;
        if (file->write(bytes) != bytes.size())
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

void RecordFileSink::append(const QByteArray &bytes)
{
    if (bytes.isEmpty() || m_finished)
        return;
    m_gathered += bytes;
    if (m_gathered.size() >= kWriteChunkBytes)
        handOver(std::exchange(m_gathered, {}));
}

void RecordFileSink::handOver(QByteArray bytes)
{
    QMutexLocker locker(&m_state->lock);
    m_state->backlog += bytes.size();
    m_state->pending.push_back(std::move(bytes));
    if (m_state->writing)
        return;
    m_state->writing = true;
    locker.unlock();
    std::shared_ptr<State> state = m_state;
    recordFileWriters()->start([state] { runWriter(state); });
}

qint64 RecordFileSink::backlog() const
{
    QMutexLocker locker(&m_state->lock);
    return m_state->backlog + m_gathered.size();
}

void RecordFileSink::setDrainedCallback(std::function<void()> drained)
{
    m_state->drained = std::move(drained);
}

void RecordFileSink::finish(bool keep, std::function<void(const std::optional<QString> &)> done)
{
    if (m_finished)
        return;
    if (keep && !m_gathered.isEmpty())
        handOver(std::exchange(m_gathered, {}));
    m_gathered.clear();
    m_finished = true;
    if (!m_state->ownerGone)
        m_state->done = std::move(done);
    QMutexLocker locker(&m_state->lock);
    m_state->finishing = true;
    m_state->keep = keep;
    if (!keep) {
        // Nothing more of it is wanted.
        for (const QByteArray &bytes : m_state->pending)
            m_state->backlog -= bytes.size();
        m_state->pending.clear();
    }
    if (m_state->writing)
        return;
    m_state->writing = true;
    locker.unlock();
    std::shared_ptr<State> state = m_state;
    recordFileWriters()->start([state] { runWriter(state); });
}

QString RecordFileSink::destination() const
{
    return m_state->destination;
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
        const QByteArray bytes = std::move(state->pending.front());
        state->pending.pop_front();
        locker.unlock();

        state->write(bytes);

        locker.relock();
        state->backlog -= bytes.size();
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
