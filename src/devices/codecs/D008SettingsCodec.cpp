// The settings block of model code 0xD008, which arranges the same 450 bytes its own way.

#include "devices/DeviceConfig.h"

#include "devices/codecs/DateBytes.h"
#include "devices/codecs/NumberBytes.h"
#include "devices/codecs/SettingsFieldRules.h"
#include "devices/codecs/TextBytes.h"

using namespace NumberBytes;
using namespace SettingsFieldRules;

namespace {

constexpr qsizetype deviceNameAt = 306;
constexpr qsizetype deviceNameWidth = 35;
// Byte 35 holds the temperature probe code in its low nibble and the backlight time in its
// high nibble; the probe type is read from the probe's own bits only.
constexpr qsizetype probeByte = 35;
// Probe code 1 stands for probe type 2; without a code the type is bit 1 of byte 33.
constexpr qint64 probeTypeWithCode = 2;

std::optional<qint64> tenSecondsUnsigned(QByteArrayView buf, qsizetype at)
{
    const auto v = unsignedBE16(buf, at);
    return v ? std::optional<qint64>(*v * 10) : std::nullopt;
}

} // namespace

void DeviceConfig::hDQ8AUSBWithBuf(QByteArrayView buf, bool hasHumi)
{
    TravelNum = TextBytes::initWithBytes(buf, 16, 13);
    Serial = TextBytes::initWithBytes(buf, 2, 13);
    TravelDesc = TextBytes::initWithBytes(buf, 152, 101);
    deviceTime = DateBytes::initWithBytes(buf, 136);
    Interval = tenSecondsUnsigned(buf, 76);
    ConfigureTime = DateBytes::initWithBytes(buf, 40);
    StartTime = DateBytes::initWithBytes(buf, 48);
    StartDelay = tenSecondsUnsigned(buf, 64);
    deviceProperties = bits(buf, 30, 0, 1);
    DeviceStatus = bits(buf, 37, 0, 5);
    StartMode = bits(buf, 32, 0, 3);
    TempUnits = bits(buf, 33, 3, 1);
    if (const auto code = bits(buf, probeByte, 0, 4))
        TProbeType = *code != 0 ? *code + 1 : bits(buf, 33, 1, 1);
    HProbeType = bits(buf, 33, 2, 1);
    MultiBoot = bits(buf, 32, 6, 1);
    AllowPause = bits(buf, 32, 7, 1);
    TimeZone = bits(buf, 36, 0, 5);
    TimeZoneMin = unsignedByte(buf, 47);
    TemporaryPDF = bits(buf, 38, 3, 1);
    PDFLanguage = unsignedByte(buf, 29);
    StopModeActual = bits(buf, 38, 0, 3);
    StopMode = bits(buf, 32, 3, 3);
    if (const auto upper = bits(buf, 31, 4, 4))
        FirmwareVer = singleToDecimal(static_cast<float>(*bits(buf, 31, 0, 4)) / 10.0f + static_cast<float>(*upper));
    Power = bits(buf, 39, 0, 4);
    CalibrationTemp = fromTwoByteOfFloat(buf, 78, true);
    CalibrationHumi = fromTwoByteOfFloat(buf, 94, true);
    LoopWhenFull = bits(buf, 30, 7, 1);
    TempAlarmType = bits(buf, 33, 4, 2);
    HumiAlarmType = bits(buf, 33, 6, 2);

    const double s = limitSentinel();
    TempAlarmHigh3 = fromTwoByteOfFloat(buf, 80, true);
    applyLimitRule(TempAlarmHigh3, s);
    TempAlarmHigh2 = fromTwoByteOfFloat(buf, 82, true);
    applyLimitRule(TempAlarmHigh2, s);
    TempAlarmHigh1 = fromTwoByteOfFloat(buf, 84, true);
    applyLimitRule(TempAlarmHigh1, s);
    TempAlarmLow1 = fromTwoByteOfFloat(buf, 86, true);
    applyLimitRule(TempAlarmLow1, s);
    TempAlarmLow2 = fromTwoByteOfFloat(buf, 88, true);
    applyLimitRule(TempAlarmLow2, s);
    TempAlarmHighDelay3 = fromTwoByteOfInt(buf, 96, 10.0f);
    TempAlarmHighDelay2 = fromTwoByteOfInt(buf, 98, 10.0f);
    TempAlarmHighDelay1 = fromTwoByteOfInt(buf, 100, 10.0f);
    TempAlarmLowDelay1 = fromTwoByteOfInt(buf, 102, 10.0f);
    TempAlarmLowDelay2 = fromTwoByteOfInt(buf, 104, 10.0f);
    if (hasHumi) {
        HumiAlarmHigh = fromTwoByteOfFloat(buf, 112, false);
        applyLimitRule(HumiAlarmHigh, s);
        HumiAlarmLow = fromTwoByteOfFloat(buf, 114, false);
        applyLimitRule(HumiAlarmLow, s);
        HumiAlarmHighDelay = fromTwoByteOfInt(buf, 120, 10.0f);
        HumiAlarmLowDelay = fromTwoByteOfInt(buf, 122, 10.0f);
        HHType = bits(buf, 34, 6, 1);
        HLType = bits(buf, 34, 7, 1);
    } else {
        clearHumidity(*this);
    }
    TH3Type = bits(buf, 34, 0, 1);
    TH2Type = bits(buf, 34, 1, 1);
    TH1Type = bits(buf, 34, 2, 1);
    TL1Type = bits(buf, 34, 3, 1);
    TL2Type = bits(buf, 34, 4, 1);
    TL3Type = bits(buf, 34, 5, 1);
    isPasswordEnable = bits(buf, 33, 0, 1);
    Password = TextBytes::initWithBytes(buf, 128, 6);
    Capaticy = byteWithInt(buf, 66);
    actualNumber = byteWithInt(buf, 70);
    KeyTone = unsignedByte(buf, 117);
    Alarmtone = unsignedByte(buf, 124);
    WarningInterval = unsignedByte(buf, 125);
    IntervalShortened = unsignedByte(buf, 116);
    deviceName = trimBlanks(TextBytes::initWithBytes(buf, deviceNameAt, deviceNameWidth));
    sensor = bits(buf, 33, 1, 1);
    TimeShow = bits(buf, 38, 4, 4);
    backLightTimeShow = bits(buf, probeByte, 4, 4);
    // A 32-bit count split in two: upper half at 90-91, lower half at 74-75.
    numberAfterStop = ToIntWithlowBuf(buf, 74, 90);
    qCDebug(lcSettingsCodec) << "0xD008 settings read" << deviceName.value_or(QString());
}

