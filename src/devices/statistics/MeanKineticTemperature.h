#pragma once

#include <QtGlobal>

// Mean kinetic temperature: activation energy over the gas constant 10000 K, kelvin offset
// 273.1, the result rounded to whole degrees (halves away from zero), and a result of 3000
// or more, or -2000 or less, taken as 0. Samples of a Fahrenheit recording are taken back
// to Celsius for the sum and the result converted to Fahrenheit before rounding.
class MeanKineticTemperature
{
public:
    explicit MeanKineticTemperature(bool fahrenheit = false);

    void add(float temperature);
    qint64 count() const { return m_count; }
    // 888.8 when no sample was added.
    float result() const;

private:
    double m_sum = 0.0;
    qint64 m_count = 0;
    bool m_fahrenheit;
};
