/*
 * Decodes logger statistics from two binary sources. For the USB block, initWithBuf and
 * initWithBuf13 start from an empty object and call fromBuf, which picks the layout, settles the
 * record count, fixes the clock and then reads times, figures, records and zones at fixed offsets.
 * Later steps use members set by earlier ones, so the order matters. fromComBuf is separate: it
 * lays the figures of a serial reply over whatever the object already holds.
 */
#include "devices/statistics/DeviceStatistics.h"

#include "devices/DeviceConfig.h"
#include "devices/ModelDescriptor.h"
#include "devices/codecs/DateBytes.h"
#include "devices/codecs/NumberBytes.h"
#include "devices/statistics/TemperatureUnit.h"
#include "foundation/dates/RecordingClock.h"

#include <QByteArray>

#include <cmath>

// The 600-byte USB statistics block and the serial additional-settings reply.
namespace {

// The furthest read is the general HL zone's count at 352 + 13, so a block padded to this size
// covers the offsets below.
constexpr qsizetype kBlockSize = 600;

// Offsets of the USB statistics block.
constexpr qsizetype kStartTime = 1;
constexpr qsizetype kStartRecordTime = 8;
constexpr qsizetype kStopRecordTime = 18;
constexpr qsizetype kTagRecords = 32; // ten 8-byte slots
constexpr qsizetype kTempAlarmRecord = 112;
constexpr qsizetype kHumiAlarmRecord = 120;
constexpr qsizetype kElapsedTime = 128;
constexpr qsizetype kRecordCount = 132;
constexpr qsizetype kMaxTemp = 144;
constexpr qsizetype kMinTemp = 152;
constexpr qsizetype kAvgTemp = 160;
constexpr qsizetype kMeanKineticTemp = 162;
constexpr qsizetype kPreShadowData = 164;
constexpr qsizetype kMaxHumi = 176;
constexpr qsizetype kMinHumi = 184;
constexpr qsizetype kAvgHumi = 192;
constexpr qsizetype kLastRecord = 194;
constexpr qsizetype kTempNormal = 265;
constexpr qsizetype kHumiNormal = 345;

struct ZoneOffset
{
    AlarmZone zone;
    qsizetype general;
    qsizetype firmware13;
};
constexpr std::array<ZoneOffset, 7> kZoneOffsets = {{
    {AlarmZone::TH1, 240, 240},
    {AlarmZone::TH2, 224, 224},
    {AlarmZone::TH3, 208, 208},
    {AlarmZone::TL1, 272, 272},
    {AlarmZone::TL2, 288, 288},
    {AlarmZone::HH, 320, 304},
    {AlarmZone::HL, 352, 336},
}};

// A state byte with this value marks a zone whose remaining bytes are not to be read.
constexpr quint8 kZoneWithoutData = 255;

// Temperatures can be negative and use the signed form, decoded by NumberBytes. The other form is
// a plain unsigned count of tenths: raw 655 becomes 65.5.
std::optional<float> blockTenths(QByteArrayView block, qsizetype at, bool signMagnitude)
{
    if (signMagnitude) {
        const auto value = NumberBytes::fromTwoByteOfFloat(block, at, true);
        return value ? std::optional<float>(static_cast<float>(*value)) : std::nullopt;
    }
    const auto raw = NumberBytes::unsignedBE16(block, at);
    return raw ? std::optional<float>(static_cast<float>(*raw) / 10.0f) : std::nullopt;
}

// Passes on a bare pointer without a length, so the block must already hold the whole record at
// this offset; fromBuf pads it before the first call.
std::optional<DeviceDataRecord> recordAt(QByteArrayView block, qsizetype at, const RecordingClock &clock)
{
    return DeviceDataRecord::initWithByte(reinterpret_cast<const uchar *>(block.data()) + at, clock);
}

// The clock every time of the block is read on: the one of the recording's first reading,
// so that the block's times and the records agree.
RecordingClock blockClock(QByteArrayView block)
{
    // The first reading's time is preferred, then the start time. The current time decides only
    // when neither decodes.
    for (const qsizetype at : {kStartRecordTime, kStartTime}) {
        if (const std::optional<QDateTime> first = DateBytes::initWithBytes(block, at))
            return RecordingClock::of(*first);
    }
    return RecordingClock::of(QDateTime::currentDateTime());
}

qint64 secondsOrZero(const std::optional<qint64> &value)
{
    return value.value_or(0);
}

// Seconds within the limits when firmware 1.3 does not report them: the recording time
// minus the time beyond the two outer limits, never below zero.
qint64 normalSeconds(const DeviceStatistics &s, const std::optional<qint64> &above,
                     const std::optional<qint64> &below)
{
    // A 36000 s recording with 1200 s above and 300 s below gives 34500. Without a start or stop
    // time the recording counts as 0 s, and a stop before the start ends at 0 through the last
    // line.
    double recording = 0.0;
    if (s.StartRecordTime && s.StopRecordTime)
        recording = double(s.StartRecordTime->msecsTo(*s.StopRecordTime)) / 1000.0;
    const double normal = std::trunc(recording - double(secondsOrZero(above)) - double(secondsOrZero(below)));
    return normal > 0.0 ? static_cast<qint64>(normal) : 0;
}

} // namespace

