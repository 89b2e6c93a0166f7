#include "reports/files/QVCommonFileCreator.h"

#include "devices/Device.h"
#include "devices/DeviceConfig.h"
#include "devices/DeviceDict.h"
#include "devices/com/ComDevice.h"
#include "foundation/Constants.h"
#include "foundation/dates/DateDisplay.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "reports/common/ReportValues.h"
#include "reports/files/CsfJson.h"
#include "reports/files/DataSetEntries.h"

#include <QJsonArray>

namespace {

QString unitText(const Device &device, const DeviceConfig &config)
{
    const auto code = qint32(config.TempUnits.value_or(0));
    const DeviceDict *dict = DeviceDict::sharedInstance();
    return dynamic_cast<const ComDevice *>(&device) ? dict->getComTempUnits(code) : dict->getTempUnits(code);
}

void putText(QJsonObject &object, const QString &key, const QString &text)
{
    if (!text.isNull())
        object.insert(key, text);
}

// The reading's signatures as the format lists them, newest first.
QJsonArray signatureObjects(const Device &device, const QList<DeviceLabel> &oldestFirst)
{
    // Every signature listed is the reading's own, so each names the reading's id, also one
    // it carries without an id. A reading without an id (an ACVN archive whose signatures
    // name no one data set) owns every signature it carries: written without the ids they
    // name, they stay with the reading the file describes when it is imported, whatever id
    // it gets there.
    const std::optional<QString> dataSet =
        device.logid && !device.logid->isEmpty() ? device.logid : std::optional<QString>();
    QJsonArray array;
    qint64 index = 1;
    for (auto it = oldestFirst.crbegin(); it != oldestFirst.crend(); ++it) {
        const DeviceLabel &signature = *it;
        QJsonObject object;
        CsfJson::putTime(object, QStringLiteral("Time"), signature.createTime);
        putText(object, QStringLiteral("Meaning"), signature.label);
        putText(object, QStringLiteral("Username"), signature.username);
        putText(object, QStringLiteral("Fullname"), signature.name);
        if (dataSet)
            object.insert(QStringLiteral("logid"), *dataSet);
        object.insert(QStringLiteral("Index"), index++);
        array.append(object);
    }
    return array;
}

QJsonArray auditObjects(const QList<UserLog> &entries)
{
    QJsonArray array;
    for (const UserLog &entry : entries) {
        QJsonObject object;
        CsfJson::putTime(object, QStringLiteral("CreatedAt"), entry.createTime);
        putText(object, QStringLiteral("Details"), entry.detail);
        putText(object, QStringLiteral("Username"), entry.username);
        putText(object, QStringLiteral("logid"), entry.logid);
        putText(object, QStringLiteral("loginid"), entry.loginid);
        if (entry.opttype)
            object.insert(QStringLiteral("opttype"), qint64(*entry.opttype));
        if (entry.type)
            object.insert(QStringLiteral("type"), qint64(*entry.type));
        // The offset of the writing machine at that moment, so that the reader can tell the
        // instant the wall-clock text stands for.
        object.insert(QStringLiteral("TimeZone"),
                      entry.createTime ? getTimeZoneString(*entry.createTime) : QString(QLatin1String("")));
        object.insert(QStringLiteral("Action"), Constants::logOpt2Action(entry.opttype.value_or(0)));
        array.append(object);
    }
    return array;
}

} // namespace

