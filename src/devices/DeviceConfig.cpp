/*
 * Decodes the packed or version-dependent settings of a logger into limits, protocol generations,
 * offsets, durations and display texts, and copies a parameter set field by field. The decoders
 * keep no state. An absent code gives an absent duration or an empty text, while absent firmware
 * counts as serial generation 0. Seconds and text of the start delay are decoded separately from
 * the same byte, so a change to one must be made in the other.
 */
#include "devices/DeviceConfig.h"

#include <cstdlib>

double DeviceConfig::limitSentinel(quint32 protolVer)
{
    return (protolVer >= 1 && protolVer <= 3) ? 400.0 : 300.0;
}

bool DeviceConfig::isLimitInUse(const Decimal &limit) const
{
    if (!limit)
        return false;
    // S follows this object's protolVer, which must therefore be set before limits are judged:
    // 350.0 is in use at generation 2 (S = 400) but unused at generation 0 (S = 300). Both
    // comparisons are strict, so S and -S themselves count as unused.
    const double s = limitSentinel();
    return *limit < s && *limit > -s;
}

quint32 DeviceConfig::protolVerFromNumber(qint64 protolVerNum)
{
    if (protolVerNum <= 35)
        return 0;
    if (protolVerNum <= 52)
        return 2;
    return 3;
}

quint32 DeviceConfig::comProtolVerFromFirmware(const Decimal &firmwareVer)
{
    if (!firmwareVer)
        return 0;
    // The logger's firmware byte / 10 is a single-precision value; 2.7f lies just above 2.7.
    return double(float(*firmwareVer)) >= 2.7 ? 1 : 0;
}

std::optional<qint64> DeviceConfig::timeZoneOffsetSeconds(const Integer &timeZone, const Integer &timeZoneMin)
{
    if (!timeZone)
        return std::nullopt;
    const qint64 minutes = timeZoneMin.value_or(0);
    if (*timeZone <= 12)
        return *timeZone * 3600 + minutes * 60;
    // Codes from 13 up are hours counted from a day earlier, hence the 86400 taken off, and the
    // minutes lead further west. Code 19 with 30 minutes: 68400 - 1800 - 86400 = -19800 s, which
    // is UTC-05:30.
    return *timeZone * 3600 - minutes * 60 - 86400;
}

