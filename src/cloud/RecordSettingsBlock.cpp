/*
 * Writes a logger's parameter set as a JSON object and turns hour codes into time-zone text.
 * settingsBlock takes almost everything from the record's settings and only the unit name and zone
 * text from the logger's. The putSetting overloads skip absent values, whereas the limit arrays
 * are written even when empty. zoneText also serves the main body, which asks for its compact
 * form.
 */
#include "cloud/RecordJsonBody.h"

#include "devices/DeviceConfig.h"
#include "devices/DeviceDict.h"
#include "foundation/dates/DateDisplay.h"

#include <QJsonArray>

namespace {

// One overload per value type of DeviceConfig; an absent value leaves its key out, while a 0 that
// is present is sent.
void putSetting(QJsonObject &block, const QString &key, const DeviceConfig::Integer &value)
{
    if (value)
        block.insert(key, *value);
}

void putSetting(QJsonObject &block, const QString &key, const DeviceConfig::Decimal &value)
{
    if (value)
        block.insert(key, *value);
}

void putSetting(QJsonObject &block, const QString &key, const DeviceConfig::Text &value)
{
    if (value)
        block.insert(key, *value);
}

void putSetting(QJsonObject &block, const QString &key, const DeviceConfig::Date &value)
{
    // A date that is set but invalid counts as absent. The text form is whatever formatGeneralData
    // gives.
    if (value && value->isValid())
        block.insert(key, formatGeneralData(*value));
}

// The limits in use, in order; a limit the logger does not have is skipped.
QJsonArray limitList(std::initializer_list<DeviceConfig::Decimal> limits)
{
    // Skipping closes the gaps: with the first and third limits at 30 and 40 the result is [30,
    // 40], so a position does not tell which limit it was. No limits at all give an empty array.
    QJsonArray list;
    for (const DeviceConfig::Decimal &limit : limits) {
        if (limit)
            list.append(*limit);
    }
    return list;
}

} // namespace

