#pragma once

class Device;

// Model rules that only the HID transport applies, read from the model's catalogue row
// (never from a display name: a customised product may answer any name).
namespace UsbModelRules {

// Models whose firmware chunks need 35 ms to settle instead of 0.5 ms (the Pral family).
bool hasSlowFirmwarePace(const Device &device);
// KQ models mark a failed probe with the temperature -100.0 in their 8-byte records.
bool marksFaultWithMinus100(const Device &device);
// The bridged KQ- 4 sets the fault bit of its 8-byte records where it means nothing.
bool ignoresRecordFaultBit(const Device &device);

} // namespace UsbModelRules
