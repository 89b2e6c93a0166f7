#pragma once

#include "devices/DataSetSummary.h"
#include "devices/Device.h"
#include "devices/DeviceClasses.h"
#include "devices/statistics/DeviceStatistics.h"
#include "foundation/store/LocalStore.h"
#include "reports/files/ReadingFingerprint.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTest>

#include <memory>

// Readings stored as the history keeps them, for tests that sign them.
namespace StoredReadings {

// A short reading of a temperature and humidity logger on the clock of the computer's zone
// at its start; `seed` varies its values, so two readings differ.
inline std::shared_ptr<Device> reading(int seed = 0, int records = 5)
{
    std::shared_ptr<Device> device = DeviceClasses::create(QStringLiteral("KQ51H"));
    const QDateTime start(QDate(2024, 5, 1), QTime(8, 0));
    for (int i = 0; i < records; ++i) {
        DeviceDataRecord record;
        record.date = start.addSecs(600LL * i);
        record.Temperature = 4.0f + float((i + seed) % 7) / 10.0f;
        record.Humidity = 50.0f + float(seed);
        device->RecordList.append(record);
    }
    device->statistics->StartRecordTime = device->RecordList.constFirst().date;
    device->statistics->StopRecordTime = device->RecordList.constLast().date;
    return device;
}

// Stores `device` under `logid` (with the digest its signatures keep, as a reading saved
// here is stored) and answers what the page shows of it once opened from the history: the
// digest a signature made on it is given (ReadingFingerprint::signedDigest).
inline QByteArray store(const QString &logid, const Device &device, const QString &logName = QString())
{
    DeviceLog log;
    log.logid = logid;
    log.logName = logName;
    log.logTime = QDateTime::currentDateTime();
    log.data = Device::archivedData(device);
    DataSetSummary::describe(log, device);
    log.digest = ReadingFingerprint::signedDigest(device);
    if (!LocalStore::shared().save(log))
        qFatal("the reading %s could not be stored", qPrintable(logid));
    const std::shared_ptr<Device> opened = Device::unarchive(log.data);
    return opened ? ReadingFingerprint::signedDigest(*opened) : QByteArray();
}

inline QByteArray store(const QString &logid, int seed = 0, const QString &logName = QString())
{
    return store(logid, *reading(seed), logName);
}

// What the page shows of the reading stored under `logid` once opened from the history, as
// the digest a signature made on it is given; empty when none is stored there.
inline QByteArray shownDigest(const QString &logid)
{
    const StoreFetch<std::optional<DeviceLog>> log = LocalStore::shared().findFirst<DeviceLog>(QStringLiteral("logid"), logid);
    if (!log || !log.value || log.value->data.isEmpty())
        return QByteArray();
    const std::shared_ptr<Device> opened = Device::unarchive(log.value->data);
    return opened ? ReadingFingerprint::signedDigest(*opened) : QByteArray();
}

} // namespace StoredReadings
