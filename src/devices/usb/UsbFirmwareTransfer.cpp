#include "devices/usb/UsbDevice.h"

#include "devices/usb/UsbModelRules.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "foundation/i18n/SystemErrorText.h"

#include <QDebug>
#include <QFile>

using namespace std::chrono_literals;

namespace {

// The logger prepares its flash after the properties frame.
constexpr auto PropertiesPause = 2000ms;
// The transfer is paced, not acknowledged: the logger must have stored a chunk before the
// next one arrives.
constexpr auto ChunkPace = 500us;
constexpr auto SlowChunkPace = 35ms;

} // namespace

UsbDevice::FirmwareOutcome UsbDevice::FWDownLoader(const QUrl &imageFile, const FirmwareProgress &progress)
{
    clearError();
    const QString step = localizedString(QStringLiteral("传输固件"));
    const auto report = [&](bool ok, double fraction) {
        if (progress)
            progress(ok, fraction);
    };
    const auto failed = [&](const QString &reason) {
        fail(step, reason);
        report(false, 1.0);
        return FirmwareOutcome::Failed;
    };

    if (isDisconnected())
        return failed(disconnectedReason());

    // The whole image is checked before the first frame goes out: a logger left with half an
    // image, or with properties read from beyond the image, may not start again.
    const QString path = imageFile.isLocalFile() ? imageFile.toLocalFile() : QString();
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return failed(
            localizedFormat(QStringLiteral("无法读取固件文件%@：%@"),
                            {imageFile.toDisplayString(),
                             path.isEmpty() ? localizedString(QStringLiteral("不是本地文件")) : fileErrorText(file)}));
    const QByteArray image = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return failed(localizedFormat(QStringLiteral("无法读取固件文件%@：%@"), {path, fileErrorText(file)}));
    if (image.size() < UsbPacket::FirmwareMinimumImageSize)
        return failed(localizedFormat(QStringLiteral("固件文件%@只有%@字节，不足以成为固件"), {path, image.size()}));

    const auto pace = UsbModelRules::hasSlowFirmwarePace(*this) ? std::chrono::microseconds(SlowChunkPace)
                                                                 : std::chrono::microseconds(ChunkPace);

    const qsizetype chunks = (image.size() + UsbPacket::FirmwareChunkSize - 1) / UsbPacket::FirmwareChunkSize;
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(image.constData());
    const auto cancelled = [&](qsizetype sent) {
        qDebug() << "cancel Fw Down";
        fail(step, localizedFormat(QStringLiteral("已发送%2$@个数据块中的%1$@个后取消"), {sent, chunks}));
        report(false, 1.0);
        return FirmwareOutcome::Cancelled;
    };

    // The end's reply carries nothing that ties it to this transfer, and nothing between
    // the properties and the end is answered: an earlier transfer's end answered late, or a
    // reply the logger sends again, would pass for it. Asked first, a request the logger
    // answers in turn brings every such reply in before the transfer begins. A logger that
    // does not answer it (one that takes only firmware now) still gets the image; its end is
    // then judged against the replies still owed.
    bool inTurn = false;
    {
        const auto exchangeLock = lockExchange();
        if (LoggerTransport *stream = transport())
            inTurn = askInTurn(*stream, &cancelFwDown);
    }
    if (inTurn)
        m_endMayComeAgain = false;
    // A cancel meanwhile holds before the logger is told of an image.
    if (cancelFwDown)
        return cancelled(0);
    clearError();

    std::uint8_t properties[UsbPacket::FirmwarePropertiesSize];
    UsbPacket::initializeWriteFileProPertiesPacket(properties, image);
    if (writeChanging(properties, UsbPacket::FirmwarePropertiesSize) < 0)
        return failed(lastTransportStatus().message());
    if (!sleeper().sleepUnlessCancelled(PropertiesPause, cancelFwDown))
        return cancelled(0);
    for (qsizetype k = 0; k < chunks; ++k) {
        if (cancelFwDown)
            return cancelled(k);
        const qsizetype offset = k * UsbPacket::FirmwareChunkSize;
        const int n = int(std::min<qsizetype>(UsbPacket::FirmwareChunkSize, image.size() - offset));
        std::uint8_t frame[UsbPacket::FirmwareChunkSize + UsbPacket::FirmwareFrameOverhead];
        UsbPacket::initializeFWFilePacket(frame, int(k), std::span(bytes + offset, std::size_t(n)));
        if (sendData(frame, n + UsbPacket::FirmwareFrameOverhead, &cancelFwDown) != 0)
            return cancelFwDown ? cancelled(k)
                                : failed(localizedFormat(QStringLiteral("第%1$@个数据块（共%2$@个）无法发送：%3$@"),
                                                         {k + 1, chunks, lastError()}));
        sleeper().sleep(pace);
        report(true, double(k + 1) / double(chunks));
    }

    // The end is acknowledged only by a reply that cannot be an earlier transfer's: one that
    // might be is no confirmation that this image arrived. Where the logger did not answer
    // in turn before the transfer, an earlier end's reply may still be on its way, noted or
    // not (one counted off against another, one sent again).
    m_strayEndPossible = m_endMayComeAgain;
    const WaitEnd end = sendFWOver(&cancelFwDown);
    m_strayEndPossible = false;
    m_inTurnAwaited.reset();
    m_endMayComeAgain = true;
    switch (end) {
    case WaitEnd::Taken:
        report(true, 1.0);
        return FirmwareOutcome::Done;
    case WaitEnd::Cancelled:
        return cancelled(chunks);
    case WaitEnd::Unconfirmed:
        report(false, 1.0);
        return FirmwareOutcome::Failed;
    case WaitEnd::GivenUp:
    case WaitEnd::Failed:
        break;
    }
    return failed(lastError());
}
