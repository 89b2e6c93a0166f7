/*
 * Builds filled-in devices in memory, so that tests can draw a report without hardware or a stored
 * reading. Each of the three reading functions creates a device by its class key, writes its own
 * settings, then passes the device's config and statistics to shared helpers and attaches
 * generated records. The values are constants, and the record count is the only thing a caller of
 * these functions can vary.
 */
#pragma once

// Readings of the three layout families the data report knows (a HID logger, a serial
// logger, the HDQ-6 Pro), with settings and statistics whose printed texts are known.

#include "devices/Device.h"
#include "devices/DeviceClasses.h"
#include "devices/DeviceConfig.h"
#include "devices/statistics/DeviceStatistics.h"
#include "support/TestSupport.h"

#include <QDateTime>

namespace ReportFixtures {

inline QString graphPicture()
{
    return TestSupport::testDataPath(QStringLiteral("data/reports/graph.png"));
}

inline QDateTime at(int day, int hour, int minute, int second = 0)
{
    // The date and time are taken in the machine's local time zone, so the clock reading is the
    // same everywhere but the instant is not.
    return QDateTime(QDate(2024, 3, day), QTime(hour, minute, second));
}

// Leaving humidity out passes on an empty optional, which is not the same as a reading of 0.
inline DeviceDataRecord record(const QDateTime &when, std::optional<float> temperature,
                               std::optional<float> humidity = std::nullopt)
{
    DeviceDataRecord r;
    r.date = when;
    r.Temperature = temperature;
    r.Humidity = humidity;
    return r;
}

// `count` records a minute apart from 1 March 2024 08:00, 20.0 to 29.9 °C, 50 %RH.
inline DeviceDataRecordList minuteRecords(qsizetype count)
{
    DeviceDataRecordList list;
    list.reserve(count);
    const QDateTime start = at(1, 8, 0);
    // The temperature repeats after 100 records: record 99 (09:39) has 29.9, record 100 (09:40) is
    // back at 20.0. A count of 0 gives an empty list.
    for (qsizetype i = 0; i < count; ++i)
        list.append(record(start.addSecs(60 * i), 20.0f + float(i % 100) / 10.0f, 50.0f));
    return list;
}

// Limits upper 8.0 / lower 2.0 on generation 0 (S 300), upper 2 and 3 and lower 2 off.
inline void setLimits(DeviceConfig &c)
{
    c.protolVer = 0;
    c.TempAlarmType = 1;
    c.TempAlarmHigh1 = 8.0;
    c.TempAlarmHigh2 = 300.0;
    c.TempAlarmHigh3 = 300.0;
    c.TempAlarmLow1 = 2.0;
    c.TempAlarmLow2 = 300.0;
    c.TempAlarmHighDelay1 = 900;
    c.TempAlarmLowDelay1 = 0;
    c.TH1Type = 1;
    c.TL1Type = 0;
    c.HumiAlarmType = 1;
    c.HumiAlarmHigh = 80.0;
    c.HumiAlarmLow = 20.0;
}

// These figures are set by hand, not worked out from the records: the maximum is 12.5 although the
// generated temperatures start at 20.0. Changing the records therefore leaves them as they are.
inline void setStatistics(DeviceStatistics &s)
{
    s.MaxTemp = 12.5f;
    s.MinTemp = 1.5f;
    s.AvgTemp = 5.2f;
    s.MaxHumi = 65.5f;
    s.MinHumi = 40.0f;
    s.AvgHumi = 52.3f;
    s.MeanKineticTemp = 5.9f;
    s.TH1State = 1;
    s.TH1Times = 3723;
    s.TH1Count = 2;
    s.TL1State = 0;
    s.TempNormal = 90061;
    s.HumiNormal = 3661;
}

// A HID temperature-and-humidity logger ("MirEx 8 TH").
inline DevicePtr usbReading(qsizetype records = 10)
{
    DevicePtr d = DeviceClasses::create(QStringLiteral("MirEX8TH"));
    DeviceConfig &c = *d->config;
    c.Serial = QStringLiteral("SN-4711");
    c.TravelNum = QStringLiteral("TRIP-42");
    c.TravelDesc = QStringLiteral("Vaccines to the north depot");
    c.ConfigureCode = QStringLiteral("CFG-7");
    c.FirmwareVer = 1.3;
    c.StartMode = 1;
    c.Interval = 3725;
    c.StartDelay = 5400;
    c.LoopWhenFull = 1;
    c.TimeZone = 5;
    c.TimeZoneMin = 30;
    c.StopMode = 3;
    c.USBStop = 0;
    c.TempUnits = 0;
    // Runs after the settings above, so a protolVer or alarm limit assigned earlier in this
    // function would be overwritten.
    setLimits(c);
    setStatistics(*d->statistics);
    d->RecordList = minuteRecords(records);
    return d;
}

// A serial temperature-and-humidity logger ("HDQ-6").
inline DevicePtr serialReading(qsizetype records = 10)
{
    DevicePtr d = DeviceClasses::create(QStringLiteral("HDQ6"));
    DeviceConfig &c = *d->config;
    c.Serial = QStringLiteral("COM-99");
    c.TravelDesc = QStringLiteral("Serial trip");
    c.Interval = 60;
    c.AllowPause = 19;
    // The other two readings use 0 for this field, so don't copy setting codes from one fixture to
    // another.
    c.TempUnits = 49;
    c.StorageMode = 19;
    c.Alarmtone = 1;
    c.KeyTone = 49;
    c.IntervalShortened = 19;
    setLimits(c);
    setStatistics(*d->statistics);
    d->RecordList = minuteRecords(records);
    return d;
}

// The bridged "HDQ-6 Pro".
inline DevicePtr hdq6ProReading(qsizetype records = 10)
{
    DevicePtr d = DeviceClasses::create(QStringLiteral("HDQ6GPro"));
    // Unlike the other two readings, this one sets neither Interval nor TravelDesc; both stay as
    // the created device has them.
    DeviceConfig &c = *d->config;
    c.Serial = QStringLiteral("PRO-1");
    c.TravelNum = QStringLiteral("P-1");
    c.Capaticy = 0;
    c.IntervalShortened = 1;
    c.StorageModeUSB = 1;
    c.TimeZone = 13;
    c.TimeZoneMin = 30;
    c.TempUnits = 0;
    setLimits(c);
    setStatistics(*d->statistics);
    d->RecordList = minuteRecords(records);
    return d;
}

} // namespace ReportFixtures
