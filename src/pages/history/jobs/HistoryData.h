#pragma once

#include "devices/Device.h"
#include "foundation/store/StoreResult.h"
#include "pages/history/list/HistoryRow.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <atomic>
#include <functional>

class LocalStore;

// The history's work on the store. Everything here may run on a worker thread.
namespace HistoryData {

// Fills the summary columns of data sets saved before the list read its rows from them,
// by unarchiving their recordings once, and the start's clock of those described before it
// was kept, from the clock their archive names (that column alone). The start's clock is
// only ever the archive's: an archive that names none is read in the computer's zone of the
// day, which shows its first record in local time, as the list then does. The number of data
// sets described, or -1 with `error` when the store could not be read or written.
qint64 describeOlderDataSets(LocalStore &store, QString *error = nullptr);

// Every stored data set as a list row, newest first, after describing older data sets.
StoreFetch<QList<HistoryRow>> loadRows(LocalStore &store);

// The row of one data set; succeeds with nothing when it is not stored.
StoreFetch<std::optional<HistoryRow>> loadRow(LocalStore &store, const QString &logid);

// The recordings of the data sets `logids`, in that order, each unarchived with its logid
// and a new identifier. A data set that is gone or whose archive does not read is passed
// over. `progress(done, total)` follows each data set; a set `cancel` stops between two.
struct Opened
{
    QList<DevicePtr> devices;
    bool cancelled = false;
};
StoreFetch<Opened> openRecordings(LocalStore &store, const QStringList &logids, const std::atomic<bool> *cancel = nullptr,
                                  const std::function<void(qint64 done, qint64 total)> &progress = {});

// What a deletion removed.
struct Deletion
{
    qint64 dataSets = 0;   // stored data sets deleted
    qint64 signatures = 0; // their signatures, deleted with them
    QStringList logids;    // those of the asked ids that were there to delete
    QHash<QString, qint64> signaturesOf; // signatures deleted, by logid
};

// Deletes the data sets `logids` with their signatures, in one transaction: all of them or,
// on failure, none. A signature belongs to its data set and means nothing without it, so
// none is left behind; signatures of an id without a stored data set are not touched.
StoreFetch<Deletion> deleteDataSets(LocalStore &store, const QStringList &logids);

// Sets the remark of one data set; the value says whether it was stored at all.
StoreFetch<bool> saveRemark(LocalStore &store, const QString &logid, const QString &comment);

} // namespace HistoryData
