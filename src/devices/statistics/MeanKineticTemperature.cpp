/*
 * Keeps a running sum of exp(-10000 / T), with T in kelvin, and a count, so samples need not be
 * stored. result() averages the sum and inverts the exponential, which weights warm samples more
 * than an arithmetic mean would.
 */
#include "devices/statistics/MeanKineticTemperature.h"

#include "devices/statistics/DeviceStatistics.h"
#include "devices/statistics/TemperatureUnit.h"

#include <cmath>

namespace {

constexpr double kActivation = 10000.0;
constexpr double kKelvinOffset = 273.1;

} // namespace

MeanKineticTemperature::MeanKineticTemperature(bool fahrenheit)
    : m_fahrenheit(fahrenheit)
{
}

void MeanKineticTemperature::add(float temperature)
{
    double celsius = temperature;
    if (m_fahrenheit)
        celsius = TemperatureUnit::celsiusFromFahrenheit(celsius);
    m_sum += std::exp(-kActivation / (celsius + kKelvinOffset));
    ++m_count;
}

float MeanKineticTemperature::result() const
{
    // Returning here also avoids dividing by zero below.
    if (m_count == 0)
        return DeviceStatistics::kNoValue;
    // The averaged exponential lies below 1, so its logarithm is negative and the sign is turned.
    // Samples all at 20.0 give 293.1 K and come back as 20.
    double mean = kActivation / (-std::log(m_sum / double(m_count))) - kKelvinOffset;
    if (m_fahrenheit)
        mean = TemperatureUnit::fahrenheitFromCelsius(mean);
    const double rounded = std::round(mean);
    // A mean just below zero rounds to -0, which reports and tables would print as "-0".
    if (!std::isfinite(rounded) || rounded >= 3000.0 || rounded <= -2000.0 || rounded == 0.0)
        return 0.0f;
    return static_cast<float>(rounded);
}
