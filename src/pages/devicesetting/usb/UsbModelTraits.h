#pragma once

class Device;

// Models the USB forms treat on their own, recognised by their catalogue row (a customised
// product answers its customer's name, so display names cannot tell them).
namespace UsbModelTraits {

// The HDQ-8A: probe types of its own and the container of backlight, tone and display
// options.
bool hasModelContainer(const Device &device);
// The DE-5+: its humidity probe type is always written as 0.
bool clearsHumidityProbeType(const Device &device);

} // namespace UsbModelTraits
