#pragma once

#include "devices/records/DeviceDataRecord.h"

class DeviceConfig;

// Which sample values enter statistics. A value counts when it is present, its channel is
// not marked as faulted or as a missing probe, its whole part lies below the validity limit
// S, it lies above absolute zero, and it is none of the loggers' markers (SampleMarkers).
class SampleValidity
{
public:
    SampleValidity(double limit, bool fahrenheit);
    // S and the unit of a parameter set; S is 300 and the unit Celsius without one.
    static SampleValidity forConfig(const DeviceConfig *config);

    bool isFahrenheit() const { return m_fahrenheit; }
    double limit() const { return m_limit; }

    bool isValidValue(float value) const;
    // The record's temperature when it counts, else nothing.
    std::optional<float> temperature(const DeviceDataRecord &record) const;
    // The record's humidity (or second temperature) when it counts, else nothing.
    std::optional<float> humidity(const DeviceDataRecord &record) const;

private:
    double m_limit;
    bool m_fahrenheit;
};
