#include "devices/records/SampleMarkers.h"

#include <cmath>

namespace {

// Samples are tenths of a degree or of a percent; comparing in tenths keeps a value that
// went through a unit conversion equal to its marker.
long markerTenths(float value)
{
    return std::lround(double(value) * 10.0);
}

} // namespace

namespace SampleMarkers {

bool isNoValue(float value, bool fahrenheit)
{
    if (!std::isfinite(value))
        return false;
    const long t = markerTenths(value);
    if (t == -1000 || t == -10000)
        return true;
    return fahrenheit && (t == -1480 || t == -17680);
}

bool isNoProbe(float value)
{
    if (!std::isfinite(value))
        return false;
    const double whole = std::trunc(double(value));
    return whole == 400.0 || whole == -400.0;
}

} // namespace SampleMarkers
