#include "devices/transport/NodeLock.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

NodeLock::~NodeLock()
{
    release();
}

int NodeLock::take(const QString &path)
{
    release();
    // Read-only and non-blocking: the descriptor only carries the lock. A hidraw node queues
    // a few input reports for it, which nobody reads and the kernel caps.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int result = 0;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    m_fd = fd;
    return 0;
}

void NodeLock::release()
{
    if (m_fd < 0)
        return;
    // Closing the only descriptor of the lock releases it.
    ::close(m_fd);
    m_fd = -1;
}

bool NodeLock::meansHeldElsewhere(int error)
{
    return error == EWOULDBLOCK || error == EBUSY;
}
