/*
 * Copies a device's descriptive values into the columns of a log row. Absent texts become empty
 * strings, while an absent probe type or clock resets its column, so describing a row again leaves
 * no old value behind.
 */
#include "devices/DataSetSummary.h"

#include "devices/Device.h"
#include "devices/DeviceConfig.h"
#include "devices/MyTool.h"
#include "foundation/dates/RecordingClock.h"

void DataSetSummary::describe(DeviceLog &log, const Device &device)
{
    // The device must have a config; it is dereferenced without a test.
    const DeviceConfig &config = *device.config;
    log.sn = config.Serial.value_or(QString());
    log.deviceType1 = device.deviceName().value_or(QString());
    log.travelDesc = config.TravelDesc.value_or(QString());
    log.protolVer = qint32(config.protolVer);
    if (config.sensorType)
        log.sensorType = qint32(*config.sensorType);
    else
        log.sensorType.reset();
    log.hasHumidity = MyTool::supportHumidity(device);
    if (const std::optional<RecordingClock> clock = device.recordingClock())
        log.startClock = clock->offsetSeconds();
    else
        log.startClock.reset();
    log.summaryVersion = kVersion;
}
