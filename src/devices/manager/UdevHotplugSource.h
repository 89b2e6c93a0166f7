#pragma once

#include "devices/manager/HotplugSource.h"

#include <QHash>

#include <memory>

class QSocketNotifier;
struct udev;
struct udev_monitor;
struct udev_device;

// Hot-plug through libudev: hidraw and tty nodes that sit below a USB device, watched on
// the main loop through a socket notifier, after one enumeration of what is present.
class UdevHotplugSource : public HotplugSource
{
public:
    UdevHotplugSource();
    ~UdevHotplugSource() override;

    bool start(ArrivalHandler arrived, RemovalHandler removed) override;

private:
    void readEvents();
    void report(udev_device *device, bool added);

    udev *m_udev = nullptr;
    udev_monitor *m_monitor = nullptr;
    std::unique_ptr<QSocketNotifier> m_notifier;
    ArrivalHandler m_arrived;
    RemovalHandler m_removed;
};
