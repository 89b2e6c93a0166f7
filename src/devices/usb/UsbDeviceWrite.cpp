#include "devices/usb/UsbDevice.h"

#include "devices/DeviceConfig.h"
#include "devices/transport/LoggerTransport.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"

using namespace std::chrono_literals;

namespace {

constexpr int SettingsFrames = 9;
constexpr int SettingsFrameData = 50;
// The logger stores each piece before it takes the next.
constexpr auto SettingsFramePause = 80ms;

} // namespace

bool UsbDevice::writeSetting()
{
    clearError();
    if (isDisconnected()) {
        fail(localizedString(QStringLiteral("写入参数")), disconnectedReason());
        return false;
    }
    // The encoder writes the model's form of the parameter set (unused low limits, forced
    // alarm types) and leaves the device's own as the user left it until it is read back.
    QByteArray block(DeviceConfig::UsbBlockSize, '\0');
    config->toBuf(block, descriptor());

    for (int i = 0; i < SettingsFrames; ++i) {
        const int offset = i * SettingsFrameData;
        std::uint8_t request[UsbPacket::ReportSize] = {};
        UsbPacket::initializePacket(
            request, UsbPacket::Command::WriteSettings, UsbPacket::SubCommand::None, std::uint32_t(offset),
            SettingsFrameData,
            std::span(reinterpret_cast<const std::uint8_t *>(block.constData()) + offset, SettingsFrameData));
        std::uint8_t reply[UsbPacket::ReportSize];
        // The answer carries nothing to take over. Its count says how much of the piece
        // the logger took: 0 means it wants no more, and more than was sent is no answer
        // to this piece.
        const int count = exchange(UsbPacket::RequestKind::SettingsPiece, QByteArrayView(request, sizeof request),
                                   SettingsFrameData, reply,
                                   localizedFormat(QStringLiteral("在偏移量%@处写入参数"), {offset}), {},
                                   &cancelReadData);
        if (count < 0)
            return false;
        if (count == 0)
            break;
        if (!sleeper().sleepUnlessCancelled(SettingsFramePause, cancelReadData))
            break; // the next exchange sends nothing and says so
    }

    const QByteArray commit = UsbPacket::commitSettingsFrame();
    std::uint8_t frame[UsbPacket::ReportSize] = {};
    std::copy(commit.begin(), commit.end(), frame);
    std::uint8_t reply[UsbPacket::ReportSize];
    // Many loggers leave the bus as soon as they have stored the settings, so a missing
    // answer to the commit is no failure; one that comes late is not the next request's.
    return exchange(UsbPacket::RequestKind::Commit, QByteArrayView(frame, sizeof frame), 0xFFFF, reply,
                    localizedString(QStringLiteral("提交参数")), {}, &cancelReadData)
        >= 0
        || m_waitEnd == WaitEnd::GivenUp || m_waitEnd == WaitEnd::Unconfirmed;
}

bool UsbDevice::stopLogging()
{
    clearError();
    std::uint8_t reply[UsbPacket::ReportSize];
    // The answer says nothing the program uses, and a missing one is no failure; one that
    // comes late is not the next request's.
    return exchange(UsbPacket::RequestKind::Stop, UsbPacket::stopRecordingFrame(), 0xFFFF, reply,
                    localizedString(QStringLiteral("停止记录仪的记录")), {}, &cancelReadData)
        >= 0
        || m_waitEnd == WaitEnd::GivenUp || m_waitEnd == WaitEnd::Unconfirmed;
}
