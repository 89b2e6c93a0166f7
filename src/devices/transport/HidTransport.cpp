#include "devices/transport/HidTransport.h"

#include "devices/transport/HidBackend.h"
#include "devices/transport/HidapiBackend.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "foundation/i18n/SystemErrorText.h"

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
            return TransportStatus::ioError(localizedFormat(QStringLiteral("无法打开%@：不是HID设备"), {path}), 0);
        return TransportStatus::ioError(localizedFormat(QStringLiteral("无法打开%@"), {path}), error);
    }
    // Before the first report goes out: a logger answering two programs sends each the
    // other's replies.
    if (const int error = m_backend->lock(path, m_lock)) {
        if (NodeLock::meansHeldElsewhere(error))
            return TransportStatus::ioError(localizedFormat(QStringLiteral("无法打开%@（另一个程序正在使用它）"), {path}),
                                            error);
        return TransportStatus::ioError(localizedFormat(QStringLiteral("无法打开%@"), {path}), error);
    }
    QString reason;
    m_handle = m_backend->open(path, reason);
    if (!m_handle) {
        m_lock.release();
        return TransportStatus::ioError(
            localizedFormat(QStringLiteral("无法以HID设备打开%@"), {path})
                + (reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(systemErrorText(reason))),
            0);
    }
    return TransportStatus::ok();
}

void HidTransport::close()
{
    // The node first: whoever takes the lock next finds it closed.
    m_handle.reset();
    m_lock.release();
}

TransportStatus HidTransport::notOpen() const
{
    if (m_unplugged)
        return TransportStatus::closed(localizedFormat(QStringLiteral("%@已被拔出"), {m_path}));
    return TransportStatus::closed(localizedFormat(QStringLiteral("%@未打开"), {m_path}));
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
        return TransportStatus::closed(
            localizedFormat(QStringLiteral("%@失败：%@"), {operation, localizedString(QStringLiteral("记录仪已被拔出"))}));
    }
    // The system's reason (or hidapi's) follows as the second part.
    if (error != 0)
        return TransportStatus::ioError(localizedFormat(QStringLiteral("%@失败"), {operation}), error);
    return TransportStatus::ioError(localizedFormat(QStringLiteral("%@失败：%@"),
                                                    {operation, libraryText.isEmpty() ? systemErrorText(0)
                                                                                      : systemErrorText(libraryText)}),
                                    0);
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
        return failure(localizedFormat(QStringLiteral("向%@写入数据帧"), {m_path}));
    if (written)
        *written = result;
    if (result != bytes.size())
        return TransportStatus::ioError(
            localizedFormat(QStringLiteral("%1$@只接收了%3$@字节中的%2$@字节"), {m_path, result, bytes.size()}), EIO);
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
        return failure(localizedFormat(QStringLiteral("从%@读取数据帧"), {m_path}));
    if (result == 0)
        return TransportStatus::timeout(localizedFormat(QStringLiteral("%1$@在%2$@毫秒内没有应答"), {m_path, millis}));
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
            return failure(localizedFormat(QStringLiteral("从%@读取数据帧"), {m_path}));
        if (result == 0)
            return TransportStatus::ok();
    }
    return TransportStatus::ok();
}
