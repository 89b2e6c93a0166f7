#pragma once

#include "devices/Device.h"

#include <functional>

// The logger plugged in now, for the panels that act on it (stop, quick format, firmware).
// A panel may show a display copy of the logger (the threshold editor's, carrying the same
// identifier) or a stored data set; only the connected logger object talks to the logger.
namespace ConnectedLogger {

// The device manager's logger while it is connected, else nothing.
DevicePtr current();
// The connected logger that `shown` stands for: the logger itself, or a copy of it carrying
// its identifier. Nothing for a stored data set or when no logger is connected.
DevicePtr behind(const Device *shown);

// Replaces where the connected logger is found (tests); an empty source restores the
// device manager.
void setSource(std::function<DevicePtr()> source);

} // namespace ConnectedLogger
