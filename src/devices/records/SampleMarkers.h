#pragma once

// The loggers write fixed values where a sample has no reading: -100.0 and -1000.0 for "no
// value", and ±400.0 on the humidity channel for a probe that is not plugged in. Only those
// exact values are markers: an ultra-low freezer may genuinely read -100.4 °C, and that is
// a reading. Every figure, table, graph and report asks these functions, so all agree.
namespace SampleMarkers {

// Exactly -100.0 or -1000.0; with `fahrenheit` (readings converted from a Celsius logger)
// also their converted forms -148.0 and -1768.0.
bool isNoValue(float value, bool fahrenheit = false);

// Exactly +400.0 or -400.0: the humidity probe is missing (only meaningful in the modes
// whose loggers use it; the caller decides).
bool isNoProbe(float value);

} // namespace SampleMarkers
