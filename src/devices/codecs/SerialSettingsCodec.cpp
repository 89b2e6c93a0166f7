// The serial loggers' settings reply (request 0x06), additional-settings reply (request 0x0C)
// and settings write frame (operation 0x05).

#include "devices/DeviceConfig.h"

#include "devices/codecs/DateBytes.h"
#include "devices/codecs/NumberBytes.h"
#include "devices/codecs/SettingsFieldRules.h"
#include "devices/codecs/TextBytes.h"

using namespace NumberBytes;

namespace {

// Serial switch codes.
constexpr qint64 switchOn = 19;
constexpr qint64 switchOff = 49;

constexpr quint8 writeMarker = 0x33;
constexpr quint8 writeOperation = 0x05;

// Serial numbers of these series are printed with the prefix "EF".
bool takesSerialPrefix(const QString &serial)
{
    // QString::at needs a valid index, so an empty serial must leave before the first character is
    // read.
    if (serial.isEmpty())
        return false;
    const QChar first = serial.at(0);
    return (first >= QLatin1Char('5') && first <= QLatin1Char('9')) || (first >= QLatin1Char('A') && first <= QLatin1Char('G'));
}

std::optional<double> signedTenths(QByteArrayView buf, qsizetype at)
{
    return fromTwoByteOfFloat(buf, at, false);
}

// The loggers keep Celsius; a Fahrenheit logger's limits are shown and edited in Fahrenheit.
std::optional<double> celsiusToFahrenheit(const std::optional<double> &celsius)
{
    if (!celsius)
        return std::nullopt;
    const float c = static_cast<float>(*celsius);
    // The result is narrowed to single precision and then shortened to its decimal, so 2 C shows
    // as 35.6 F.
    return singleToDecimal(static_cast<float>(static_cast<double>(c) * 1.8 + 32.0));
}

std::optional<double> fahrenheitToCelsius(const std::optional<double> &fahrenheit)
{
    if (!fahrenheit)
        return std::nullopt;
    const float shifted = static_cast<float>(*fahrenheit) - 32.0f;
    // No shortening here: 35.6 F comes out slightly below 2 C, and floatToTwoByte takes it as the
    // full step of 20 tenths.
    return static_cast<double>(static_cast<float>(static_cast<double>(shifted) / 1.8));
}

// One byte of the write frame: the value cut to 8 bits, 0 when absent.
void putByte(const std::optional<qint64> &value, QByteArray &buf, qsizetype at)
{
    // intToByte skips an absent value; passing 0 instead overwrites whatever the buffer held at
    // this place.
    intToByte(value.value_or(0), buf, at);
}

} // namespace

// Each field is read from a fixed offset, and one that lies beyond a short reply becomes absent
// without stopping the rest. The order matters in three places: firmware before the protocol
// version derived from it, serial before its prefix, and units and limits before the Fahrenheit
// conversion.
void DeviceConfig::fromComBuf(QByteArrayView buf, bool hasHumi)
{
    if (const auto firmware = signedByte(buf, 4))
        FirmwareVer = singleToDecimal(static_cast<float>(*firmware) / 10.0f);
    else
        FirmwareVer.reset();
    comProtolVer = comProtolVerFromFirmware(FirmwareVer);

    const auto hours = signedByte(buf, 5);
    const auto minutes = signedByte(buf, 6);
    const auto seconds = signedByte(buf, 7);
    // All three bytes are needed, since a partial sum would look like a valid interval; 1, 2 and 5
    // give 3725 seconds.
    if (hours && minutes && seconds)
        Interval = *hours * 3600 + *minutes * 60 + *seconds;
    else
        Interval.reset();
    StopMode = signedByte(buf, 27);
    DeviceStatus = signedByte(buf, 19);
    TravelNum = QString();
    TravelDesc = TextBytes::initWithBytes(buf, 38, 100);
    AllowPause = signedByte(buf, 27);
    Power = signedByte(buf, 28);

    Serial = TextBytes::initWithBytes(buf, 138, 10);
    // The prefix exists only in the parameter set: toComBuf does not send the serial number.
    if (Serial && takesSerialPrefix(*Serial))
        Serial = QStringLiteral("EF%1").arg(*Serial);

    StartDelay = signedByte(buf, 148);
    KeyTone = signedByte(buf, 149);
    Alarmtone = signedByte(buf, 150);
    TempUnits = signedByte(buf, 151);
    if (const auto calibration = signedByte(buf, 152))
        CalibrationTemp = singleToDecimal(static_cast<float>(*calibration) / 10.0f);
    else
        CalibrationTemp.reset();

    if (hasHumi) {
        HumiAlarmHigh = signedTenths(buf, 153);
        HumiAlarmLow = signedTenths(buf, 155);
    } else {
        HumiAlarmHigh = limitSentinel();
        HumiAlarmLow = limitSentinel();
    }
    CalibrationHumi = signedTenths(buf, 157);
    deviceTime = DateBytes::initWithComBytes(buf, 31);
    station = unsignedByte(buf, 1);
    // Keeps the station as read, so that toComBuf can send it in byte 1 while byte 11 carries a
    // station that may have been changed since.
    oldStation = station;
    TempAlarmType = 1;
    // This and StorageMode are defaults for loggers without additional settings;
    // fromComAdditionalBuf replaces them.
    IntervalShortened = switchOff;
    StorageMode = switchOff;
    TempAlarmHigh1 = signedTenths(buf, 8);
    TempAlarmLow1 = signedTenths(buf, 10);
    // toComBuf makes the reverse conversion under the same test, so TempUnits and the limits must
    // change together.
    if (TempUnits == SerialFahrenheit) {
        TempAlarmHigh1 = celsiusToFahrenheit(TempAlarmHigh1);
        TempAlarmLow1 = celsiusToFahrenheit(TempAlarmLow1);
    }
}