QString DeviceConfig::timeZoneText(const Integer &timeZone, const Integer &timeZoneMin)
{
    const auto offset = timeZoneOffsetSeconds(timeZone, timeZoneMin);
    if (!offset)
        return {};
    // The sign is written apart because division and remainder of a negative offset would both be
    // negative. For -19800 the magnitude gives 19800 / 3600 = 5 and 1800 / 60 = 30, shown as "UTC
    // -05:30".
    const qint64 magnitude = std::llabs(*offset);
    return QStringLiteral("UTC %1%2:%3")
        .arg(*offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(magnitude / 3600, 2, 10, QLatin1Char('0'))
        .arg((magnitude % 3600) / 60, 2, 10, QLatin1Char('0'));
}

std::optional<qint64> DeviceConfig::serialStartDelaySeconds(const Integer &code)
{
    if (!code)
        return std::nullopt;
    // Only the low byte carries the code. The high nibble is a plain binary number, so 0xA0 is 10
    // hours; 0x25 gives 2 * 3600 + 1800 = 9000 s.
    const qint64 byte = *code & 0xFF;
    return (byte >> 4) * 3600 + ((byte & 0x0F) ? 1800 : 0);
}

QString DeviceConfig::serialStartDelayText(const Integer &code)
{
    if (!code)
        return {};
    const qint64 byte = *code & 0xFF;
    return QStringLiteral("%1.%2 H").arg(byte >> 4).arg((byte & 0x0F) ? 5 : 0);
}

std::optional<qint64> DeviceConfig::timeShowSeconds(const Integer &code)
{
    // Negative codes and those above 15 are refused as well, so the longest duration returned is
    // 14 * 15 = 210 s.
    if (!code || *code < 1 || *code >= TimeShowAlwaysOn)
        return std::nullopt;
    return *code * 15;
}

DeviceConfig DeviceConfig::copy() const
{
    // Starts from an empty set, so a member not assigned below stays absent, 0 or false in the
    // copy. A new member has to be added by hand if it should travel along. comProtolVer is among
    // those left at 0, though FirmwareVer, from which it can be derived, is copied.
    DeviceConfig c;
    c.deviceName = deviceName;
    c.Serial = Serial;
    c.TravelNum = TravelNum;
    c.TravelDesc = TravelDesc;
    c.Interval = Interval;
    c.StartDelay = StartDelay;
    c.StartTime = StartTime;
    c.TemperatureAlarmValue1 = TemperatureAlarmValue1;
    c.ConfigureTime = ConfigureTime;
    c.DeviceStatus = DeviceStatus;
    c.StartMode = StartMode;
    c.TempUnits = TempUnits;
    c.MultiBoot = MultiBoot;
    c.AllowPause = AllowPause;
    c.TimeZone = TimeZone;
    c.TimeZoneMin = TimeZoneMin;
    c.TemporaryPDF = TemporaryPDF;
    c.PDFLanguage = PDFLanguage;
    c.Capaticy = Capaticy;
    c.StopModeActual = StopModeActual;
    c.StopMode = StopMode;
    c.FirmwareVer = FirmwareVer;
    c.CalibrationTemp = CalibrationTemp;
    c.CalibrationHumi = CalibrationHumi;
    c.isPasswordEnable = isPasswordEnable;
    c.Password = Password;
    c.isCSVEnable = isCSVEnable;
    c.LoopWhenFull = LoopWhenFull;
    c.Power = Power;
    c.TempAlarmType = TempAlarmType;
    c.TempAlarmHigh3 = TempAlarmHigh3;
    c.TempAlarmHigh2 = TempAlarmHigh2;
    c.TempAlarmHigh1 = TempAlarmHigh1;
    c.TempAlarmLow2 = TempAlarmLow2;
    c.TempAlarmLow1 = TempAlarmLow1;
    c.TempAlarmHighDelay3 = TempAlarmHighDelay3;
    c.TempAlarmHighDelay2 = TempAlarmHighDelay2;
    c.TempAlarmHighDelay1 = TempAlarmHighDelay1;
    c.TempAlarmLowDelay2 = TempAlarmLowDelay2;
    c.TempAlarmLowDelay1 = TempAlarmLowDelay1;
    c.TH3Type = TH3Type;
    c.TH2Type = TH2Type;
    c.TH1Type = TH1Type;
    c.TL3Type = TL3Type;
    c.TL2Type = TL2Type;
    c.TL1Type = TL1Type;
    c.HumiAlarmType = HumiAlarmType;
    c.HumiAlarmHigh = HumiAlarmHigh;
    c.HumiAlarmLow = HumiAlarmLow;
    c.HumiAlarmHighDelay = HumiAlarmHighDelay;
    c.HumiAlarmLowDelay = HumiAlarmLowDelay;
    c.HHType = HHType;
    c.HLType = HLType;
    c.KeyTone = KeyTone;
    c.Alarmtone = Alarmtone;
    c.WarningInterval = WarningInterval;
    c.TimeShow = TimeShow;
    c.backLightTimeShow = backLightTimeShow;
    c.IntervalShortened = IntervalShortened;
    c.TProbeType = TProbeType;
    c.StorageMode = StorageMode;
    c.StorageModeUSB = StorageModeUSB;
    c.HProbeType = HProbeType;
    c.station = station;
    c.sensorType = sensorType;
    // Has to go with the limits, since limitSentinel() depends on it: at 0 instead of 2, a real
    // limit of 350 would read as unused.
    c.protolVer = protolVer;
    // Keeps the stored number kind: without these bits, a limit archived as the integer 300 would
    // be written from the copy as a real.
    c.archivedIntegerDecimals = archivedIntegerDecimals;
    c.protolVerNum = protolVerNum;
    c.dailyExtremum = dailyExtremum;
    c.LedFlashing = LedFlashing;
    c.USBStop = USBStop;
    c.ConfigureCode = ConfigureCode;
    c.customizedProductModel = customizedProductModel;
    c.deviceProperties = deviceProperties;
    c.customizedURL = customizedURL;
    c.NewProbeType = NewProbeType;
    c.DailyExtremum6Pro = DailyExtremum6Pro;
    c.lightDetection = lightDetection;
    c.vibrationDetection = vibrationDetection;
    c.parameterUnlocking = parameterUnlocking;
    c.FirmwareVerLowBit = FirmwareVerLowBit;
    c.FirmwareVerHightBit = FirmwareVerHightBit;
    c.deviceRecordingMode = deviceRecordingMode;
    c.DaylightSaving = DaylightSaving;
    return c;
}
