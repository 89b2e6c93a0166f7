/*
 * Decides which readings statistics may use. forConfig takes the limit and unit from the
 * configuration; temperature() and humidity() then check presence, fault marks and the missing
 * probe before isValidValue tests the number itself. A reading that passes is returned unchanged,
 * in the recording's own unit.
 */
#include "devices/statistics/SampleValidity.h"

#include "devices/DeviceConfig.h"
#include "devices/records/SampleMarkers.h"
#include "devices/statistics/TemperatureUnit.h"

#include <cmath>

namespace {

// The mean kinetic temperature's own kelvin offset: nothing at or below it is a reading.
constexpr double kAbsoluteZeroCelsius = -273.1;

// Both are needed: the marker value alone does not reject a reading here unless the record is also
// flagged.
bool isMissingProbeValue(const DeviceDataRecord &record, float value)
{
    return record.missingProbe && SampleMarkers::isNoProbe(value);
}

// Compact records carry the probe's fault bit with the value still in place.
bool temperatureFaulted(const DeviceDataRecord &record)
{
    if (record.isTempError)
        return true;
    const bool compact = record.deviceType == DeviceDataRecord::CompactRecordKind
                         || record.deviceType == DeviceDataRecord::ProRecordKind;
    return compact && record.faultSymbolBit == 1;
}

// The second fault bit is consulted for the Pro kind only, while the first applies to compact
// records too.
bool humidityFaulted(const DeviceDataRecord &record)
{
    if (record.isHumError)
        return true;
    return record.deviceType == DeviceDataRecord::ProRecordKind && record.fault2SymbolBit == 1;
}

} // namespace

SampleValidity::SampleValidity(double limit, bool fahrenheit)
    : m_limit(limit)
    , m_fahrenheit(fahrenheit)
{
}

SampleValidity SampleValidity::forConfig(const DeviceConfig *config)
{
    if (!config)
        return SampleValidity(300.0, false);
    return SampleValidity(config->limitSentinel(), TemperatureUnit::isFahrenheit(config->TempUnits));
}

bool SampleValidity::isValidValue(float value) const
{
    const double v = value;
    if (!std::isfinite(v))
        return false;
    const double whole = std::trunc(v);
    // Against a limit of 300, 299.9 passes and 300.0 does not. The limit is compared in the
    // recording's own unit, without conversion.
    if (!(whole < m_limit))
        return false;
    // Absolute zero is a Celsius figure, so a Fahrenheit value is converted for this test alone.
    const double celsius = m_fahrenheit ? TemperatureUnit::celsiusFromFahrenheit(v) : v;
    if (!(celsius > kAbsoluteZeroCelsius))
        return false;
    return !SampleMarkers::isNoValue(value, m_fahrenheit);
}

std::optional<float> SampleValidity::temperature(const DeviceDataRecord &record) const
{
    // Presence is tested first because the later checks dereference the value.
    if (!record.Temperature || temperatureFaulted(record) || isMissingProbeValue(record, *record.Temperature)
        || !isValidValue(*record.Temperature))
        return std::nullopt;
    return record.Temperature;
}

std::optional<float> SampleValidity::humidity(const DeviceDataRecord &record) const
{
    if (!record.Humidity || humidityFaulted(record) || isMissingProbeValue(record, *record.Humidity)
        || !isValidValue(*record.Humidity))
        return std::nullopt;
    return record.Humidity;
}
