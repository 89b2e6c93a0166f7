/*
 * Builds one fixed logger reading in code and loads the JSON files it can be compared with.
 * reading() writes configuration, statistics and records out by hand, and nothing is worked out
 * from anything else, so a changed record has to be carried into the statistics and the mark list
 * as well. The helper local() gives the times, and record() puts the flags in the order the record
 * list relies on.
 */
#pragma once

#include "devices/Device.h"
#include "devices/DeviceClasses.h"
#include "devices/DeviceConfig.h"
#include "devices/statistics/DeviceStatistics.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

// The reading behind tests/data/files/expected-kq51h.json, in local time: a humidity logger
// with limits, types and delays that leave gaps, three records and one mark.
namespace ReadingFixture {

// A local wall-clock time of 2024.
inline QDateTime local(int month, int day, int hour, int minute, int second = 0)
{
    // No time zone is given, so Qt takes the machine's own: the wall clock is the same everywhere,
    // the instant behind it is not.
    return QDateTime(QDate(2024, month, day), QTime(hour, minute, second));
}

// An empty optional stands for a channel without a value. The four flags follow in the order mark,
// stop, light, shake.
inline DeviceDataRecord record(const QDateTime &date, std::optional<float> t, std::optional<float> h, qint8 mark,
                               qint8 stop, qint8 light, qint8 shake)
{
    DeviceDataRecord r;
    r.date = date;
    r.Temperature = t;
    r.Humidity = h;
    r.SignBit = mark;
    r.PauseBit = 0;
    r.StopBit = stop;
    r.lightSymbolBit = light;
    r.shakeSymbolBit = shake;
    return r;
}

// The class name picks only the model; the values stay the same, so one set of expectations can
// serve several models.
inline std::shared_ptr<Device> reading(const QString &className = QStringLiteral("KQ51H"))
{
    std::shared_ptr<Device> device = DeviceClasses::create(className);
    DeviceConfig &c = *device->config;
    c.Serial = QStringLiteral("EF12345678");
    c.FirmwareVer = 1.3;
    c.protolVerNum = 40;
    c.protolVer = 2;
    c.Power = 80;
    c.deviceTime = local(5, 2, 9, 15, 30);
    c.DeviceStatus = 9;
    c.ConfigureCode = QStringLiteral("CFG-01");
    c.deviceProperties = 1;
    c.ConfigureTime = local(4, 30, 17, 5);
    c.sensorType = 19;
    c.TempUnits = 0;
    c.StopMode = 1;
    c.TimeShow = 15;
    c.StartDelay = 1800;
    c.Interval = 600;
    c.CalibrationTemp = 0.3;
    c.CalibrationHumi = -1.5;
    c.IntervalShortened = 60;
    c.KeyTone = 1;
    c.Alarmtone = 1;
    c.WarningInterval = 30;
    c.TravelDesc = QStringLiteral("Cold chain run");
    // The second high limit is left out on purpose of the gaps: limits, types and delays are set
    // for the same four alarms, and these have to stay in step.
    c.TempAlarmHigh1 = 8.0;
    c.TempAlarmHigh3 = 25.3;
    c.TempAlarmLow1 = 2.5;
    c.HumiAlarmHigh = 70.0;
    c.StorageMode = 0;
    c.dailyExtremum = 0;
    c.LoopWhenFull = 0;
    c.PDFLanguage = 1;
    c.StartMode = 2;
    c.MultiBoot = 0;
    c.AllowPause = 1;
    c.isPasswordEnable = 0;
    c.backLightTimeShow = 3;
    c.StopModeActual = 1;
    c.TemporaryPDF = 1;
    c.timingSettings = local(4, 30, 17, 0);
    c.TimeZone = 8;
    c.TimeZoneMin = 0;
    c.StartTime = local(5, 1, 8, 0);
    c.numberAfterStop = 100;
    c.LedFlashing = 1;
    c.TagSwitch = 1;
    c.deviceName = QStringLiteral("Truck 7");
    c.Password = QStringLiteral("123456");
    c.TempAlarmType = 2;
    c.TravelNum = QStringLiteral("T-4711");
    c.TH1Type = 0;
    c.TH3Type = 1;
    c.TL1Type = 1;
    c.HHType = 1;
    c.TempAlarmHighDelay1 = 900;
    c.TempAlarmHighDelay3 = 1800;
    c.TempAlarmLowDelay1 = 600;
    c.HumiAlarmHighDelay = 300;
    device->logid = QStringLiteral("log-golden");

    DeviceStatistics &s = *device->statistics;
    s.config = device->config;
    s.StartRecordTime = local(5, 1, 8, 0);
    s.StopRecordTime = local(5, 1, 8, 20);
    s.RecordCount = 3;
    // Average, highest and lowest follow the records below: (4.5 + 9.1) / 2 = 6.8 for temperature,
    // as the third record has none, and 55.1 throughout for humidity, which only the first record
    // holds.
    s.MeanKineticTemp = 7.2f;
    s.MaxTemp = 9.1f;
    s.MinTemp = 4.5f;
    s.AvgTemp = 6.8f;
    s.MaxHumi = 55.1f;
    s.MinHumi = 55.1f;
    s.AvgHumi = 55.1f;
    s.tempAlarmRecord = DeviceDataRecord();
    s.tempAlarmRecord->date = local(5, 1, 8, 10);
    // 9.1 in the second record passes the first high limit of 8.0 but not the third of 25.3.
    s.TH1State = 1;
    s.TH3State = 0;
    s.TH1Times = 600;
    s.TH1Count = 1;
    s.HHState = 0;
    s.HHTimes = 0;
    s.HHCount = 0;

    device->RecordList = {
        record(local(5, 1, 8, 0), 4.5f, 55.1f, 0, 0, 0, 0),
        record(local(5, 1, 8, 10), 9.1f, std::nullopt, 1, 0, 0, 1),
        record(local(5, 1, 8, 20), std::nullopt, std::nullopt, 0, 1, 1, 0),
    };
    // Taken from the list just filled, so this has to come after it.
    device->TagRecordList = {device->RecordList.at(1)};
    return device;
}

inline QJsonObject jsonFixture(const QString &name)
{
    QFile file(TestSupport::testDataPath(QStringLiteral("data/files/") + name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    // Text that does not parse, or holds no object at its top level, gives an empty object here.
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace ReadingFixture
