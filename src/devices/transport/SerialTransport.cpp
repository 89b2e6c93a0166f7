#include "devices/transport/SerialTransport.h"

#include "foundation/i18n/FormatText.h"

#include <QList>

#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// A frame of at most a few hundred bytes leaves in milliseconds at 115200 baud; a port that
// takes no byte for a second has stalled.
constexpr std::chrono::milliseconds kWriteStall{1000};

// The group owning the node, and whether this process belongs to it.
struct NodeGroup
{
    std::optional<QString> name;
    bool member = false;
};

NodeGroup nodeGroupOf(const QString &path)
{
    NodeGroup result;
    struct stat info = {};
    if (::stat(path.toLocal8Bit().constData(), &info) != 0)
        return result;
    const gid_t gid = info.st_gid;

    QByteArray scratch(4096, '\0');
    struct group entry = {};
    struct group *found = nullptr;
    if (::getgrgid_r(gid, &entry, scratch.data(), size_t(scratch.size()), &found) == 0 && found)
        result.name = QString::fromLocal8Bit(found->gr_name);
    else
        result.name = QString::number(gid);

    if (::getegid() == gid) {
        result.member = true;
        return result;
    }
    const int count = ::getgroups(0, nullptr);
    if (count > 0) {
        QList<gid_t> groups(count);
        const int filled = ::getgroups(count, groups.data());
        for (int i = 0; i < filled; ++i) {
            if (groups[i] == gid)
                result.member = true;
        }
    }
    return result;
}

// Errors that mean the node is gone: the bridge was unplugged while the port was open.
bool meansUnplugged(int error)
{
    return error == EIO || error == ENODEV || error == ENXIO || error == EPIPE;
}

int remainingMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? int(qMin<qint64>(left.count(), 1 << 30)) : 0;
}

// Waits for `events` until the deadline; the poll result (0 on timeout, -1 with errno).
int waitFor(int fd, short events, Clock::time_point deadline, short *revents)
{
    for (;;) {
        pollfd entry = {fd, events, 0};
        const int result = ::poll(&entry, 1, remainingMs(deadline));
        if (result < 0 && errno == EINTR)
            continue;
        *revents = entry.revents;
        return result;
    }
}

} // namespace

SerialTransport::~SerialTransport()
{
    close();
}

QString SerialTransport::openFailureMessage(const QString &path, int error, const std::optional<QString> &nodeGroup,
                                            bool userInNodeGroup)
{
    switch (error) {
    case EACCES:
    case EPERM:
        if (nodeGroup && !userInNodeGroup)
            return localizedFormat(QStringLiteral("无法打开%1$@（用户不是设备节点所属组“%2$@”的成员）"), {path, *nodeGroup});
        return localizedFormat(QStringLiteral("无法打开%@（访问被拒绝）"), {path});
    case EBUSY:
    case EWOULDBLOCK:
        return localizedFormat(QStringLiteral("无法打开%@（另一个程序正在使用它）"), {path});
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return localizedFormat(QStringLiteral("无法打开%@（设备不存在：记录仪可能已被拔出）"), {path});
    case ENOTTY:
        return localizedFormat(QStringLiteral("无法打开%@（不是串口）"), {path});
    default:
        return localizedFormat(QStringLiteral("无法打开%@"), {path});
    }
}

TransportStatus SerialTransport::refuseOpen(const QString &path, int error)
{
    close();
    const NodeGroup group = (error == EACCES || error == EPERM) ? nodeGroupOf(path) : NodeGroup{};
    return TransportStatus::ioError(openFailureMessage(path, error, group.name, group.member), error);
}

TransportStatus SerialTransport::open(const QString &path)
{
    close();
    m_path = path;
    m_unplugged = false;
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return refuseOpen(path, errno);
    m_fd = fd;

    if (!::isatty(m_fd))
        return refuseOpen(path, ENOTTY);
    // Exclusive mode refuses every later open of the terminal (the superuser's excepted);
    // the advisory lock also keeps out programs of the same user that respect it.
    if (::ioctl(m_fd, TIOCEXCL) != 0)
        return refuseOpen(path, errno);
    if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0)
        return refuseOpen(path, errno);
    return configure();
}

TransportStatus SerialTransport::configure()
{
    ::tcflush(m_fd, TCIOFLUSH);
    termios settings = {};
    if (::tcgetattr(m_fd, &settings) != 0) {
        const int error = errno;
        close();
        return TransportStatus::ioError(localizedFormat(QStringLiteral("无法读取%@的串口设置"), {m_path}), error);
    }
    ::cfmakeraw(&settings);
    ::cfsetispeed(&settings, B115200);
    ::cfsetospeed(&settings, B115200);
    settings.c_cflag |= CLOCAL | CREAD;
    settings.c_cflag &= ~tcflag_t(PARENB | CSTOPB | CSIZE);
    settings.c_cflag |= CS8;
    // The loggers use no hardware flow control; a setting left behind by another program
    // would hold every write until a CTS that never comes.
    settings.c_cflag &= ~tcflag_t(CRTSCTS);
    settings.c_cc[VMIN] = 10;
    settings.c_cc[VTIME] = 20;
    if (::tcsetattr(m_fd, TCSANOW, &settings) != 0) {
        const int error = errno;
        close();
        return TransportStatus::ioError(localizedFormat(QStringLiteral("无法设置%@的串口参数"), {m_path}), error);
    }
    return TransportStatus::ok();
}