void DeviceConfig::hdq8AUSBTobuf(QByteArray &buf)
{
    intToTwoByte(mode, buf, 0, 1.0f);
    TextBytes::writeText(TravelDesc, buf, 152, 101);
    TextBytes::writeText(TravelNum, buf, 16, 13);
    TextBytes::writeText(Serial, buf, 2, 13);
    intToTwoByte(Interval, buf, 76, 0.1f);
    DateBytes::toBytes(StartTime, buf, 48);
    intToTwoByte(StartDelay, buf, 64, 0.1f);
    floatToTwoByte(CalibrationHumi, buf, 94, 10.0f, true);
    floatToTwoByte(CalibrationTemp, buf, 78, 10.0f, true);
    intToThreeBit(StartMode, buf, 32, 0);
    intToOneBit(TempUnits, buf, 33, 3);
    intToOneBit(AllowPause, buf, 32, 7);
    intToByte(PDFLanguage, buf, 29);
    intToThreeBit(StopMode, buf, 32, 3);
    intToFiveBit(TimeZone, buf, 36, 0);
    intToByte(TimeZoneMin, buf, 47);
    intToOneBit(MultiBoot, buf, 32, 6);
    intToOneBit(LoopWhenFull, buf, 30, 7);
    intToOneBit(TemporaryPDF, buf, 38, 3);
    intToTwoBit(TempAlarmType, buf, 33, 4);
    intToTwoBit(HumiAlarmType, buf, 33, 6);

    const double s = limitSentinel();
    applyLowLimitRule(TempAlarmLow1, s);
    applyLowLimitRule(TempAlarmLow2, s);
    applyLowLimitRule(HumiAlarmLow, s);
    floatToTwoByte(TempAlarmHigh3, buf, 80, 10.0f, true);
    floatToTwoByte(TempAlarmHigh2, buf, 82, 10.0f, true);
    floatToTwoByte(TempAlarmHigh1, buf, 84, 10.0f, true);
    floatToTwoByte(TempAlarmLow1, buf, 86, 10.0f, true);
    floatToTwoByte(TempAlarmLow2, buf, 88, 10.0f, true);
    intToTwoByte(TempAlarmHighDelay3, buf, 96, 0.1f);
    intToTwoByte(TempAlarmHighDelay2, buf, 98, 0.1f);
    intToTwoByte(TempAlarmHighDelay1, buf, 100, 0.1f);
    intToTwoByte(TempAlarmLowDelay1, buf, 102, 0.1f);
    intToTwoByte(TempAlarmLowDelay2, buf, 104, 0.1f);
    floatToTwoByte(HumiAlarmHigh, buf, 112, 10.0f, true);
    floatToTwoByte(HumiAlarmLow, buf, 114, 10.0f, true);
    intToTwoByte(HumiAlarmHighDelay, buf, 120, 0.1f);
    intToTwoByte(HumiAlarmLowDelay, buf, 122, 0.1f);
    intToOneBit(TH3Type, buf, 34, 0);
    intToOneBit(TH2Type, buf, 34, 1);
    intToOneBit(TH1Type, buf, 34, 2);
    intToOneBit(TL1Type, buf, 34, 3);
    intToOneBit(TL2Type, buf, 34, 4);
    intToOneBit(HHType, buf, 34, 6);
    intToOneBit(HLType, buf, 34, 7);
    intToOneBit(isCSVEnable, buf, 37, 4);
    intToOneBit(isPasswordEnable, buf, 33, 0);
    TextBytes::writeText(Password, buf, 128, 6);
    // These loggers keep their own clock as the configuration time.
    DateBytes::toBytes(deviceTime, buf, 40);
    intToFourBit(TimeShow, buf, 38, 4);

    if (TProbeType == probeTypeWithCode) {
        intToFiveBit(qint64(1), buf, probeByte, 0);
        intToOneBit(qint64(1), buf, 33, 1);
    } else {
        intToFiveBit(qint64(0), buf, probeByte, 0);
        intToOneBit(TProbeType, buf, 33, 1);
    }
    intToOneBit(HProbeType, buf, 33, 2);
    intToFourByte(Capaticy, buf, 66, 1.0f);
    intToByte(KeyTone, buf, 117);
    intToByte(Alarmtone, buf, 124);
    intToByte(WarningInterval, buf, 125);
    intToByte(IntervalShortened, buf, 116);
    TextBytes::writeText(deviceName, buf, deviceNameAt, deviceNameWidth);
    intToFourByte(actualNumber, buf, 70, 1.0f);
    // Written where the reader takes it from: upper half at 90-91, lower half at 74-75.
    intToFourLowByte(numberAfterStop, buf, 90, 1.0f);
    intToFourHighByte(numberAfterStop, buf, 72, 1.0f);
    intToOneBit(sensor, buf, 33, 1);
    intToOneBit(backLightTimeShow, buf, probeByte, 4);
}
