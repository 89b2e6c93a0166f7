#include "devices/transport/HolderNote.h"

#include <QCryptographicHash>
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

const QByteArray kMagic = QByteArrayLiteral("corvanelog holder note 1");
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
    QString logger;
};

std::optional<Note> readNote(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly) || in.size() > kLargestNote)
        return std::nullopt;
    const QList<QByteArray> lines = in.readAll().split('\n');
    if (lines.size() < 3 || lines.at(0) != kMagic)
        return std::nullopt;
    bool ok = false;
    const qint64 pid = lines.at(1).toLongLong(&ok);
    const QString logger = QString::fromUtf8(lines.at(2)).trimmed();
    if (!ok || pid <= 0 || logger.isEmpty())
        return std::nullopt;
    return Note{pid, logger};
}

bool isAlive(qint64 pid)
{
    // EPERM: the process exists but belongs to someone else.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

} // namespace

HolderNote::HolderNote(const QString &node, const QString &logger)
    : m_file(noteFileOf(node))
{
    QDir().mkpath(notesFolder());
    QSaveFile out(m_file);
    QString oneLine = logger;
    oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(kMagic + '\n' + QByteArray::number(qint64(::getpid())) + '\n' + oneLine.toUtf8() + '\n') < 0 ||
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

std::optional<QString> HolderNote::loggerAt(const QString &node)
{
    const std::optional<Note> note = readNote(noteFileOf(node));
    if (!note || !isAlive(note->pid))
        return std::nullopt;
    return note->logger;
}
