#include "devices/usb/UsbDevice.h"

#include "devices/DeviceConfig.h"
#include "devices/MyTool.h"
#include "devices/statistics/DeviceStatistics.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"

using namespace std::chrono_literals;

namespace {

constexpr int SettingsRequests = 9;
constexpr int SettingsRequestSize = 50;
constexpr int StatisticsRequests = 12;
constexpr qsizetype StatisticsBlockSize = 600;
// The logger needs a moment before, within and after each statistics exchange.
constexpr auto StatisticsPause = 50ms;

} // namespace

// Reads `requests` pieces of a block into `block`; the pieces fill its first `expected`
// bytes. False on a failed exchange, and when the block arrived short: a reply of count 0 (or
// fewer bytes than asked) is the logger saying it has no more, which it never may within a
// settings or statistics block. Zeros in place of what did not come would pass for an empty
// recording, or for settings that, written back, clear the logger's trip text and password.
bool UsbDevice::readBlock(std::uint8_t command, QByteArray &block, int requests,
                          const std::function<int(int)> &countOf, const QString &what, bool pause)
{
    int expected = 0;
    for (int i = 0; i < requests; ++i)
        expected += countOf(i);
    int offset = 0;
    // A read of the blocks before the records (a refresh) is cancelled like the records are:
    // between requests, in the pauses and while a reply is awaited. Opening a logger never
    // sets the flag.
    const auto cancelled = [&] {
        fail(localizedFormat(QStringLiteral("读取%2$@的%1$@"), {what, nodeText()}), localizedString(QStringLiteral("读取已取消")));
        return false;
    };
    for (int i = 0; i < requests; ++i) {
        if (cancelReadData)
            return cancelled();
        std::uint8_t request[UsbPacket::FrameOverhead];
        UsbPacket::initializePacket(request, command, UsbPacket::SubCommand::None, std::uint32_t(offset),
                                    std::uint32_t(countOf(i)));
        if (pause && !sleeper().sleepUnlessCancelled(StatisticsPause, cancelReadData))
            return cancelled();
        std::uint8_t reply[UsbPacket::ReportSize];
        const int count = exchange(command == UsbPacket::Command::ReadSettings ? UsbPacket::RequestKind::Settings
                                                                               : UsbPacket::RequestKind::Statistics,
                                   QByteArrayView(request, sizeof request), int(block.size()) - offset, reply,
                                   localizedFormat(QStringLiteral("在偏移量%2$@处读取%1$@"), {what, offset}),
                                   pause ? std::chrono::microseconds(StatisticsPause) : std::chrono::microseconds{},
                                   &cancelReadData);
        if (count < 0)
            return false;
        if (count == 0)
            break;
        std::copy_n(reply + UsbPacket::HeaderSize, count, block.begin() + offset);
        offset += count;
        // Cut short by a cancel, the next request's turn ends the read.
        if (pause)
            sleeper().sleepUnlessCancelled(StatisticsPause, cancelReadData);
    }
    if (offset < expected) {
        fail(localizedFormat(QStringLiteral("读取%2$@的%1$@"), {what, nodeText()}),
             localizedFormat(QStringLiteral("记录仪只发送了%2$@字节中的%1$@字节"), {offset, expected}));
        return false;
    }
    return true;
}

bool UsbDevice::readSetting()
{
    clearError();
    QByteArray block(DeviceConfig::UsbBlockSize, '\0');
    if (!readBlock(UsbPacket::Command::ReadSettings, block, SettingsRequests,
                   [](int) { return SettingsRequestSize; }, localizedString(QStringLiteral("参数块")), false))
        return false;
    // The raw block holds the logger's password, so it is not dumped to a file.
    const bool humidity = MyTool::isHDQ6GPro(*this) || hasHumidity();
    config = std::make_shared<DeviceConfig>(DeviceConfig::initWithBuf(block, humidity, descriptor()));
    statistics->config = config;
    setHasHumidity(MyTool::supportHumidity(*this));
    return true;
}

bool UsbDevice::readStatistics()
{
    clearError();
    QByteArray block(StatisticsBlockSize, '\0');
    // Twelve requests of 48 bytes, the third of 32: 560 bytes, the rest stays zero.
    if (!readBlock(UsbPacket::Command::ReadStatistics, block, StatisticsRequests,
                   [](int i) { return i == 2 ? 32 : 48; }, localizedString(QStringLiteral("统计块")), true)) {
        noteStatisticsRead(false);
        return false;
    }
    noteStatisticsRead(true);
    const ModelDescriptor *model = descriptor();
    auto read = std::make_shared<DeviceStatistics>(DeviceStatistics::isFirmware13(*config)
                                                       ? DeviceStatistics::initWithBuf13(block, *config, model)
                                                       : DeviceStatistics::initWithBuf(block, *config, model));
    read->config = config;
    // Replaced only now: a failed read leaves the previous statistics and marks in place.
    TagRecordList.clear();
    for (const std::optional<DeviceDataRecord> *slot : read->tagRecordSlots()) {
        if (*slot)
            TagRecordList.append(**slot);
    }
    statistics = std::move(read);
    return true;
}
