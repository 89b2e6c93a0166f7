#pragma once

#include "foundation/store/StoreEntities.h"
#include "foundation/store/StoreResult.h"

#include <QList>
#include <QStringList>

class LocalStore;
class StoreContext;

// A stored data set as lists show it: every attribute but the three archives, which stay
// empty, and two facts the lists would otherwise have to fetch row by row.
struct DeviceLogSummary
{
    DeviceLog log;         // `data`, `config` and `statistics` are left empty
    bool hasData = false;  // the data set holds an archived recording
    bool isSigned = false; // at least one signature of the data set is stored
};

namespace DeviceLogSummaries {

// The summary columns, in the order fetchAll reads them (without the row id).
const QStringList &columns();

// Every stored data set, newest `logTime` first. The archives are not read: a list of
// thousands of long recordings costs no more than its summary columns.
StoreFetch<QList<DeviceLogSummary>> fetchAll(LocalStore &store);
QList<DeviceLogSummary> fetchAll(StoreContext &ctx);

// Up to `limit` data sets whose recording is stored but whose summary was never filled
// (saved before the summary columns existed).
StoreFetch<QStringList> undescribed(LocalStore &store, int limit);

// The `summaryVersion` of a data set described before its start's clock was kept (store
// step 7): its `startClock` is still to be taken from its archive.
inline constexpr qint16 kStartClockPending = 0;

// The row ids of up to `limit` data sets whose start's clock is still to be taken from their
// archive.
StoreFetch<QList<qint64>> startClockPending(LocalStore &store, int limit);

// The summary of one data set; succeeds with nothing when it is not stored.
StoreFetch<std::optional<DeviceLogSummary>> fetchOne(LocalStore &store, const QString &logid);

} // namespace DeviceLogSummaries