void SerialTransport::close()
{
    if (m_fd < 0)
        return;
    // Exclusive mode belongs to the terminal, not to this descriptor: clear it, or the next
    // open by another program is refused while any other descriptor keeps the node open.
    ::ioctl(m_fd, TIOCNXCL);
    ::close(m_fd);
    m_fd = -1;
}

TransportStatus SerialTransport::portFailure(const QString &what, int error)
{
    if (meansUnplugged(error)) {
        close();
        m_unplugged = true;
        return TransportStatus::closed(localizedFormat(QStringLiteral("%@已被拔出"), {m_path}));
    }
    return TransportStatus::ioError(what, error);
}

QString SerialTransport::writingTo() const
{
    return localizedFormat(QStringLiteral("无法写入%@"), {m_path});
}

QString SerialTransport::readingFrom() const
{
    return localizedFormat(QStringLiteral("无法从%@读取"), {m_path});
}

TransportStatus SerialTransport::notOpen() const
{
    // A port that went away says so for as long as it is asked, not only the first time.
    if (m_unplugged)
        return TransportStatus::closed(localizedFormat(QStringLiteral("%@已被拔出"), {m_path}));
    return TransportStatus::closed(localizedFormat(QStringLiteral("%@未打开"), {m_path}));
}

TransportStatus SerialTransport::write(QByteArrayView bytes, qsizetype *written)
{
    qsizetype sent = 0;
    const auto report = [&](TransportStatus status) {
        if (written)
            *written = sent;
        return status;
    };
    if (m_fd < 0)
        return report(notOpen());

    const Clock::time_point deadline = Clock::now() + kWriteStall;
    while (sent < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.data() + sent, size_t(bytes.size() - sent));
        if (n > 0) {
            sent += n;
            continue;
        }
        const int error = n < 0 ? errno : EAGAIN;
        if (error == EINTR)
            continue;
        if (error != EAGAIN && error != EWOULDBLOCK)
            return report(portFailure(writingTo(), error));
        short revents = 0;
        const int ready = waitFor(m_fd, POLLOUT, deadline, &revents);
        if (ready < 0)
            return report(portFailure(writingTo(), errno));
        if (ready == 0)
            return report(TransportStatus::timeout(localizedFormat(QStringLiteral("%@不再接收数据"), {m_path})));
        if ((revents & (POLLERR | POLLHUP | POLLNVAL)) && !(revents & POLLOUT))
            return report(portFailure(writingTo(), EIO));
    }
    return report(TransportStatus::ok());
}

TransportStatus SerialTransport::read(std::span<std::uint8_t> buffer, qsizetype &received,
                                      std::chrono::milliseconds timeout)
{
    received = 0;
    if (m_fd < 0)
        return notOpen();
    if (buffer.empty())
        return TransportStatus::ok();

    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        short revents = 0;
        const int ready = waitFor(m_fd, POLLIN, deadline, &revents);
        if (ready < 0)
            return portFailure(readingFrom(), errno);
        if (ready == 0)
            return TransportStatus::timeout(
                localizedFormat(QStringLiteral("%1$@在%2$@毫秒内没有应答"), {m_path, qint64(timeout.count())}));
        if (!(revents & POLLIN))
            return portFailure(readingFrom(), EIO);

        qsizetype got = 0;
        while (got < qsizetype(buffer.size())) {
            const ssize_t n = ::read(m_fd, buffer.data() + got, buffer.size() - size_t(got));
            if (n > 0) {
                got += n;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            // End of file or an error: the node went away. What arrived before still counts.
            const int error = n == 0 ? EIO : errno;
            if (got > 0)
                break;
            return portFailure(readingFrom(), error);
        }
        if (got > 0) {
            received = got;
            return TransportStatus::ok();
        }
        // Woken without data (it was taken or discarded meanwhile): wait on.
    }
}

TransportStatus SerialTransport::drain()
{
    if (m_fd < 0)
        return notOpen();
    ::tcflush(m_fd, TCIFLUSH);
    std::uint8_t scratch[256];
    for (;;) {
        const ssize_t n = ::read(m_fd, scratch, sizeof scratch);
        if (n > 0)
            continue;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return TransportStatus::ok();
        return portFailure(readingFrom(), n == 0 ? EIO : errno);
    }
}
