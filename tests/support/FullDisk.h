#pragma once

#include "foundation/i18n/SystemErrorText.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

// Writes that fail the way a full disk fails them, for the writers' failure paths.
//
// As the superuser (CI) the folder is a tmpfs of its own, which fill() fills up to a few
// bytes once the test has put its files there: every write beyond them ends in ENOSPC, as on
// a real full disk. Elsewhere the process's file-size
// limit is lowered to the same few bytes while a `Scope` lives, so writes end in EFBIG
// ("File too large"); the signal that limit raises is ignored for the while. Either way the
// failure comes from the kernel, through the same calls the writers make.
class FullDisk
{
public:
    // Bytes a writer may still write before the first failure.
    static constexpr qint64 kRoomLeft = 2048;

    FullDisk()
    {
        if (!m_dir.isValid())
            return;
        m_path = m_dir.path();
        if (geteuid() == 0 && ::mount("tmpfs", QFile::encodeName(m_path).constData(), "tmpfs", 0, "size=128k") == 0)
            m_mounted = true;
    }
    ~FullDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
    }
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_path; }
    QString filePath(const QString &name) const { return QDir(m_path).filePath(name); }
    // The system's reason for the failure the writers meet, in the interface language, as the
    // writers word it.
    QString reason() const { return systemErrorText(m_mounted ? ENOSPC : EFBIG); }
    // Fills what room is left except `room` bytes; call it again after adding files. The
    // tmpfs counts whole pages (4096 bytes): 0 leaves nothing, 4096 one page.
    void fill(qint64 room = kRoomLeft)
    {
        m_room = room;
        if (!m_mounted)
            return;
        QFile::remove(filePath(QStringLiteral("filler")));
        QFile filler(filePath(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return;
        const QByteArray block(512, 'f');
        while (filler.write(block) == block.size()) {
        }
        filler.close();
        // Give back the few bytes the writers are to have.
        filler.resize(std::max<qint64>(0, filler.size() - room));
    }

    // While it lives, the writes of a failing writer fail (no-op on the tmpfs, which is full
    // anyway). Files already there may be read.
    class Scope
    {
    public:
        explicit Scope(const FullDisk &disk)
            : m_limited(!disk.m_mounted)
            , m_room(disk.m_room)
        {
            if (!m_limited)
                return;
            getrlimit(RLIMIT_FSIZE, &m_previous);
            m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
            rlimit limited = m_previous;
            limited.rlim_cur = rlim_t(m_room);
            setrlimit(RLIMIT_FSIZE, &limited);
        }
        ~Scope()
        {
            if (!m_limited)
                return;
            setrlimit(RLIMIT_FSIZE, &m_previous);
            std::signal(SIGXFSZ, m_previousHandler);
        }
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        bool m_limited;
        qint64 m_room;
        rlimit m_previous{};
        void (*m_previousHandler)(int) = SIG_DFL;
    };

private:
    QTemporaryDir m_dir;
    QString m_path;
    bool m_mounted = false;
    qint64 m_room = kRoomLeft;
};
