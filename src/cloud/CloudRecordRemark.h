#pragma once

#include <QString>

#include <functional>

// Changes the remark of a cloud record: PUT "/api/device/DeviceCloudRecord/updateWithNotEmptyFiled"
// with {"id", "userDesc"} on the session's base address.
namespace CloudRecordRemark {

inline constexpr auto kPath = "/api/device/DeviceCloudRecord/updateWithNotEmptyFiled";

// `done` runs once on the main thread: accepted, or refused with the reason to show (the
// platform's message, or what failed on the way).
void update(const QString &recordId, const QString &remark,
            std::function<void(bool accepted, const QString &reason)> done);

} // namespace CloudRecordRemark