DeviceStatistics DeviceStatistics::initWithBuf(QByteArrayView block, const DeviceConfig &deviceConfig,
                                               const ModelDescriptor *model)
{
    DeviceStatistics s;
    s.fromBuf(block, false, deviceConfig, model);
    return s;
}

DeviceStatistics DeviceStatistics::initWithBuf13(QByteArrayView block, const DeviceConfig &deviceConfig,
                                                 const ModelDescriptor *model)
{
    DeviceStatistics s;
    s.fromBuf(block, true, deviceConfig, model);
    return s;
}

bool DeviceStatistics::isFirmware13(const DeviceConfig &deviceConfig)
{
    // Version 1.3 is the nibbles 1 and 3; comparing a single-precision 1.3 with a decimal
    // 1.3 is not reliable, so compare the two digits.
    if (!deviceConfig.FirmwareVer)
        return false;
    return std::lround(*deviceConfig.FirmwareVer * 10.0) == 13;
}

void DeviceStatistics::fromBuf(QByteArrayView input, bool is13, const DeviceConfig &deviceConfig,
                               const ModelDescriptor *model)
{
    // The reader hands a zero-filled 600 bytes; a shorter buffer reads the same way.
    QByteArray padded;
    QByteArrayView block = input;
    if (block.size() < kBlockSize) {
        // The view needs storage that outlives this branch, which is why padded is declared
        // outside it.
        padded = input.toByteArray();
        padded.resize(kBlockSize, '\0');
        block = padded;
    }

    // The caller's flag is not enough: a model without this layout is read at the general offsets
    // even through initWithBuf13.
    const bool layout13 = is13 && modelHas(model, ModelLayout::Statistics13Layout);

    // The count comes from the block only in the general layout and for models that store it
    // there; otherwise the configuration supplies it.
    if (!layout13 && modelHas(model, ModelLayout::RecordCountInStatistics))
        RecordCount = NumberBytes::signedBE16(block, kRecordCount);
    else
        RecordCount = deviceConfig.actualNumber;
    if (!layout13)
        PreShadowData = NumberBytes::byteWithInt(block, kPreShadowData);

    // A count of 0, or a missing one, ends the general layout here, while the 1.3 layout reads on
    // and stops only at a negative count. On this exit the zones' counts become 0 and the members
    // not yet read stay as they were.
    const qint64 count = RecordCount.value_or(0);
    if (layout13 ? count < 0 : count < 1) {
        RecordCount = 0;
        for (AlarmZone which : kAlarmZones)
            zone(which).Count = 0;
        return;
    }

    const RecordingClock clock = blockClock(block);
    auto tagSlots = tagRecordSlots();
    // The ten slots run from 32 to 104 in steps of 8 and end where the temperature alarm record
    // begins, at 112.
    for (size_t i = 0; i < tagSlots.size(); ++i)
        *tagSlots[i] = recordAt(block, kTagRecords + qsizetype(i) * 8, clock);

    StartRecordTime = DateBytes::initWithBytes(block, kStartRecordTime, clock);
    // Read after StartRecordTime, which stands in when the block has no usable start time.
    StartTime = DateBytes::initWithBytes(block, kStartTime, clock);
    if (!StartTime)
        StartTime = StartRecordTime;
    StopRecordTime = DateBytes::initWithBytes(block, kStopRecordTime, clock);
    Record1 = tagRecord1;

    MeanKineticTemp = blockTenths(block, kMeanKineticTemp, true);
    ElapsedTime = NumberBytes::byteWithInt(block, kElapsedTime);
    MaxTemp = blockTenths(block, kMaxTemp, true);
    MinTemp = blockTenths(block, kMinTemp, true);
    AvgTemp = blockTenths(block, kAvgTemp, true);
    MaxHumi = blockTenths(block, kMaxHumi, false);
    MinHumi = blockTenths(block, kMinHumi, false);
    AvgHumi = blockTenths(block, kAvgHumi, false);
    lastRecord = recordAt(block, kLastRecord, clock);
    tempAlarmRecord = recordAt(block, kTempAlarmRecord, clock);
    humiAlarmRecord = recordAt(block, kHumiAlarmRecord, clock);

    for (const ZoneOffset &offset : kZoneOffsets) {
        const qsizetype base = layout13 ? offset.firmware13 : offset.general;
        // The members of z write through to this object, so the normal seconds below can use the
        // Times set here.
        auto z = zone(offset.zone);
        const quint8 state = static_cast<quint8>(block[base]);
        // State, Times and Count become 0, but StartTime is not touched.
        if (state == kZoneWithoutData) {
            z.State = 0;
            z.Times = 0;
            z.Count = 0;
            continue;
        }
        z.State = state;
        // Fields sit at fixed distances from the zone's base. For HH in the general layout, base
        // 320 puts the start time at 322, Times at 329 and Count at 333.
        z.StartTime = DateBytes::initWithBytes(block, base + 2, clock);
        z.Times = NumberBytes::byteWithInt(block, base + 9);
        z.Count = NumberBytes::unsignedBE16(block, base + 13);
    }

    // Must follow the zone loop and the recording times, because normalSeconds works from those
    // members.
    if (layout13) {
        TempNormal = normalSeconds(*this, TH1Times, TL1Times);
        HumiNormal = normalSeconds(*this, HHTimes, HLTimes);
    } else {
        TempNormal = NumberBytes::byteWithInt(block, kTempNormal);
        HumiNormal = NumberBytes::byteWithInt(block, kHumiNormal);
    }
}

