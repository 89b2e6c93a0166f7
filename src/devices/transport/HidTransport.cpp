#include "devices/transport/HidTransport.h"

#include "devices/transport/HidBackend.h"
#include "devices/transport/HidapiBackend.h"

#include <algorithm>
#include <cerrno>

HidTransport::HidTransport()
    : HidTransport(HidapiBackend::shared())
{
}

HidTransport::HidTransport(HidBackend &backend)
    : m_backend(&backend)
{
}

HidTransport::~HidTransport()
{
    close();
}

TransportStatus HidTransport::open(const QString &path)
{
    close();
    m_path = path;
    m_unplugged = false;
    if (const int error = m_backend->probe(path)) {
        if (error == ENOTTY)
            return TransportStatus::ioError(QStringLiteral("cannot open %1: not a HID device").arg(path), 0);
        return TransportStatus::ioError(QStringLiteral("cannot open %1").arg(path), error);
    }
    QString reason;
    m_handle = m_backend->open(path, reason);
    if (!m_handle)
        return TransportStatus::ioError(
            QStringLiteral("cannot open %1 as a HID device%2").arg(path, reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(reason)),
            0);
    return TransportStatus::ok();
}

void HidTransport::close()
{
    m_handle.reset();
}

TransportStatus HidTransport::notOpen() const
{
    if (m_unplugged)
        return TransportStatus::closed(QStringLiteral("%1 was unplugged").arg(m_path));
    return TransportStatus::closed(QStringLiteral("%1 is not open").arg(m_path));
}

TransportStatus HidTransport::failure(const QString &operation)
{
    const int error = m_handle->lastErrno();
    const QString libraryText = m_handle->lastErrorText();
    // hidraw fails a report that the logger refuses (a stalled endpoint, a logger busy
    // writing its flash) just as it fails one for a logger that is gone. Only the node tells
    // them apart: the kernel refuses to open the node of a device that was removed.
    if (m_backend->probe(m_path) != 0) {
        close();
        m_unplugged = true;
        return TransportStatus::closed(QStringLiteral("%1 failed: the logger was unplugged").arg(operation));
    }
    const QString what = QStringLiteral("%1 failed").arg(operation);
    if (error != 0)
        return TransportStatus::ioError(what, error);
    return TransportStatus::ioError(libraryText.isEmpty() ? what : QStringLiteral("%1: %2").arg(what, libraryText), 0);
}

TransportStatus HidTransport::write(QByteArrayView bytes, qsizetype *written)
{
    if (written)
        *written = 0;
    if (!m_handle)
        return notOpen();
    const auto *report = reinterpret_cast<const std::uint8_t *>(bytes.data());
    const int result = m_handle->write(std::span(report, size_t(bytes.size())));
    if (result < 0)
        return failure(QStringLiteral("writing a report to %1").arg(m_path));
    if (written)
        *written = result;
    if (result != bytes.size())
        return TransportStatus::ioError(QStringLiteral("%1 took %2 of %3 bytes").arg(m_path).arg(result).arg(bytes.size()), EIO);
    return TransportStatus::ok();
}

TransportStatus HidTransport::read(std::span<std::uint8_t> buffer, qsizetype &received, std::chrono::milliseconds timeout)
{
    received = 0;
    if (!m_handle)
        return notOpen();
    const int millis = int(std::clamp<long long>(timeout.count(), 0, 24LL * 3600 * 1000));
    const int result = m_handle->read(buffer, millis);
    if (result < 0)
        return failure(QStringLiteral("reading a report from %1").arg(m_path));
    if (result == 0)
        return TransportStatus::timeout(QStringLiteral("%1 did not answer within %2 ms").arg(m_path).arg(millis));
    received = result;
    return TransportStatus::ok();
}

TransportStatus HidTransport::drain()
{
    if (!m_handle)
        return notOpen();
    // Reports that are already waiting; hidapi's own thread queues at most a few dozen.
    std::uint8_t report[64];
    for (int i = 0; i < 1024; ++i) {
        const int result = m_handle->read(report, 0);
        if (result < 0)
            return failure(QStringLiteral("reading a report from %1").arg(m_path));
        if (result == 0)
            return TransportStatus::ok();
    }
    return TransportStatus::ok();
}
