#include "devices/Device.h"

ArchiveValue Device::encodeAuditEntries() const
{
    if (!userLog)
        return {};
    return ArchiveValue::fromArray({});
}

ArchiveValue Device::encodeSignatures() const
{
    if (!deviceLabel)
        return {};
    return ArchiveValue::fromArray({});
}

void Device::decodeAuditEntries(const ArchiveValue &value)
{
    if (value.array())
        userLog = QList<std::shared_ptr<UserLogModel>>();
}

void Device::decodeSignatures(const ArchiveValue &value)
{
    if (value.array())
        deviceLabel = QList<std::shared_ptr<DeviceLabelModel>>();
}