namespace RecordJsonBody {

QString zoneText(qint64 timeZone, bool compact)
{
    // An empty text stands for an unknown code, and callers test for it before they insert the
    // key.
    if (timeZone < 0 || timeZone > 23)
        return QString();
    // Code 8 gives +08 and 12 gives +12; from 13 on the code counts back from 24, so 13 gives -11
    // and 20 gives -04.
    const bool east = timeZone < 13;
    const qint64 hours = east ? timeZone : 24 - timeZone;
    // The first arg call fills the space and the sign together, the second the hours, padded to
    // two digits. The minutes are fixed at 00.
    return QStringLiteral("UTC%1%2%3:00")
        .arg(compact ? QString() : QStringLiteral(" "), east ? QStringLiteral("+") : QStringLiteral("-"))
        .arg(hours, 2, 10, QLatin1Char('0'));
}

QJsonObject settingsBlock(const DeviceConfig &r, const DeviceConfig &logger)
{
    QJsonObject b;
    b.insert(QStringLiteral("Id"), 3);
    putSetting(b, QStringLiteral("sensorType"), r.sensorType);
    putSetting(b, QStringLiteral("tempUnit"), r.TempUnits);
    // Only the serial unit table is asked here, and the key is written whenever the logger has a
    // unit code, even if the table returns an empty name.
    if (logger.TempUnits)
        b.insert(QStringLiteral("tempUnitDesc"), DeviceDict::sharedInstance()->getComTempUnits(qint32(*logger.TempUnits)));
    // One setting feeds both button keys, so they always agree.
    putSetting(b, QStringLiteral("buttonStopAllow"), r.StopMode);
    putSetting(b, QStringLiteral("stopModeSetByButton"), r.StopMode);
    b.insert(QStringLiteral("stopModeSetBySoftware"), 1);
    putSetting(b, QStringLiteral("stopModeActual"), r.StopModeActual);
    putSetting(b, QStringLiteral("displayTime"), r.TimeShow);
    putSetting(b, QStringLiteral("delayTime"), r.StartDelay);
    putSetting(b, QStringLiteral("interval"), r.Interval);
    putSetting(b, QStringLiteral("regulateT"), r.CalibrationTemp);
    putSetting(b, QStringLiteral("regulateH"), r.CalibrationHumi);
    putSetting(b, QStringLiteral("intervalShortened"), r.IntervalShortened);
    putSetting(b, QStringLiteral("keyToneAllow"), r.KeyTone);
    putSetting(b, QStringLiteral("alarmToneAllow"), r.Alarmtone);
    putSetting(b, QStringLiteral("alarmToneInerval"), r.WarningInterval);
    putSetting(b, QStringLiteral("travelDesc"), r.TravelDesc);
    putSetting(b, QStringLiteral("travelNum"), r.TravelNum);
    // Up to three upper limits but two lower ones; these four keys are present even when no limit
    // is set.
    b.insert(QStringLiteral("upperLimitTemp"), limitList({r.TempAlarmHigh1, r.TempAlarmHigh2, r.TempAlarmHigh3}));
    b.insert(QStringLiteral("lowerLimitTemp"), limitList({r.TempAlarmLow1, r.TempAlarmLow2}));
    b.insert(QStringLiteral("upperLimitHumi"), limitList({r.HumiAlarmHigh}));
    b.insert(QStringLiteral("lowerLimitHumi"), limitList({r.HumiAlarmLow}));
    // Sent only when set. The humidity mode below differs: an upper limit without a type gives 1,
    // but a lower limit alone does not.
    putSetting(b, QStringLiteral("alarmModeTemp"), r.TempAlarmType);
    // A humidity limit without its own alarm type is a single-level alarm.
    if (r.HumiAlarmHigh && !r.HumiAlarmType)
        b.insert(QStringLiteral("alarmModeHumi"), 1);
    else
        putSetting(b, QStringLiteral("alarmModeHumi"), r.HumiAlarmType);
    putSetting(b, QStringLiteral("stroageModel"), r.StorageMode);
    putSetting(b, QStringLiteral("maxMinValueType"), r.dailyExtremum);
    putSetting(b, QStringLiteral("allowCycle"), r.LoopWhenFull);
    putSetting(b, QStringLiteral("pdfLanguage"), r.PDFLanguage);
    putSetting(b, QStringLiteral("startModel"), r.StartMode);
    putSetting(b, QStringLiteral("repeatedlyStart"), r.MultiBoot);
    putSetting(b, QStringLiteral("pauseAllow"), r.AllowPause);
    // Whether a password is set travels; the password itself stays on this computer.
    putSetting(b, QStringLiteral("passwordAllow"), r.isPasswordEnable);
    putSetting(b, QStringLiteral("backLight"), r.backLightTimeShow);
    putSetting(b, QStringLiteral("temporaryPdf"), r.TemporaryPDF);
    putSetting(b, QStringLiteral("configurationTime"), r.timingSettings);
    putSetting(b, QStringLiteral("timingStart"), r.StartTime);
    // The hour code is the record's, while the text in timeZoneDesc is formed from the logger's
    // code, so the two can differ when the settings do.
    putSetting(b, QStringLiteral("timeZoneHour"), r.TimeZone);
    putSetting(b, QStringLiteral("timeZoneMintue"), r.TimeZoneMin);
    if (logger.TimeZone) {
        const QString zone = zoneText(*logger.TimeZone, false);
        if (!zone.isEmpty())
            b.insert(QStringLiteral("timeZoneDesc"), zone);
    }
    putSetting(b, QStringLiteral("shadowNumber"), r.numberAfterStop);
    putSetting(b, QStringLiteral("lEDFlashing"), r.LedFlashing);
    putSetting(b, QStringLiteral("markFunc"), r.TagSwitch);
    putSetting(b, QStringLiteral("deviceName"), r.deviceName);
    return b;
}

} // namespace RecordJsonBody
