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

int UsbDevice::exchange(UsbPacket::RequestKind kind, QByteArrayView request, int room,
                        std::span<std::uint8_t, UsbPacket::ReportSize> reply, const QString &step,
                        std::chrono::microseconds pauseBeforeReply, const std::atomic<bool> *cancel)
{
    const auto exchangeLock = lockExchange();
    m_waitEnd = WaitEnd::Failed;
    LoggerTransport *stream = transport();
    if (!stream) {
        fail(step, localizedString(QStringLiteral("没有打开的记录仪")));
        return -1;
    }
    if (!clearForRequest(*stream, step))
        return -1;
    // Nothing goes out once the user has cancelled: a wait given up before its request left
    // leaves the logger as it was, and no reply is owed.
    const auto cancelledBeforeSending = [&] {
        if (!cancel || !*cancel)
            return false;
        m_waitEnd = WaitEnd::Cancelled;
        noteTransportStatus(
            TransportStatus::timeout(localizedFormat(QStringLiteral("等待%@的应答时已取消"), {nodeText()})));
        fail(step, localizedString(QStringLiteral("等待应答时已取消")));
        return true;
    };
    if (cancelledBeforeSending())
        return -1;
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(request.data());
    const UsbPacket::RequestEcho echo = UsbPacket::RequestEcho::of(kind, std::span(bytes, std::size_t(request.size())));
    const UsbPacket::ReplyForm &form = UsbPacket::replyFormOf(kind);
    // The same request went unanswered before (a write, a stop tried again): its reply and
    // this one's would look alike. A request the logger answers in turn accounts for the
    // earlier one first, so this one is judged on its own reply. The firmware end is asked
    // in the middle of a transfer, which takes nothing else: its transfer asks before it
    // begins.
    const auto &owed = stream->owedReplies();
    if (form.changesLogger && form.echoesAddress
        && std::any_of(owed.begin(), owed.end(), [&](const LoggerTransport::OwedReply &entry) { return entry.key == echo.key(); })) {
        if (!askInTurn(*stream, cancel) && exchangeCancelled())
            return -1;
        if (!clearForRequest(*stream, step) || cancelledBeforeSending())
            return -1;
    }
    const int written = form.changesLogger ? writeChanging(bytes, int(request.size())) : write(bytes, int(request.size()));
    if (written < 0) {
        fail(step, lastTransportStatus().message());
        return -1;
    }
    if (pauseBeforeReply.count() > 0) {
        if (!cancel) {
            sleeper().sleep(pauseBeforeReply);
        } else if (!sleeper().sleepUnlessCancelled(pauseBeforeReply, *cancel)) {
            noteOwed(*stream, echo);
            m_waitEnd = WaitEnd::Cancelled;
            fail(step, localizedString(QStringLiteral("等待应答时已取消")));
            return -1;
        }
    }
    return awaitReply(*stream, kind, echo, room, reply, step, cancel);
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

UsbDevice::WaitEnd UsbDevice::sendFWOver(const std::atomic<bool> *cancel)
{
    const QString step = localizedString(QStringLiteral("结束固件传输"));
    std::uint8_t reply[UsbPacket::ReportSize];
    const QByteArray frame = UsbPacket::firmwareEndFrame();
    // The logger acknowledges the image; what its reply holds besides says nothing more.
    if (exchange(UsbPacket::RequestKind::FirmwareEnd, frame, 0xFFFF, reply, step, {}, cancel) < 0
        && m_waitEnd == WaitEnd::Unconfirmed)
        fail(step, localizedFormat(QStringLiteral("无法确认%@已接收固件：它的应答与之前一次传输结束时未收到的应答无法区分"),
                                   {nodeText()}));
    return m_waitEnd;
}

void UsbDevice::finish_read_data()
{
    NotificationCenter::sharedInstance().post(NotificationName::ReadDataFinish,
                                              QVariant::fromValue(weak_from_this().lock()));
}
