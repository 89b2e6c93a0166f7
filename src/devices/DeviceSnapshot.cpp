#include "devices/DeviceSnapshot.h"

#include "devices/DeviceConfig.h"
#include "devices/statistics/DeviceStatistics.h"

#include <utility>

std::shared_ptr<Device> readerSnapshot(Device &device)
{
    // Device::copy() copies every record; the lists are set aside meanwhile and shared instead.
    DeviceDataRecordList records = std::move(device.RecordList);
    DeviceDataRecordList tags = std::move(device.TagRecordList);
    device.RecordList = {};
    device.TagRecordList = {};
    std::shared_ptr<Device> snapshot = device.copy();
    device.RecordList = std::move(records);
    device.TagRecordList = std::move(tags);
    snapshot->RecordList = device.RecordList;
    snapshot->TagRecordList = device.TagRecordList;
    // Field for field what the device holds, not a parameter-set copy of it.
    if (device.config)
        snapshot->config = std::make_shared<DeviceConfig>(*device.config);
    if (device.statistics) {
        snapshot->statistics = std::make_shared<DeviceStatistics>(*device.statistics);
        if (device.statistics->config == device.config)
            snapshot->statistics->config = snapshot->config;
    }
    snapshot->setHasHumidity(device.hasHumidity());
    snapshot->logName = device.logName;
    return snapshot;
}
