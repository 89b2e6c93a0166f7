/*
 * Unpacks the loggers' binary samples into records. The initWithByte() overloads choose a layout
 * by kind, and the from-byte methods fill the flags first because the sign flags decide the sign
 * of the values. Only the 8-byte layout carries its own time, and a record of that layout without
 * a valid time is refused; the 4-byte layouts leave the date for the caller to set.
 */
#include "devices/records/DeviceDataRecord.h"

#include "devices/codecs/DateBytes.h"
#include "devices/records/SampleMarkers.h"
#include "foundation/dates/RecordingClock.h"

namespace {

qint8 bit(uchar byte, int position)
{
    return static_cast<qint8>((byte >> position) & 1);
}

float tenths(int magnitude, const std::optional<qint8> &negative)
{
    // Comparing the optional with 1 treats an absent sign as positive: 253 gives 25.3, or -25.3
    // with the flag set.
    const float value = static_cast<float>(magnitude) / 10.0f;
    return negative == 1 ? -value : value;
}

// The packed fields read like a logger date, so that a time that names no real date and
// time (month 13, day 0, hour 24, second 60) gives nothing.
std::optional<QDateTime> packedSampleTime(const uchar *b, const RecordingClock *clock)
{
    const int second = b[1] >> 2;
    const int year = 2000 + (b[2] & 0x7F);
    // The month straddles two bytes, its lowest bit on top of b[2] and the other three at the
    // bottom of b[3]. With b[2] = 0x98 and b[3] = 0x8A the date is year 2024, month 1 | (2 << 1) =
    // 5, day 17.
    const int month = (b[2] >> 7) | ((b[3] & 0x07) << 1);
    const int day = b[3] >> 3;
    const int hour = b[4] & 0x1F;
    const int minute = b[6] & 0x3F;
    const char fields[7] = {char(year - 2000), char(month), 0, char(day), char(hour), char(minute), char(second)};
    const QByteArrayView view(fields, 7);
    return clock ? DateBytes::initWithBytes(view, 0, *clock) : DateBytes::initWithBytes(view, 0);
}

} // namespace

std::optional<DeviceDataRecord> DeviceDataRecord::initWithByte(const uchar *bytes)
{
    return initWithByte(bytes, UsbRecordKind);
}

std::optional<DeviceDataRecord> DeviceDataRecord::initWithByte(const uchar *bytes, const RecordingClock &clock)
{
    DeviceDataRecord record;
    record.fromByte(bytes, clock);
    if (!record.date)
        return std::nullopt;
    return record;
}

std::optional<DeviceDataRecord> DeviceDataRecord::initWithByte(const uchar *bytes, int kind)
{
    DeviceDataRecord record;
    // The kind is stored as given, even an unknown one that the default branch decodes as a USB
    // record.
    record.deviceType = kind;
    switch (kind) {
    case CompactRecordKind:
        record.HDQ8AfromByte(bytes);
        return record;
    case ProRecordKind:
        record.HDQ6ProAfromByte(bytes);
        return record;
    default:
        record.fromByte(bytes);
        if (!record.date)
            return std::nullopt;
        return record;
    }
}

void DeviceDataRecord::fromByte(const uchar *b)
{
    fromEightByteValues(b);
    date = packedSampleTime(b, nullptr);
}

void DeviceDataRecord::fromByte(const uchar *b, const RecordingClock &clock)
{
    // The values are filled in even when the time turns out invalid; the caller has to check date.
    fromEightByteValues(b);
    date = packedSampleTime(b, &clock);
}

void DeviceDataRecord::fromEightByteValues(const uchar *b)
{
    SignBit = bit(b[0], 0);
    PauseBit = bit(b[0], 1);
    StopBit = bit(b[0], 2);
    SymbolBit = bit(b[0], 3);
    lightSymbolBit = bit(b[0], 4);
    shakeSymbolBit = bit(b[0], 5);
    HumiSymbolBit = bit(b[0], 6);
    faultSymbolBit = bit(b[0], 7);

    // The temperature has 11 bits and shares b[4] with the hour: 0xAD holds hour 13 and low bits
    // 5, and with b[5] = 0x1F gives 5 | 248 = 253, or 25.3 degrees. The humidity has 10 bits and
    // shares b[6] with the minute.
    const int temperature = (b[4] >> 5) | (b[5] << 3);
    const int humidity = (b[6] >> 6) | (b[7] << 2);
    Temperature = tenths(temperature, SymbolBit);
    Humidity = tenths(humidity, HumiSymbolBit);
}

void DeviceDataRecord::HDQ8AfromByte(const uchar *b)
{
    isHumError = false;
    isTempError = false;
    isExTempError = false;

    SymbolBit = bit(b[1], 4);
    StopBit = bit(b[1], 5);
    PauseBit = bit(b[1], 6);
    SignBit = bit(b[1], 7);
    lightSymbolBit = bit(b[3], 2);
    shakeSymbolBit = bit(b[3], 3);
    HumiSymbolBit = bit(b[3], 4);
    faultSymbolBit = bit(b[3], 5);

    // Low byte first, unlike the Pro layout: b[0] = 0x2C and b[1] = 0x11 give 0x12C = 300 with the
    // sign bit set, so -30.0.
    Temperature = tenths(b[0] | ((b[1] & 0x0F) << 8), SymbolBit);
    Humidity = tenths(b[2] | ((b[3] & 0x03) << 8), HumiSymbolBit);
}

void DeviceDataRecord::HDQ6ProAfromByte(const uchar *b)
{
    PauseBit = 0;
    lightSymbolBit = 0;
    isHumError = false;
    isTempError = false;
    isExTempError = false;

    SymbolBit = bit(b[0], 4);
    StopBit = bit(b[0], 5);
    faultSymbolBit = bit(b[0], 6);
    SignBit = bit(b[0], 7);
    HumiSymbolBit = bit(b[2], 4);
    // One bit serves both: the Pro loggers mark a pause with their vibration bit.
    shakeSymbolBit = bit(b[2], 5);
    PauseFlagBit = shakeSymbolBit;
    fault2SymbolBit = bit(b[2], 6);

    // High nibble first here. The sign is applied to the integer because the pause count below
    // reuses it.
    const int temperature = (((b[0] & 0x0F) << 8) | b[1]) * (SymbolBit == 1 ? -1 : 1);
    const int humidity = (((b[2] & 0x0F) << 8) | b[3]) * (HumiSymbolBit == 1 ? -1 : 1);
    Temperature = static_cast<float>(temperature) / 10.0f;
    Humidity = static_cast<float>(humidity) / 10.0f;

    if (SampleMarkers::isNoProbe(*Temperature) || SampleMarkers::isNoProbe(*Humidity))
        missingProbe = true;
    // On a pause marker the temperature field carries the number of intervals: a raw 12 means 12
    // intervals, while Temperature still reads 1.2.
    if (PauseFlagBit == 1)
        numberOfPauseBit = temperature;
}

void DeviceDataRecord::fromComByte(const uchar *b, const std::optional<QDateTime> &sampleDate)
{
    constexpr int kNoValue = 8888;
    date = sampleDate;
    // The cast to 16 bits restores the sign: bytes 0xFF 0x38 give -200, so -20.0.
    const int temperature = static_cast<qint16>((b[0] << 8) | b[1]);
    const int humidity = static_cast<qint16>((b[2] << 8) | b[3]);
    if (temperature != kNoValue)
        Temperature = static_cast<float>(temperature) / 10.0f;
    if (humidity != kNoValue)
        Humidity = static_cast<float>(humidity) / 10.0f;
}
