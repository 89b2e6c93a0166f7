#pragma once

#include "cloud/ApiPRalFileVo.h"
#include "foundation/store/StoreEntities.h"

#include <QString>

// How a cloud record's fields land in a stored data set. The stored data set's own key and
// its archived recording are never touched, and a remark is only replaced by one that says
// something: a cloud record without a remark must not erase what the user wrote here.
namespace CloudRecordStore {

// After a record download; `folder` is where its files are. A row made new (`isNew`) takes
// the record's localId as its key.
void applyDownloaded(DeviceLog &log, const ApiPRalFileVo &record, const QString &folder, bool isNew);

// After an upload the platform accepted, with the record it returned.
void applyUploaded(DeviceLog &log, const ApiPRalFileVo &record, const QString &folder);

} // namespace CloudRecordStore
