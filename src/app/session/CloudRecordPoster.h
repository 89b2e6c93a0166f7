#pragma once

#include "frame/services/CloudRecordPost.h"

// Posts a freshly stored data set, with the connected logger it came from, to the cloud's
// record interface as JSON. The outcome goes to the log: the data set is stored either way,
// and the user uploads its report files from the history page.
class CloudRecordPoster : public CloudRecordPost
{
public:
    void addRecorderToCloud(const DeviceLog &log, const DevicePtr &device, const QDateTime &createTime) override;
};
