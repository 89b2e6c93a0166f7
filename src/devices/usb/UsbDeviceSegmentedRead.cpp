#include "devices/usb/UsbDevice.h"

#include "devices/DeviceConfig.h"
#include "devices/ModelGroups.h"
#include "devices/statistics/DeviceStatistics.h"
#include "devices/usb/UsbPacket.h"
#include "foundation/AuditCodes.h"
#include "foundation/Constants.h"
#include "foundation/dates/DateArithmetic.h"
#include "foundation/dates/DateDisplay.h"
#include "foundation/dates/RecordingClock.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace {

constexpr int RecordsPerFrame = 12;
constexpr int CompactRecordSize = 4;
constexpr qint64 SegmentSize = 12000;
// With interval shortening on, records above the first high limit come every minute.
constexpr qint64 ShortenedInterval = 60;
// Shadow records kept before the start are taken hourly.
constexpr qint64 PreStartInterval = 3600;

QDateTime atSeconds(qint64 secondsSinceEpoch, const RecordingClock &clock)
{
    return clock.read(QDateTime::fromSecsSinceEpoch(secondsSinceEpoch, Qt::UTC));
}

QString spanLabel(qint64 from, qint64 to, const RecordingClock &clock)
{
    return QStringLiteral("%1 - %2").arg(format(atSeconds(from, clock)), format(atSeconds(to, clock)));
}

qint64 wholeDegrees(const std::optional<float> &value)
{
    return value ? qint64(std::trunc(*value)) : 0;
}

} // namespace

qint64 UsbDevice::getGroupSizeWithTotalRecords(qint64 total, qint64 groupSize, qint64 groupIndex)
{
    if (groupSize <= 0)
        return 0;
    return groupIndex < total / groupSize ? groupSize : total % groupSize;
}

