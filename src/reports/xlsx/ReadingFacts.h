#pragma once

#include "reports/common/ReportValues.h"

#include <QString>

class Device;
class DeviceConfig;

// What the sheets derive once from a reading.
struct ReadingFacts
{
    explicit ReadingFacts(const Device &device);

    const Device &device;
    const DeviceConfig &config;
    QString unit;             // U
    bool usb;                 // the USB head block and zone columns
    bool pro;                 // the HDQ-6 Pro
    bool humidityShown;       // humidity rows and headings
    // S, and whether the humidity slot holds a temperature.
    ReportValues::SampleRules rules;
};
