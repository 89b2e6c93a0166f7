#pragma once

#include "devices/Device.h"

#include <memory>
#include <vector>

// The loggers the session has taken up since they were plugged in: shown on the pages and
// read, unless the user declined the read (the device password) or continuous configuration
// took them to the settings page instead. A logger object lives as long as its plug-in
// (plugged in again, it is another object), so one that becomes the connected logger again
// after another one went is known by its object: its pages come back, and it is read again
// only when the user asks, instead of being stored a second time.
class TakenUpLoggers
{
public:
    void add(const DevicePtr &logger);
    bool contains(const DevicePtr &logger) const;

private:
    // Weak: the session keeps no logger alive after its unplug.
    std::vector<std::weak_ptr<Device>> m_loggers;
};
