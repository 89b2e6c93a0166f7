#include "devices/transport/HidTransport.h"

#include <hidapi/hidapi.h>

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <linux/hidraw.h>
#include <mutex>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// hidapi keeps global state that its first open would set up without a lock; set it up once
// so that two loggers opened from two threads at once stay safe.
void initialiseHidapiOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { hid_init(); });
}

QString hidapiError(hid_device *device)
{
    const wchar_t *text = hid_error(device);
    return text ? QString::fromWCharArray(text) : QString();
}

// hidapi reports why an open failed only as text, and mishandles nodes that are not hidraw
// devices (0.13 frees what it never allocated). The node is opened and asked here first, so
// that the user learns the system's own reason (permission denied, no such device, busy)
// and hidapi only ever sees a hidraw node.
int probeNode(const QByteArray &nativePath)
{
    const int fd = ::open(nativePath.constData(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno;
    struct stat info {};
    int descriptorSize = 0;
    int error = 0;
    if (::fstat(fd, &info) != 0)
        error = errno;
    else if (!S_ISCHR(info.st_mode) || ::ioctl(fd, HIDIOCGRDESCSIZE, &descriptorSize) != 0)
        error = ENOTTY;
    ::close(fd);
    return error;
}

} // namespace

HidTransport::~HidTransport()
{
    close();
}

TransportStatus HidTransport::open(const QString &path)
{
    close();
    m_path = path;
    initialiseHidapiOnce();
    const QByteArray nativePath = QFile::encodeName(path);
    if (const int error = probeNode(nativePath)) {
        if (error == ENOTTY)
            return TransportStatus::ioError(QStringLiteral("cannot open %1: not a HID device").arg(path), 0);
        return TransportStatus::ioError(QStringLiteral("cannot open %1").arg(path), error);
    }

    m_device = hid_open_path(nativePath.constData());
    if (!m_device) {
        const QString reason = hidapiError(nullptr);
        return TransportStatus::ioError(
            QStringLiteral("cannot open %1 as a HID device%2").arg(path, reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(reason)),
            0);
    }
    return TransportStatus::ok();
}

void HidTransport::close()
{
    if (m_device) {
        hid_close(m_device);
        m_device = nullptr;
    }
}

TransportStatus HidTransport::deviceFailure(const QString &operation)
{
    const QString reason = hidapiError(m_device);
    close();
    return TransportStatus::closed(QStringLiteral("%1 %2 failed, the logger is gone%3")
                                       .arg(m_path, operation, reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(reason)));
}

TransportStatus HidTransport::write(QByteArrayView bytes, qsizetype *written)
{
    if (written)
        *written = 0;
    if (!m_device)
        return TransportStatus::closed(QStringLiteral("%1 is not open").arg(m_path));
    const int result = hid_write(m_device, reinterpret_cast<const unsigned char *>(bytes.data()), size_t(bytes.size()));
    if (result < 0)
        return deviceFailure(QStringLiteral("write"));
    if (written)
        *written = result;
    if (result != bytes.size())
        return TransportStatus::ioError(QStringLiteral("%1 took %2 of %3 bytes").arg(m_path).arg(result).arg(bytes.size()), EIO);
    return TransportStatus::ok();
}

TransportStatus HidTransport::read(std::span<std::uint8_t> buffer, qsizetype &received, std::chrono::milliseconds timeout)
{
    received = 0;
    if (!m_device)
        return TransportStatus::closed(QStringLiteral("%1 is not open").arg(m_path));
    const int millis = int(std::clamp<long long>(timeout.count(), 0, 24LL * 3600 * 1000));
    const int result = hid_read_timeout(m_device, buffer.data(), buffer.size(), millis);
    if (result < 0)
        return deviceFailure(QStringLiteral("read"));
    if (result == 0)
        return TransportStatus::timeout(QStringLiteral("%1 did not answer within %2 ms").arg(m_path).arg(millis));
    received = result;
    return TransportStatus::ok();
}

TransportStatus HidTransport::drain()
{
    if (!m_device)
        return TransportStatus::closed(QStringLiteral("%1 is not open").arg(m_path));
    // Reports that are already waiting; hidapi's own thread queues at most a few dozen.
    std::uint8_t report[64];
    for (int i = 0; i < 1024; ++i) {
        const int result = hid_read_timeout(m_device, report, sizeof report, 0);
        if (result < 0)
            return deviceFailure(QStringLiteral("read"));
        if (result == 0)
            return TransportStatus::ok();
    }
    return TransportStatus::ok();
}