// Call this after fromComBuf, which resets StorageMode and IntervalShortened and would undo the
// values read here.
void DeviceConfig::fromComAdditionalBuf(QByteArrayView buf)
{
    StorageMode = signedByte(buf, 5);
    sensorType = signedByte(buf, 6);
    IntervalShortened = signedByte(buf, 7);
    TimeShow = signedByte(buf, 28);
    WarningInterval = signedByte(buf, 29);
    const auto extremum = signedByte(buf, 30);
    // Any other code, or a reply too short to hold the byte, leaves dailyExtremum as it was.
    if (extremum == switchOn || extremum == switchOff)
        dailyExtremum = extremum;
}

// The basic frame ends with the humidity calibration in bytes 22 and 23, hence 24. Additional
// settings fill bytes 24 to 28, and protocol 1 adds byte 29. These lengths must follow the offsets
// in toComBuf.
qsizetype DeviceConfig::comWriteLength(bool isSupportAddition) const
{
    if (!isSupportAddition)
        return 24;
    return comProtolVer == 1 ? 30 : 29;
}

// The buffer is not resized, and writes past its end are dropped, so it must already have the
// length from comWriteLength. Offsets differ from those of the reply: the interval starts at 4
// here and at 5 there.
void DeviceConfig::toComBuf(QByteArray &buf, bool isSupportAddition) const
{
    putByte(writeMarker, buf, 0);
    putByte(oldStation, buf, 1);
    putByte(writeOperation, buf, 2);
    putByte(0, buf, 3);
    // An interval of 3725 seconds is sent as 1, 2 and 5.
    if (Interval) {
        putByte(*Interval / 3600, buf, 4);
        putByte((*Interval % 3600) / 60, buf, 5);
        putByte(*Interval % 60, buf, 6);
    } else {
        putByte(0, buf, 4);
        putByte(0, buf, 5);
        putByte(0, buf, 6);
    }

    const bool fahrenheit = TempUnits == SerialFahrenheit;
    // An absent limit leaves its two bytes as the caller filled them, unlike the fields that go
    // through putByte and become 0.
    floatToTwoByte(fahrenheit ? fahrenheitToCelsius(TempAlarmHigh1) : TempAlarmHigh1, buf, 7, 10.0f, false);
    floatToTwoByte(fahrenheit ? fahrenheitToCelsius(TempAlarmLow1) : TempAlarmLow1, buf, 9, 10.0f, false);

    putByte(station, buf, 11);
    putByte(AllowPause, buf, 12);
    putByte(StartDelay, buf, 13);
    putByte(KeyTone, buf, 14);
    putByte(Alarmtone, buf, 15);
    putByte(TempUnits, buf, 16);
    // Tenths in one signed byte: -1.5 becomes -15 and is stored as 0xF1.
    putByte(CalibrationTemp ? std::optional<qint64>(truncateToInt32(static_cast<float>(*CalibrationTemp) * 10.0f))
                            : std::nullopt,
            buf, 17);
    floatToTwoByte(HumiAlarmHigh, buf, 18, 10.0f, false);
    floatToTwoByte(HumiAlarmLow, buf, 20, 10.0f, false);
    floatToTwoByte(CalibrationHumi, buf, 22, 10.0f, false);

    if (isSupportAddition) {
        putByte(StorageMode, buf, 24);
        putByte(sensorType, buf, 25);
        putByte(IntervalShortened, buf, 26);
        putByte(TimeShow, buf, 27);
        putByte(WarningInterval, buf, 28);
    }
    // Protocol 1 loggers take the daily-extremum switch; without additional settings the
    // byte lies beyond the frame and is not sent.
    if (comProtolVer == 1)
        putByte(dailyExtremum, buf, 29);
}
