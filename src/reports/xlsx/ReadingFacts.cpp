/*
 * Derives a reading's facts once for all sheet writers; it keeps references, so the device and its
 * config, which must be set, have to outlive it.
 */
#include "reports/xlsx/ReadingFacts.h"

#include "devices/Device.h"
#include "devices/DeviceConfig.h"
#include "devices/MyTool.h"

ReadingFacts::ReadingFacts(const Device &d)
    : device(d)
    , config(*d.config)
    , unit(ReportValues::temperatureUnit(*d.config))
    , usb(ReportValues::isUsbFamily(d))
    , pro(MyTool::isHDQ6GPro(d))
    , humidityShown(MyTool::supportHumidity(d))
    , rules(ReportValues::SampleRules::forDevice(d))
{
}
