#include "devices/usb/UsbDevice.h"

#include "devices/transport/HidTransport.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"

#include <QDebug>

#include <algorithm>

using namespace std::chrono_literals;

bool UsbDevice::openLogger(const QString &path)
{
    return openLogger(std::make_unique<HidTransport>(), path);
}

bool UsbDevice::openLogger(std::unique_ptr<LoggerTransport> transport, const QString &path)
{
    clearError();
    if (!transport) {
        fail(localizedFormat(QStringLiteral("打开%@"), {path}), localizedString(QStringLiteral("没有通信通道")));
        return false;
    }
    const TransportStatus opened = transport->open(path);
    if (!opened) {
        // Kept for identification, which tells a node another program holds apart.
        noteTransportStatus(opened);
        fail(localizedString(QStringLiteral("打开记录仪")), opened.message());
        return false;
    }
    setTransport(std::move(transport));
    if (!readSetting()) {
        close();
        return false;
    }
    // A logger whose statistics cannot be read is still usable: its settings can be shown
    // and written.
    if (!readStatistics())
        qWarning().noquote() << "the statistics of" << path << "could not be read:" << lastError();
    // hidapi's global state stays: other loggers may be opened from other threads meanwhile.
    return true;
}

bool UsbDevice::isDisconnected() const
{
    const LoggerTransport *stream = transport();
    return !stream || !stream->isOpen() || lastTransportStatus().code() == TransportStatus::Code::Closed;
}

QString UsbDevice::disconnectedReason() const
{
    if (!transport())
        return localizedString(QStringLiteral("没有打开的记录仪"));
    if (lastTransportStatus().code() == TransportStatus::Code::Closed)
        return lastTransportStatus().message();
    return localizedFormat(QStringLiteral("%@未打开"), {nodeText()});
}

int UsbDevice::exchange(QByteArrayView request, const UsbPacket::ReplyExpectation &expectation,
                        std::span<std::uint8_t, UsbPacket::ReportSize> reply, const QString &step,
                        std::chrono::microseconds pauseBeforeReply, const std::atomic<bool> *cancel)
{
    const auto exchangeLock = lockExchange();
    m_exchangeCancelled = false;
    LoggerTransport *stream = transport();
    if (!stream) {
        fail(step, localizedString(QStringLiteral("没有打开的记录仪")));
        return -1;
    }
    if (!clearForRequest(*stream, step))
        return -1;
    if (write(reinterpret_cast<const unsigned char *>(request.data()), int(request.size())) < 0) {
        fail(step, lastTransportStatus().message());
        return -1;
    }
    if (pauseBeforeReply.count() > 0) {
        if (!cancel) {
            sleeper().sleep(pauseBeforeReply);
        } else if (!sleeper().sleepUnlessCancelled(pauseBeforeReply, *cancel)) {
            stream->setReplyOwed(true);
            return failCancelled(step);
        }
    }
    UsbPacket::ReplyExpectation answering = expectation;
    answering.echo = UsbPacket::RequestEcho::of(
        std::span(reinterpret_cast<const std::uint8_t *>(request.data()), std::size_t(request.size())));
    return awaitReply(*stream, answering, reply, step, cancel);
}

bool UsbDevice::clearForRequest(LoggerTransport &stream, const QString &step)
{
    // Reports that arrived meanwhile (a logger that answered twice, a reply given up) would
    // be dropped by the echo check anyway; they go now so that the reply wait starts clean.
    if (const TransportStatus drained = stream.drain(); !drained) {
        fail(step, drained.message());
        return false;
    }
    return true;
}

int UsbDevice::failCancelled(const QString &step)
{
    m_exchangeCancelled = true;
    fail(step, localizedString(QStringLiteral("等待应答时已取消")));
    return -1;
}

int UsbDevice::sendData(const unsigned char *bytes, int length, const std::atomic<bool> *cancel)
{
    if (isDisconnected()) {
        fail(localizedString(QStringLiteral("向记录仪发送数据帧")), disconnectedReason());
        return -1;
    }
    // The logger may be busy writing its flash; it gets three more chances, each later.
    constexpr std::chrono::milliseconds retryWaits[] = {500ms, 800ms, 2000ms};
    for (std::size_t attempt = 0;; ++attempt) {
        bool sent = false;
        {
            const auto exchangeLock = lockExchange();
            sent = write(bytes, length) == length;
        }
        if (sent)
            return 0;
        // A refused report goes out again on the open node; a logger that is gone will take none.
        const bool gone = lastTransportStatus().code() == TransportStatus::Code::Closed;
        if (gone || attempt == std::size(retryWaits)) {
            fail(localizedString(QStringLiteral("向记录仪发送数据帧")), lastTransportStatus().message());
            return -1;
        }
        if (!cancel) {
            sleeper().sleep(retryWaits[attempt]);
        } else if (!sleeper().sleepUnlessCancelled(retryWaits[attempt], *cancel)) {
            fail(localizedString(QStringLiteral("向记录仪发送数据帧")), localizedString(QStringLiteral("等待重发时已取消")));
            return -1;
        }
    }
}

bool UsbDevice::sendFWOver()
{
    const auto exchangeLock = lockExchange();
    LoggerTransport *stream = transport();
    const QString step = localizedString(QStringLiteral("结束固件传输"));
    if (!stream) {
        fail(step, disconnectedReason());
        return false;
    }
    if (!clearForRequest(*stream, step))
        return false;
    const QByteArray frame = UsbPacket::firmwareEndFrame();
    if (write(reinterpret_cast<const unsigned char *>(frame.constData()), int(frame.size())) < 0) {
        fail(step, lastTransportStatus().message());
        return false;
    }
    // The logger acknowledges the image; what its reply holds besides says nothing more.
    if (!awaitAcknowledgement(*stream, UsbPacket::RequestEcho::of(std::span(
                                           reinterpret_cast<const std::uint8_t *>(frame.constData()),
                                           std::size_t(frame.size()))))) {
        fail(step, lastTransportStatus().message());
        return false;
    }
    return true;
}

void UsbDevice::finish_read_data()
{
    NotificationCenter::sharedInstance().post(NotificationName::ReadDataFinish,
                                              QVariant::fromValue(weak_from_this().lock()));
}
