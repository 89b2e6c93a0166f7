#include "devices/usb/UsbDevice.h"

#include "devices/DeviceConfig.h"
#include "devices/ModelGroups.h"
#include "devices/records/SampleMarkers.h"
#include "devices/statistics/DeviceStatistics.h"
#include "devices/usb/UsbPacket.h"
#include "devices/usb/UsbModelRules.h"
#include "foundation/dates/RecordingClock.h"
#include "foundation/i18n/FormatText.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 ModeD009 = 0xD009;
constexpr int EightByteRecordsPerFrame = 6;
constexpr int EightByteRecordSize = 8;

// Humidities that only a failed sensor produces.
bool isFaultHumidity(const std::optional<float> &humidity)
{
    const qint64 h = humidity ? qint64(std::trunc(*humidity)) : 0;
    return h > 100 || h == -100 || h == -1000;
}

} // namespace

bool UsbDevice::readData()
{
    clearError();
    beginRead();
    if (!promisedRecordCount())
        return false;
    // A cancel that came while the statistics were read holds for the records too, as it
    // does for the 8-byte models: the flag is cleared when a read starts and ends, not here.
    if (config->mode == ModeD009)
        return readSpecialData(DeviceDataRecord::CompactRecordKind, true);
    if (ModelGroups::isProModel(*this)) {
        const bool ok = readSpecialData(DeviceDataRecord::ProRecordKind, false);
        // One completion per read: the 4-byte read leaves it to the common one here.
        if (ok)
            completeRead();
        return ok;
    }
    return readEightByteRecords();
}

bool UsbDevice::readEightByteRecords()
{
    RecordList.clear();
    qint64 total = statistics->RecordCount.value_or(0);
    if (isReadShadowData) {
        total += config->numberAfterStop.value_or(0);
        if (total < 1)
            total += statistics->PreShadowData.value_or(0);
    }
    const qint64 frames = (total + EightByteRecordsPerFrame - 1) / EightByteRecordsPerFrame;
    if (frames <= 0) {
        completeRead();
        return true;
    }
    // The total is known before the first frame is asked for: the progress window shows it
    // while that frame is awaited.
    if (DeviceDelegate *progress = delegate())
        progress->readDataProgress(total, 0);
    // Room for the whole recording at once, bounded by what the address field can reach.
    RecordList.reserve(qsizetype(std::clamp<qint64>(total, 0, UsbPacket::LastAddressableRecord + 1)));
    const qint64 interval = config->Interval.value_or(0);
    const std::optional<QDateTime> startTime =
        statistics->StartRecordTime ? statistics->StartRecordTime : statistics->StartTime;
    // Every record's packed wall clock is read at the one offset of the recording's clock:
    // the logger's clock did not change with summer time. Without a start time the first
    // record sets it.
    std::optional<RecordingClock> clock;
    if (startTime)
        clock = RecordingClock::of(*startTime);
    const bool kqFaultMarker = UsbModelRules::marksFaultWithMinus100(*this);
    const bool ignoreFaultBit = UsbModelRules::ignoresRecordFaultBit(*this);

    bool finished = true;
    for (qint64 frame = 0; frame < frames; ++frame) {
        if (cancelReadData) {
            finished = false;
            break;
        }
        const qint64 address = frame * EightByteRecordsPerFrame;
        if (address > UsbPacket::LastAddressableRecord) {
            // Beyond the address field the logger would answer early records again.
            endReadEarly(
                ReadExtent::AddressRangeEnd,
                localizedFormat(QStringLiteral("%1$@中超过第%2$@条的记录无法寻址：已读取%3$@"),
                                {nodeText(), qint64(UsbPacket::LastAddressableRecord), recordsReadText(total)}));
            break;
        }
        std::uint8_t request[UsbPacket::FrameOverhead];
        UsbPacket::initializeReadDataPacket(request, UsbPacket::Command::ReadRecords, UsbPacket::SubCommand::None,
                                            std::uint32_t(address), EightByteRecordsPerFrame);
        std::uint8_t reply[UsbPacket::ReportSize];
        const int count = exchange(UsbPacket::RequestKind::EightByteRecords, QByteArrayView(request, sizeof request),
                                   EightByteRecordsPerFrame, reply,
                                   localizedFormat(QStringLiteral("从地址%@读取记录"), {address}), {}, &cancelReadData);
        // The user stopped the read while a silent logger was awaited: a cancel, not a failure.
        if (count < 0 && exchangeCancelled()) {
            finished = false;
            break;
        }
        if (count < 0) {
            endReadEarly(ReadExtent::Failed,
                         localizedFormat(QStringLiteral("%@；已读取%@"), {lastError(), recordsReadText(total)}));
            return false;
        }
        // The logger has no more records, whatever its statistics said.
        if (count == 0)
            break;
        const qint64 n = std::min<qint64>(count, total - RecordList.size());
        for (qint64 j = 0; j < n; ++j) {
            if (cancelReadData) {
                finished = false;
                break;
            }
            const std::uint8_t *bytes = reply + UsbPacket::HeaderSize + j * EightByteRecordSize;
            std::optional<DeviceDataRecord> decoded =
                clock ? DeviceDataRecord::initWithByte(bytes, *clock)
                      : DeviceDataRecord::initWithByte(bytes, DeviceDataRecord::UsbRecordKind);
            if (!decoded) {
                // A record whose date does not decode keeps its place, one interval after the
                // record before it.
                DeviceDataRecord placeholder;
                placeholder.date = startTime;
                if (!RecordList.isEmpty()) {
                    const std::optional<QDateTime> &previous = RecordList.constLast().date;
                    placeholder.date =
                        previous ? std::optional(RecordingClock::of(*previous).addSeconds(*previous, interval))
                                 : std::nullopt;
                }
                RecordList.append(placeholder);
                continue;
            }
            if (!clock)
                clock = RecordingClock::of(*decoded->date);
            DeviceDataRecord &record = *decoded;
            bool fault = record.faultSymbolBit == 1 && !ignoreFaultBit;
            // A KQ logger writes the no-value marker where its probe failed; only the marker
            // itself, a reading of -100.4 is a real temperature.
            if (kqFaultMarker && record.Temperature && SampleMarkers::isNoValue(*record.Temperature))
                fault = true;
            if (fault) {
                record.isLowBattery = true;
                record.Temperature.reset();
                if (isFaultHumidity(record.Humidity))
                    record.Humidity.reset();
            }
            RecordList.append(record);
        }
        if (DeviceDelegate *progress = delegate())
            progress->readDataProgress(total, RecordList.size());
        if (!finished)
            break;
    }
    if (!finished)
        endReadEarly(ReadExtent::Cancelled,
                     localizedFormat(QStringLiteral("读取%1$@时在%2$@后被取消"), {nodeText(), recordsReadText(total)}));
    else if (readExtent == ReadExtent::Whole && RecordList.size() < total)
        endReadEarly(ReadExtent::Short, localizedFormat(QStringLiteral("%1$@在%2$@后不再返回记录"),
                                                        {nodeText(), recordsReadText(total)}));
    completeRead();
    return true;
}
