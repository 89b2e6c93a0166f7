#pragma once

#include "cloud/QVDownloadManager.h"
#include "foundation/store/StoreEntities.h"
#include "foundation/store/StoreResult.h"

#include <QList>
#include <QStringList>

class LocalStore;

// Stored data sets made ready for the cloud. Everything here may run on a worker thread:
// the recordings are unarchived here, never on the main thread.
namespace HistoryUploads {

struct Prepared
{
    DeviceLog log;
    // The transfer item with the unarchived recording (its device and settings).
    TransferRecord record;
    // At least one signature of the data set is stored.
    bool isSigned = false;
};

// The data sets `logids` in that order. A data set that is gone, or whose recording does not
// unarchive (it has no local data to report), is passed over and named in `skipped`.
struct Batch
{
    QList<Prepared> items;
    QStringList skipped;
};
StoreFetch<Batch> prepare(LocalStore &store, const QStringList &logids);

} // namespace HistoryUploads
