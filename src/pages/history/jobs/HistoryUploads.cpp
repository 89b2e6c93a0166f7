/*
 * Turns stored data sets into transfer items for the cloud, one id at a time: read the log,
 * unarchive it into a record, fill in what the record lacks, then look for a signature. A missing
 * log or an incomplete recording only skips that id, while a store error ends the whole batch as
 * failed.
 */
#include "pages/history/jobs/HistoryUploads.h"

#include "devices/Device.h"
#include "foundation/store/LocalStore.h"
#include "foundation/store/SignedHere.h"

namespace HistoryUploads {

StoreFetch<Batch> prepare(LocalStore &store, const QStringList &logids)
{
    Batch batch;
    for (const QString &logid : logids) {
        const StoreFetch<std::optional<DeviceLog>> found = store.findFirst<DeviceLog>(QStringLiteral("logid"), logid);
        if (!found)
            return StoreFetch<Batch>::failed(found);
        if (!found.value) {
            batch.skipped.append(logid);
            continue;
        }
        auto record = std::make_shared<ApiPRalFileVo>(ApiPRalFileVo::log2VO(*found.value));
        if (!record->device || !record->config) {
            batch.skipped.append(logid);
            continue;
        }
        // Both ids are the local key, which ties the cloud record to its stored data set.
        record->logid = logid;
        record->localId = logid;
        record->alarmState = found.value->alarmState.value_or(0);
        record->logTime = found.value->logTime.value_or(QDateTime());
        // An identifier the recording brings is kept; only a missing or empty one takes the logid.
        if (!record->device->identifier || record->device->identifier->isEmpty())
            record->device->identifier = logid;
        const StoreFetch<bool> signedHere = SignedHere::dataSet(store, logid);
        if (!signedHere)
            return StoreFetch<Batch>::failed(signedHere);
        batch.items.append({*found.value, record, signedHere.value});
    }
    return StoreFetch<Batch>::found(std::move(batch));
}

} // namespace HistoryUploads
