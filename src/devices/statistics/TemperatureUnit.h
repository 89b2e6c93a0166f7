#pragma once

#include <QtGlobal>

#include <optional>

// The loggers keep Celsius; a logger set to Fahrenheit hands (or has converted for it)
// Fahrenheit samples. USB loggers say so with unit code 1, serial loggers with 19.
namespace TemperatureUnit {

inline bool isFahrenheit(const std::optional<qint64> &TempUnits)
{
    return TempUnits == 1 || TempUnits == 19;
}

inline double fahrenheitFromCelsius(double celsius)
{
    return celsius * 1.8 + 32.0;
}

inline double celsiusFromFahrenheit(double fahrenheit)
{
    return (fahrenheit - 32.0) / 1.8;
}

} // namespace TemperatureUnit