bool UsbDevice::readSpecialData(int kind, bool segmentedRead)
{
    beginRead();
    if (kind != DeviceDataRecord::CompactRecordKind && kind != DeviceDataRecord::ProRecordKind) {
        // Any other decoder reads 8 bytes per record, beyond the 4-byte records of a frame.
        fail(localizedString(QStringLiteral("读取4字节记录")), localizedFormat(QStringLiteral("4字节记录格式%@未知"), {kind}));
        endReadEarly(ReadExtent::Failed, lastError());
        return false;
    }
    RecordList.clear();
    const qint64 deviceStatus = config->DeviceStatus.value_or(0);
    qint64 total = statistics->RecordCount.value_or(0);
    const bool expandPauses = ModelGroups::isZI4Dad(*this);

    bool withPreShadow = false;
    if (isReadShadowData && kind == DeviceDataRecord::ProRecordKind) {
        if (deviceStatus >= 1 && deviceStatus <= 6) {
            total += statistics->PreShadowData.value_or(0);
            withPreShadow = true;
        }
        if (deviceStatus == 9)
            total += config->numberAfterStop.value_or(0);
    }
    qint64 frames = (total + RecordsPerFrame - 1) / RecordsPerFrame;
    qint64 interval = config->Interval.value_or(0);
    qint64 startSeconds = statistics->StartRecordTime ? statistics->StartRecordTime->toSecsSinceEpoch() : 0;
    qint64 startAddress = 0;

    std::optional<QDateTime> baseDate = statistics->StartRecordTime ? statistics->StartRecordTime : statistics->StartTime;
    if (kind == DeviceDataRecord::ProRecordKind && deviceStatus < 7 && isReadShadowData) {
        baseDate = config->ConfigureTime;
        interval = PreStartInterval;
    }
    // The records' times, and the segments' spans, run on the recording's one clock: the
    // logger counts its intervals on a clock that did not change with summer time.
    const RecordingClock clock = RecordingClock::of(
        statistics->StartRecordTime ? *statistics->StartRecordTime : baseDate.value_or(QDateTime::currentDateTime()));
    baseDate = clock.read(baseDate);

    // A looped memory holds the newest records only: the recording starts later by what was
    // overwritten.
    const qint64 capacity = deviceCapaticy();
    if (config->StorageModeUSB == 1 && total > capacity) {
        if (baseDate)
            baseDate = dateByAdd(*baseDate, (total - capacity) * interval, DateUnitSecond);
        total = capacity;
    }

    if (segmentedRead && total >= SegmentSize) {
        const qint64 fullSegments = total / SegmentSize;
        const qint64 rest = total % SegmentSize;
        // Segments that start beyond the address field could not be read: they are not offered.
        const qint64 addressable = UsbPacket::LastAddressableRecord / SegmentSize + 1;
        QStringList labels;
        for (qint64 k = 0; k < std::min(fullSegments, addressable); ++k)
            labels.append(spanLabel(startSeconds + k * SegmentSize * interval,
                                    startSeconds + (k * SegmentSize + SegmentSize - 1) * interval, clock));
        if (rest != 0 && fullSegments < addressable)
            labels.append(
                spanLabel(startSeconds + (total - rest) * interval, startSeconds + (total - 1) * interval, clock));
        const QString whole = spanLabel(startSeconds, startSeconds + (total - 1) * interval, clock);
        labels.prepend(QStringLiteral("%1(%2)").arg(localizedString(QStringLiteral("全部数据")), whole));

        const SegmentChooser chooser = m_segmentChooser ? m_segmentChooser : SegmentChoosing::defaultChooser();
        const SegmentChoice choice = SegmentChoosing::ask(
            chooser, {localizedString(QStringLiteral("可选取分段下载")), labels}, cancelReadData);
        switch (choice.kind) {
        case SegmentChoice::Kind::Dismissed:
            endReadEarly(ReadExtent::Cancelled,
                         localizedFormat(QStringLiteral("%@的分段列表已被关闭：未读取任何记录"), {nodeText()}));
            return false;
        case SegmentChoice::Kind::Unavailable:
            qWarning() << "no segment list could be shown; reading all data";
            break;
        case SegmentChoice::Kind::Chosen:
            if (choice.index >= 1 && choice.index < labels.size()) {
                const qint64 segment = choice.index;
                total = getGroupSizeWithTotalRecords(total, SegmentSize, segment - 1);
                frames = (total + RecordsPerFrame - 1) / RecordsPerFrame;
                startAddress = (segment - 1) * SegmentSize;
                startSeconds += (segment - 1) * SegmentSize * interval;
            }
            break;
        }
    }
    if (frames <= 0 || total <= 0)
        return true;
    // The total (of the segment chosen) is known before the first frame is asked for: the
    // progress window shows it while that frame is awaited.
    if (DeviceDelegate *progress = delegate())
        progress->readDataProgress(total, 0);

    RecordList.clear();
    // Room for the whole recording at once: growing a list of tens of thousands of records
    // step by step copies it again and again. Bounded by what the logger can hold, whatever
    // count it reports.
    RecordList.reserve(qsizetype(std::clamp<qint64>(total, 0, std::max<qint64>(capacity, 0))));
    // 4-byte records carry no time: they get theirs from their place in the recording. The
    // records kept by a read that ends early are dated like those of a whole one, however
    // it ends; undated they could not be shown, stored or reported.
    const auto dateRecords = [&] { assignDates(kind, baseDate.value_or(QDateTime()), startSeconds, interval); };
    // Logger records taken so far. Expanded pauses add entries to RecordList that the logger
    // never counted, so the list's length would cut off the recording's last records.
    qint64 taken = 0;
    const auto endCancelled = [&] {
        dateRecords();
        endReadEarly(ReadExtent::Cancelled, localizedFormat(QStringLiteral("读取%1$@时在%2$@后被取消"),
                                                            {nodeText(), recordsReadText(taken, total)}));
        completeSegmentedRead(kind, QStringLiteral("%1 Cancel Read Data").arg(deviceName().value_or(QString())));
        return true;
    };
    for (qint64 frame = 0; frame < frames; ++frame) {
        if (cancelReadData)
            return endCancelled();
        // Nothing more to add: a looped memory may count more frames than it holds records.
        if (taken >= total)
            break;
        const qint64 address = startAddress + frame * RecordsPerFrame;
        if (address > UsbPacket::LastAddressableRecord) {
            // Beyond the address field the logger would answer early records again.
            endReadEarly(ReadExtent::AddressRangeEnd,
                         localizedFormat(QStringLiteral("%1$@中超过第%2$@条的记录无法寻址：已读取%3$@"),
                                         {nodeText(), qint64(UsbPacket::LastAddressableRecord),
                                          recordsReadText(taken, total)}));
            break;
        }
        std::uint8_t request[UsbPacket::ReportSize];
        UsbPacket::initializeHDQ8AReadDataPacket(
            request, UsbPacket::Command::ReadRecords,
            withPreShadow ? UsbPacket::SubCommand::WithPreShadowRecords : UsbPacket::SubCommand::None,
            std::uint32_t(address), RecordsPerFrame);
        std::uint8_t reply[UsbPacket::ReportSize];
        const int count = exchange(withPreShadow ? UsbPacket::RequestKind::PreShadowRecords
                                                 : UsbPacket::RequestKind::CompactRecords,
                                   QByteArrayView(request, sizeof request), RecordsPerFrame, reply,
                                   localizedFormat(QStringLiteral("从地址%@读取记录"), {address}), {}, &cancelReadData);
        // The user stopped the read while a silent logger was awaited: a cancel, not a failure.
        if (count < 0 && exchangeCancelled())
            return endCancelled();
        if (count < 0) {
            dateRecords();
            endReadEarly(ReadExtent::Failed,
                         localizedFormat(QStringLiteral("%@；已读取%@"), {lastError(), recordsReadText(taken, total)}));
            return false;
        }
        // The logger has no more records, whatever its statistics said.
        if (count == 0)
            break;
        const qint64 n = std::min<qint64>(count, total - taken);
        taken += n;
        for (qint64 r = 0; r < n; ++r) {
            const std::uint8_t *bytes = reply + UsbPacket::HeaderSize + r * CompactRecordSize;
            DeviceDataRecord record = *DeviceDataRecord::initWithByte(bytes, kind);
            if (expandPauses && record.PauseFlagBit == 1) {
                // A pause marker stands for as many intervals without values.
                record.Temperature.reset();
                record.Humidity.reset();
                const int paused = record.numberOfPauseBit.value_or(0);
                RecordList.append(record);
                for (int p = 0; p < paused; ++p) {
                    DeviceDataRecord placeholder = *DeviceDataRecord::initWithByte(bytes, kind);
                    placeholder.numberOfPauseBit.reset();
                    placeholder.PauseFlagBit = 1;
                    placeholder.Temperature.reset();
                    placeholder.Humidity.reset();
                    RecordList.append(placeholder);
                }
                continue;
            }
            RecordList.append(record);
        }
        // The logger's records out of its count: the placeholders of a pause are none of them.
        if (DeviceDelegate *progress = delegate())
            progress->readDataProgress(total, taken);
    }
    if (readExtent == ReadExtent::Whole && taken < total)
        endReadEarly(ReadExtent::Short, localizedFormat(QStringLiteral("%1$@在%2$@后不再返回记录"),
                                                        {nodeText(), recordsReadText(taken, total)}));
    dateRecords();

    if (kind == DeviceDataRecord::ProRecordKind && !RecordList.isEmpty()) {
        // The logger's own alarm figures do not cover the records just read.
        DeviceDataRecordList afterFirst = RecordList.mid(1);
        statistics->fromData(afterFirst, true, float(config->TempAlarmHigh1.value_or(0)),
                             float(config->TempAlarmLow1.value_or(0)), float(config->HumiAlarmHigh.value_or(0)),
                             float(config->HumiAlarmLow.value_or(0)));
    }
    completeSegmentedRead(kind, QStringLiteral("%1 Read Data").arg(deviceName().value_or(QString())));
    return true;
}

