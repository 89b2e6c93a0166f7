#pragma once

#include "devices/Device.h"
#include "foundation/store/StoreEntities.h"

#include <QDateTime>

// Posts a stored data set to the cloud's record list. The post runs on its own; its outcome
// belongs to the cloud service (retries, transfer list), not to the caller.
class CloudRecordPost
{
public:
    virtual ~CloudRecordPost() = default;
    virtual void addRecorderToCloud(const DeviceLog &log, const DevicePtr &device, const QDateTime &createTime) = 0;
};
