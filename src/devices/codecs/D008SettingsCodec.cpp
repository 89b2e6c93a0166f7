// The settings block of model code 0xD008, which arranges the same 450 bytes its own way.

#include "devices/DeviceConfig.h"

#include "devices/codecs/DateBytes.h"
#include "devices/codecs/NumberBytes.h"
#include "devices/codecs/SettingsFieldRules.h"
#include "devices/codecs/TextBytes.h"
#include "devices/codecs/UsbSettingsBlock.h"

using namespace NumberBytes;
using namespace SettingsFieldRules;

namespace {

constexpr qsizetype d008NameAt = 306;
constexpr qsizetype d008NameWidth = 35;
// Byte 35 holds the temperature probe code in its low nibble and the backlight time in its
// high nibble; the probe type is read from the probe's own bits only.
constexpr qsizetype probeByte = 35;
// Probe code 1 stands for probe type 2; without a code the type is bit 1 of byte 33.
constexpr qint64 probeTypeWithCode = 2;

} // namespace

void DeviceConfig::hDQ8AUSBWithBuf(QByteArrayView buf, bool hasHumi)
{
    UsbSettingsBlock::readIdentityAndTimes(*this, buf);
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

    UsbSettingsBlock::readAlarmSettings(*this, buf, hasHumi);
    Capaticy = byteWithInt(buf, 66);
    actualNumber = byteWithInt(buf, 70);
    UsbSettingsBlock::readTones(*this, buf);
    deviceName = trimBlanks(TextBytes::initWithBytes(buf, d008NameAt, d008NameWidth));
    sensor = bits(buf, 33, 1, 1);
    TimeShow = bits(buf, 38, 4, 4);
    backLightTimeShow = bits(buf, probeByte, 4, 4);
    // A 32-bit count split in two: upper half at 90-91, lower half at 74-75.
    numberAfterStop = ToIntWithlowBuf(buf, 74, 90);
    qCDebug(lcSettingsCodec) << "0xD008 settings read" << deviceName.value_or(QString());
}

void DeviceConfig::hdq8AUSBTobuf(QByteArray &buf) const
{
    UsbSettingsBlock::writeIdentity(*this, buf);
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

    UsbSettingsBlock::writeAlarmSettings(*this, buf);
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
    UsbSettingsBlock::writeTones(*this, buf);
    TextBytes::writeText(deviceName, buf, d008NameAt, d008NameWidth);
    intToFourByte(actualNumber, buf, 70, 1.0f);
    // Written where the reader takes it from: upper half at 90-91, lower half at 74-75.
    intToFourLowByte(numberAfterStop, buf, 90, 1.0f);
    intToFourHighByte(numberAfterStop, buf, 72, 1.0f);
    intToOneBit(sensor, buf, 33, 1);
    intToOneBit(backLightTimeShow, buf, probeByte, 4);
}