QJsonObject QVCommonFileCreator::exportSettingsWithDevice(const Device &device) const
{
    using namespace CsfJson;
    const DeviceConfig &c = *device.config;
    QJsonObject o;
    put(o, QStringLiteral("SensorType"), c.sensorType);
    put(o, QStringLiteral("TempUnit"), c.TempUnits);
    o.insert(QStringLiteral("TempUnitDesc"), unitText(device, c));
    put(o, QStringLiteral("ButtonStopAllow"), c.StopMode);
    put(o, QStringLiteral("DisplayTime"), c.TimeShow);
    put(o, QStringLiteral("DelayTime"), c.StartDelay);
    put(o, QStringLiteral("Interval"), c.Interval);
    put(o, QStringLiteral("RegulateT"), c.CalibrationTemp);
    put(o, QStringLiteral("RegulateH"), c.CalibrationHumi);
    put(o, QStringLiteral("IntervalShortened"), c.IntervalShortened);
    put(o, QStringLiteral("KeyToneAllow"), c.KeyTone);
    put(o, QStringLiteral("AlarmToneAllow"), c.Alarmtone);
    put(o, QStringLiteral("AlarmToneInerval"), c.WarningInterval);
    put(o, QStringLiteral("TravelDesc"), c.TravelDesc);

    // Limits, alarm types and delays are read back by position: a limit that is not set is
    // written switched off, a type or delay as 0, so no later zone slides into its place.
    const double off = device.alarmNoMax();
    o.insert(QStringLiteral("UpperLimitTemp"), positionalDecimals({c.TempAlarmHigh1, c.TempAlarmHigh2, c.TempAlarmHigh3}, off));
    o.insert(QStringLiteral("LowerLimitTemp"), positionalDecimals({c.TempAlarmLow1, c.TempAlarmLow2}, -off));
    o.insert(QStringLiteral("UpperLimitHumi"), positionalDecimals({c.HumiAlarmHigh}, off));
    o.insert(QStringLiteral("LowerLimitHumi"), positionalDecimals({c.HumiAlarmLow}, -off));

    put(o, QStringLiteral("StroageModel"), c.StorageMode);
    put(o, QStringLiteral("MaxMinValueType"), c.dailyExtremum);
    put(o, QStringLiteral("AllowCycle"), c.LoopWhenFull);
    put(o, QStringLiteral("PdfLanguage"), c.PDFLanguage);
    put(o, QStringLiteral("StartModel"), c.StartMode);
    put(o, QStringLiteral("StopModeSetByButton"), c.StopMode);
    o.insert(QStringLiteral("StopModeSetBySoftware"), 1);
    put(o, QStringLiteral("RepeatedlyStart"), c.MultiBoot);
    put(o, QStringLiteral("PauseAllow"), c.AllowPause);
    put(o, QStringLiteral("PasswordAllow"), c.isPasswordEnable);
    put(o, QStringLiteral("BackLight"), c.backLightTimeShow);
    put(o, QStringLiteral("StopModeActual"), c.StopModeActual);
    put(o, QStringLiteral("TemporaryPdf"), c.TemporaryPDF);
    putTime(o, QStringLiteral("ConfigurationTime"), c.timingSettings);
    put(o, QStringLiteral("TimeZoneHour"), c.TimeZone);
    put(o, QStringLiteral("TimeZoneMintue"), c.TimeZoneMin);
    // The format's zone text is the hour code alone, without its minutes.
    o.insert(QStringLiteral("TimeZoneDesc"), ReportValues::zoneText(c.TimeZone));
    putTime(o, QStringLiteral("TimingStart"), c.StartTime);
    put(o, QStringLiteral("ShadowNumber"), c.numberAfterStop);
    put(o, QStringLiteral("LEDFlashing"), c.LedFlashing);
    put(o, QStringLiteral("MarkFunc"), c.TagSwitch);
    put(o, QStringLiteral("DeviceName"), c.deviceName);
    put(o, QStringLiteral("Password"), c.Password);
    put(o, QStringLiteral("AlarmModeTemp"), c.TempAlarmType);
    // A humidity limit without an alarm type was set by loggers that only know one type.
    if (c.HumiAlarmHigh && !c.HumiAlarmType)
        o.insert(QStringLiteral("AlarmModeHumi"), 1);
    else
        put(o, QStringLiteral("AlarmModeHumi"), c.HumiAlarmType);
    put(o, QStringLiteral("TravelNum"), c.TravelNum);
    o.insert(QStringLiteral("AlarmTypeUpperTemp"), positionalArray({c.TH1Type, c.TH2Type, c.TH3Type}, 0));
    o.insert(QStringLiteral("AlarmTypeLowerTemp"), positionalArray({c.TL1Type, c.TL2Type, c.TL3Type}, 0));
    o.insert(QStringLiteral("AlarmTypeUpperHumi"), positionalArray({c.HHType}, 0));
    o.insert(QStringLiteral("AlarmTypeLowerHumi"), positionalArray({c.HLType}, 0));
    o.insert(QStringLiteral("AlarmDelayUpperTemp"),
             positionalArray({c.TempAlarmHighDelay1, c.TempAlarmHighDelay2, c.TempAlarmHighDelay3}, 0));
    o.insert(QStringLiteral("AlarmDelayLowerTemp"), positionalArray({c.TempAlarmLowDelay1, c.TempAlarmLowDelay2}, 0));
    o.insert(QStringLiteral("AlarmDelayUpperHumi"), positionalArray({c.HumiAlarmHighDelay}, 0));
    o.insert(QStringLiteral("AlarmDelayLowerHumi"), positionalArray({c.HumiAlarmLowDelay}, 0));
    return o;
}

std::optional<QJsonObject> QVCommonFileCreator::exportConfigWithDevice(const Device &device, QString *error) const
{
    using namespace CsfJson;
    QJsonObject o = exportSettingsWithDevice(device);
    put(o, QStringLiteral("logid"), device.logid);
    // The session of this run, under which its audit entries below were written.
    o.insert(QStringLiteral("loginid"), Constants::getInstance()->loginid());

    // The signatures every export of the reading lists alike.
    const StoreFetch<QList<DeviceLabel>> signatures = DataSetEntries::signaturesExported(device, nullptr);
    const StoreFetch<QList<UserLog>> entries = signatures ? DataSetEntries::runAuditEntries()
                                                          : StoreFetch<QList<UserLog>>::failed(signatures);
    if (!entries) {
        if (error)
            *error = localizedString(QStringLiteral("读取签名和审计记录失败")) + QStringLiteral(": ") + entries.error;
        return std::nullopt;
    }
    o.insert(QStringLiteral("Signs"), signatureObjects(device, signatures.value));
    o.insert(QStringLiteral("Logs"), auditObjects(entries.value));
    return o;
}
