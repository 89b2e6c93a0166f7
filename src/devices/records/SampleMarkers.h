#pragma once

// The loggers write fixed values where a sample has no reading: -100.0 and -1000.0 for "no
// value", and ±400 for a probe that is not plugged in. The "no value" markers are exact: an
// ultra-low freezer may genuinely read -100.4 °C, and that is a reading. No probe reads
// ±400.x, so any value whose whole part is ±400 marks a missing probe. Every figure, table,
// graph and report asks these functions, and the record decoder sets `missingProbe` by them,
// so all agree.
namespace SampleMarkers {

// Exactly -100.0 or -1000.0; with `fahrenheit` (readings converted from a Celsius logger)
// also their converted forms -148.0 and -1768.0.
bool isNoValue(float value, bool fahrenheit = false);

// Whole part (truncated toward zero) +400 or -400: the probe is missing (only meaningful in
// the modes whose loggers use it; the caller decides).
bool isNoProbe(float value);

} // namespace SampleMarkers