// Words are signed tenths: raw -15 is -1.5, and raw 250 becomes 77.0 when Fahrenheit is asked for.
// Conversion applies to temperatures only, so the second channel's figures are converted only when
// that channel measures temperature.
void DeviceStatistics::fromComBuf(QByteArrayView reply, bool fahrenheit, bool secondChannelIsTemperature)
{
    constexpr qint64 kNoReading = 8888;
    const auto word = [&](qsizetype at) { return NumberBytes::signedBE16(reply, at); };
    const auto value = [&](qsizetype at, bool temperature) -> std::optional<float> {
        const auto raw = word(at);
        if (!raw)
            return std::nullopt;
        const float v = static_cast<float>(*raw) / 10.0f;
        // 8888 is the logger's "no value": it stays the 888.8 mark in either unit.
        if (!temperature || !fahrenheit || *raw == kNoReading)
            return v;
        return static_cast<float>(TemperatureUnit::fahrenheitFromCelsius(v));
    };
    // A reply too short for a field leaves that field as it was.
    const auto assign = [](std::optional<float> &target, const std::optional<float> &v) {
        if (v)
            target = v;
    };

    assign(MaxTemp, value(12, true));
    assign(MinTemp, value(14, true));
    assign(AvgTemp, value(16, true));
    // Unlike the other figures, a kinetic mean without a reading is not stored as 888.8; the
    // earlier value stays.
    if (word(18) != kNoReading)
        assign(MeanKineticTemp, value(18, true));
    assign(MaxHumi, value(20, secondChannelIsTemperature));
    assign(MinHumi, value(22, secondChannelIsTemperature));
    assign(AvgHumi, value(24, secondChannelIsTemperature));
    assign(MeanKineticHumi, value(26, secondChannelIsTemperature));
}
