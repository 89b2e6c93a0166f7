/*
 * Turns a device that has been read into the row the store keeps. It archives the device, its
 * settings and its statistics, filters the statistics into displayable extremes, and then settles
 * start time, alarm state and name. An absent value stays empty instead of becoming a number. The
 * device is changed in one place, its logName, which storeReading() puts back when the save fails.
 */
#include "app/session/ReadingDataSet.h"

#include "app/mainwindow/QVMainViewController.h"
#include "devices/DataSetSummary.h"
#include "devices/Device.h"
#include "devices/DeviceConfig.h"
#include "devices/statistics/DeviceStatistics.h"
#include "foundation/archive/KeyedArchiver.h"
#include "reports/files/ReadingFingerprint.h"

#include <cmath>

namespace {

// 888.8 is how the statistics say a channel had no value.
bool isReading(const std::optional<float> &value)
{
    // A tolerance instead of equality, because 888.8 has no exact float form; the mark is
    // recognised with either sign, and NaN and infinity are left out as well.
    return value && std::isfinite(*value) && std::abs(*value - 888.8f) > 0.05f &&
           std::abs(*value + 888.8f) > 0.05f;
}

// Integer parts by truncation; the bound is compared in single precision.
bool below(float value, double limit)
{
    // With a limit of 300, 299.9 truncates to 299 and passes, while 300.0 does not.
    return float(std::trunc(value)) < float(limit);
}

QByteArray archiveOf(const ArchiveObjectPtr &object)
{
    return object ? KeyedArchiver::archivedData(ArchiveValue::fromObject(object)) : QByteArray();
}

bool anyAlarm(const DeviceStatistics &s)
{
    for (const std::optional<qint64> *state :
         {&s.TL1State, &s.TL2State, &s.TH1State, &s.TH2State, &s.TH3State, &s.HHState, &s.HLState}) {
        // An absent state counts as no alarm, and so does a value other than 1.
        if (*state && *state == 1)
            return true;
    }
    return false;
}

} // namespace

namespace ReadingExtremes {

std::optional<float> maxTemp(const std::optional<float> &value, double limit)
{
    if (!isReading(value) || !below(*value, limit))
        return std::nullopt;
    return value;
}

std::optional<float> minTemp(const std::optional<float> &value, double limit)
{
    // Any real minimum, however cold: only the unused-limit mark at -limit is left out.
    if (!isReading(value) || !below(-*value, limit))
        return std::nullopt;
    return value;
}

std::optional<float> maxHumi(const std::optional<float> &value, double limit)
{
    if (!isReading(value) || !below(*value, limit))
        return std::nullopt;
    return value;
}

std::optional<float> minHumi(const std::optional<float> &value)
{
    // Truncation drops everything below 1: 0.9 becomes 0 and is left out, 1.0 is kept.
    if (!isReading(value) || std::trunc(*value) <= 0)
        return std::nullopt;
    return value;
}

} // namespace ReadingExtremes

DeviceLog readingDataSet(Device &device, const ReadingFacts &facts)
{
    // Precondition: the device already holds both its settings and its statistics.
    const DeviceConfig &config = *device.config;
    const DeviceStatistics &statistics = *device.statistics;
    DeviceLog log;
    log.logid = facts.logid;
    log.logTime = facts.savedAt;
    log.data = Device::archivedData(device);
    log.config = archiveOf(config.toArchiveObject());
    log.statistics = archiveOf(statistics.toArchiveObject());

    const double limit = (config.protolVer >= 1 && config.protolVer <= 3) ? 400.0 : 300.0;
    log.maxTemp = ReadingExtremes::maxTemp(statistics.MaxTemp, limit);
    log.minTemp = ReadingExtremes::minTemp(statistics.MinTemp, limit);
    // Without a humidity channel both fields stay untouched, whatever the statistics contain.
    if (device.hasHumidity()) {
        log.maxHumi = ReadingExtremes::maxHumi(statistics.MaxHumi, limit);
        log.minHumi = ReadingExtremes::minHumi(statistics.MinHumi);
    }
    if (config.TempUnits)
        log.tempUnit = qint16(*config.TempUnits);
    log.recordCount = qint32(facts.recordCount);
    log.readCount = qint32(device.RecordList.size());
    // The statistics' own start time wins; the first record's date stands in only when there is
    // none, and an empty record list leaves the field unset.
    if (statistics.StartTime)
        log.startTime = statistics.StartTime;
    else if (!device.RecordList.isEmpty())
        log.startTime = device.RecordList.constFirst().date;
    log.alarmState = anyAlarm(statistics) ? 1 : 0;
    log.logName = device.logName.value_or(QString());
    // An empty name is treated like a missing one and becomes serial, underscore and save time.
    if (log.logName.isEmpty())
        log.logName = QStringLiteral("%1_%2").arg(config.Serial.value_or(QString()),
                                                  QVMainViewController::formatterTime(facts.savedAt));
    device.logName = log.logName;
    log.loginid = facts.loginid;
    log.partial = facts.partial;
    // What the signatures made on it keep: a signature copied onto another reading is then
    // no signature of that one.
    log.digest = ReadingFingerprint::signedDigest(device);
    DataSetSummary::describe(log, device);
    return log;
}
