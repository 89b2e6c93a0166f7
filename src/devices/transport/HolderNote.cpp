#include "devices/transport/HolderNote.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <signal.h>
#include <unistd.h>

namespace {

// Notes of earlier builds carry no start time.
const QByteArray kMagic = QByteArrayLiteral("corvanelog holder note 2");
const QByteArray kMagicWithoutStart = QByteArrayLiteral("corvanelog holder note 1");
// A note is a handful of lines; anything longer is no note of ours.
constexpr qint64 kLargestNote = 4096;

QString notesFolder()
{
    // Per user and cleared at logout: a note never outlives the session that wrote it.
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    return base + QStringLiteral("/corvanelog-held");
}

// Links (/dev/serial/by-id/…, a test's folder of links) and the node itself share one note.
QString noteFileOf(const QString &node)
{
    const QString canonical = QFileInfo(node).canonicalFilePath();
    const QString key = canonical.isEmpty() ? QFileInfo(node).absoluteFilePath() : canonical;
    return notesFolder() + QLatin1Char('/') +
           QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex());
}

struct Note
{
    qint64 pid = 0;
    // When that process started, in the system's clock ticks since boot: a PID with its
    // start time names one process, where a PID alone may have been taken over since.
    std::optional<qint64> started;
    QString logger;
};

// The fields of /proc/<pid>/stat from the third on (after the name, which may hold spaces
// and parentheses); empty for a process that does not exist or cannot be read.
QList<QByteArray> statFields(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    const qsizetype nameEnd = line.lastIndexOf(')');
    return nameEnd < 0 ? QList<QByteArray>() : line.mid(nameEnd + 2).split(' ');
}

std::optional<qint64> startTimeOf(qint64 pid)
{
    // Field 22, the 20th after the name.
    const QList<QByteArray> fields = statFields(pid);
    bool ok = false;
    const qint64 started = fields.size() > 19 ? fields.at(19).toLongLong(&ok) : 0;
    return ok ? std::optional<qint64>(started) : std::nullopt;
}

QByteArray nameOf(qint64 pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    return comm.open(QIODevice::ReadOnly) ? comm.readAll().trimmed() : QByteArray();
}

std::optional<Note> readNote(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly) || in.size() > kLargestNote)
        return std::nullopt;
    const QList<QByteArray> lines = in.readAll().split('\n');
    const bool withStart = !lines.isEmpty() && lines.at(0) == kMagic;
    if (lines.size() < (withStart ? 4 : 3) || (!withStart && lines.at(0) != kMagicWithoutStart))
        return std::nullopt;
    bool ok = false;
    Note note;
    note.pid = lines.at(1).toLongLong(&ok);
    if (!ok || note.pid <= 0)
        return std::nullopt;
    if (withStart) {
        note.started = lines.at(2).toLongLong(&ok);
        if (!ok)
            return std::nullopt;
    }
    note.logger = QString::fromUtf8(lines.at(withStart ? 3 : 2)).trimmed();
    if (note.logger.isEmpty())
        return std::nullopt;
    return note;
}

// When the system booted, from /proc/stat ("btime"), in seconds since the epoch.
std::optional<qint64> bootTime()
{
    QFile stat(QStringLiteral("/proc/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray &line : stat.readAll().split('\n')) {
        if (line.startsWith("btime ")) {
            bool ok = false;
            const qint64 at = line.mid(6).trimmed().toLongLong(&ok);
            return ok ? std::optional<qint64>(at) : std::nullopt;
        }
    }
    return std::nullopt;
}

// When the process started, in seconds since the epoch (rounded down).
std::optional<qint64> startedAt(qint64 pid)
{
    const std::optional<qint64> ticks = startTimeOf(pid);
    const std::optional<qint64> boot = bootTime();
    const long perSecond = ::sysconf(_SC_CLK_TCK);
    if (!ticks || !boot || perSecond <= 0)
        return std::nullopt;
    return *boot + *ticks / perSecond;
}

// The process that wrote the note still lives: the one with its PID started when it did.
// A note without a start time (an earlier build's, or one whose writer could not read its
// own) names by its PID alone a process that may have taken the id over since, a new copy of
// this program among them: it is believed only of a process of this program, not the reader
// (which would have written its start), that was running before the note was written.
bool writerLives(const Note &note, const QString &file)
{
    // EPERM: the process exists but belongs to someone else.
    if (::kill(pid_t(note.pid), 0) != 0 && errno != EPERM)
        return false;
    if (note.started && *note.started > 0)
        return startTimeOf(note.pid) == note.started;
    if (note.pid == qint64(::getpid()))
        return false;
    const QByteArray name = nameOf(note.pid);
    if (name.isEmpty() || name != nameOf(qint64(::getpid())))
        return false;
    const std::optional<qint64> started = startedAt(note.pid);
    const QDateTime written = QFileInfo(file).lastModified();
    return started && written.isValid() && *started <= written.toSecsSinceEpoch();
}

} // namespace

HolderNote::HolderNote(const QString &node, const QString &logger)
    : m_file(noteFileOf(node))
{
    QDir().mkpath(notesFolder());
    QSaveFile out(m_file);
    QString oneLine = logger;
    oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const qint64 pid = qint64(::getpid());
    const QByteArray started = QByteArray::number(startTimeOf(pid).value_or(0));
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(kMagic + '\n' + QByteArray::number(pid) + '\n' + started + '\n' + oneLine.toUtf8() + '\n') < 0 ||
        !out.commit()) {
        qWarning().noquote() << "cannot note which logger" << node << "holds:" << out.errorString();
        m_file.clear();
    }
}

HolderNote::~HolderNote()
{
    if (m_file.isEmpty())
        return;
    const std::optional<Note> note = readNote(m_file);
    if (note && note->pid == qint64(::getpid()))
        QFile::remove(m_file);
}

QString HolderNote::fileFor(const QString &node)
{
    return noteFileOf(node);
}

std::optional<QString> HolderNote::loggerAt(const QString &node)
{
    const QString file = noteFileOf(node);
    const std::optional<Note> note = readNote(file);
    if (!note || !writerLives(*note, file))
        return std::nullopt;
    return note->logger;
}