void UsbDevice::completeSegmentedRead(int kind, const QString &auditDetail)
{
    // The Pro models complete through the common read completion of readData.
    if (kind == DeviceDataRecord::ProRecordKind)
        return;
    cancelReadData = false;
    if (!Constants::addLog(AuditOperation::DownloadData, AuditCategory::Data, auditDetail))
        qWarning() << "the audit entry of a finished read could not be written";
    finish_read_data();
}

void UsbDevice::assignDates(int kind, const QDateTime &baseDate, qint64 startSeconds, qint64 interval)
{
    const RecordingClock clock =
        RecordingClock::of(baseDate.isValid() ? baseDate : QDateTime::fromSecsSinceEpoch(startSeconds));
    if (kind == DeviceDataRecord::CompactRecordKind) {
        for (qsizetype m = 0; m < RecordList.size(); ++m)
            RecordList[m].date = atSeconds(startSeconds + m * interval, clock);
        return;
    }
    const qint64 highLimit = qint64(std::trunc(config->TempAlarmHigh1.value_or(0)));
    const bool shorteningOn = config->IntervalShortened == 1;
    const auto beyondHighLimit = [&](const DeviceDataRecord &record) {
        return shorteningOn && wholeDegrees(record.Temperature) >= highLimit && interval > ShortenedInterval;
    };
    bool shortened = false;
    for (qsizetype m = 0; m < RecordList.size(); ++m) {
        DeviceDataRecord &record = RecordList[m];
        if (record.faultSymbolBit == 1)
            record.Temperature.reset();
        if (record.fault2SymbolBit == 1)
            record.Humidity.reset();
        if (m == 0) {
            record.date = baseDate.isValid() ? std::optional(baseDate) : std::nullopt;
            shortened = beyondHighLimit(record);
            continue;
        }
        const std::optional<QDateTime> &previous = RecordList[m - 1].date;
        if (record.faultSymbolBit == 1 || record.isTempError || !shorteningOn) {
            record.date = previous ? std::optional(clock.addSeconds(*previous, interval)) : std::nullopt;
            shortened = false;
            continue;
        }
        const qint64 step = shortened ? ShortenedInterval : interval;
        record.date = previous ? std::optional(clock.addSeconds(*previous, step)) : std::nullopt;
        // Once shortened, the interval stays short until a faulted record, even when the
        // temperature falls below the limit again.
        if (beyondHighLimit(record))
            shortened = true;
    }
}
