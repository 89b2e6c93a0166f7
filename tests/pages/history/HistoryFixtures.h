/*
 * Builds readings with predictable values and saves them to the shared local store. reading()
 * makes the device in memory, store() adds the facts of saving and returns the new logid, and
 * storeUsb() does both in one call.
 */
#pragma once

#include "app/session/ReadingDataSet.h"
#include "devices/Device.h"
#include "devices/DeviceClasses.h"
#include "devices/DeviceConfig.h"
#include "devices/statistics/DeviceStatistics.h"
#include "foundation/store/LocalStore.h"

#include <QUuid>

// Readings stored the way the device session stores them.
namespace HistoryFixtures {

inline DevicePtr reading(const QString &className, const QString &serial, qint64 tempUnits, int records = 20)
{
    DevicePtr d = DeviceClasses::create(className);
    d->config->Serial = serial;
    d->config->TravelDesc = QStringLiteral("trip of ") + serial;
    d->config->TempUnits = tempUnits;
    d->config->Interval = 60;
    const QDateTime start(QDate(2024, 3, 1), QTime(8, 0));
    for (int i = 0; i < records; ++i) {
        DeviceDataRecord r;
        r.date = start.addSecs(60 * i);
        // Cycles from 20 to 29 degrees, matching the extremes set by hand below; with fewer than
        // ten records the stated maximum is never reached.
        r.Temperature = 20.0f + float(i % 10);
        if (d->hasHumidity())
            r.Humidity = 50.0f;
        d->RecordList.append(r);
    }
    d->statistics->MaxTemp = 29.0f;
    d->statistics->MinTemp = 20.0f;
    d->statistics->StartTime = start;
    return d;
}

// Stores `device` saved at `savedAt`; the logid.
inline QString store(Device &device, const QDateTime &savedAt, bool partial = false, qint64 recordCount = -1)
{
    ReadingFacts facts;
    facts.logid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    facts.savedAt = savedAt;
    // A negative count means the real number of records; a test can pass another one to make the
    // facts differ from the list.
    facts.recordCount = recordCount < 0 ? device.RecordList.size() : recordCount;
    facts.partial = partial;
    facts.loginid = QStringLiteral("run");
    DeviceLog log = readingDataSet(device, facts);
    // Ends the whole test run, since tests on a missing reading would mislead.
    if (!LocalStore::shared().save(log))
        qFatal("cannot store a reading");
    return facts.logid;
}

inline QString storeUsb(const QString &serial, const QDateTime &savedAt, qint64 tempUnits = 0)
{
    DevicePtr d = reading(QStringLiteral("MirEX8TH"), serial, tempUnits);
    return store(*d, savedAt);
}

} // namespace HistoryFixtures
