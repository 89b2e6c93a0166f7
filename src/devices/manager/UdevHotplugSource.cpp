/*
 * Reports the hidraw and tty nodes that sit below a USB device as they come and go, through
 * libudev on the Qt event loop. start() keeps the two handlers, begins listening and then walks
 * the nodes already present; later events reach readEvents() through a socket notifier. Both paths
 * end in report(), so the arrival handler can already be called from within start().
 */
#include "devices/manager/UdevHotplugSource.h"

#include "devices/manager/UsbLocation.h"

#include <QDebug>
#include <QLoggingCategory>
#include <QSocketNotifier>

#include <libudev.h>

namespace {

Q_LOGGING_CATEGORY(lcHotplug, "corvane.hotplug")

QString text(const char *s)
{
    return s ? QString::fromUtf8(s) : QString();
}

} // namespace

UdevHotplugSource::UdevHotplugSource() = default;

UdevHotplugSource::~UdevHotplugSource()
{
    // The notifier watches a descriptor that belongs to the monitor, so it has to go before the
    // monitor is released.
    m_notifier.reset();
    if (m_monitor)
        udev_monitor_unref(m_monitor);
    if (m_udev)
        udev_unref(m_udev);
}

bool UdevHotplugSource::start(ArrivalHandler arrived, RemovalHandler removed)
{
    m_arrived = std::move(arrived);
    m_removed = std::move(removed);
    m_udev = udev_new();
    if (!m_udev) {
        qCWarning(lcHotplug) << "udev is not available: loggers are not detected";
        return false;
    }
    m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
    if (m_monitor) {
        udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "hidraw", nullptr);
        udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "tty", nullptr);
        // Listening begins before the enumeration below, so a logger plugged in between the two is
        // not missed, though both may then report it. If listening fails, the enumeration still
        // runs and start() still returns true.
        if (udev_monitor_enable_receiving(m_monitor) == 0) {
            m_notifier = std::make_unique<QSocketNotifier>(udev_monitor_get_fd(m_monitor), QSocketNotifier::Read);
            QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { readEvents(); });
        } else {
            qCWarning(lcHotplug) << "cannot receive udev events: loggers plugged in later are not detected";
        }
    }

    // Loggers that were plugged in before the program started.
    udev_enumerate *enumerate = udev_enumerate_new(m_udev);
    udev_enumerate_add_match_subsystem(enumerate, "hidraw");
    udev_enumerate_add_match_subsystem(enumerate, "tty");
    udev_enumerate_scan_devices(enumerate);
    udev_list_entry *entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate))
    {
        udev_device *device = udev_device_new_from_syspath(m_udev, udev_list_entry_get_name(entry));
        if (device) {
            report(device, true);
            udev_device_unref(device);
        }
    }
    udev_enumerate_unref(enumerate);
    return true;
}

void UdevHotplugSource::readEvents()
{
    // One wake-up can stand for several queued events, so this reads until the monitor has no
    // more.
    while (udev_device *device = udev_monitor_receive_device(m_monitor)) {
        const QString action = text(udev_device_get_action(device));
        if (action == QLatin1String("add"))
            report(device, true);
        else if (action == QLatin1String("remove"))
            report(device, false);
        udev_device_unref(device);
    }
}

void UdevHotplugSource::report(udev_device *device, bool added)
{
    const std::optional<quint32> location = usbLocationFromSysfsPath(text(udev_device_get_devpath(device)));
    if (!location)
        return; // not below a USB device (a virtual console, a built-in port)
    // A removal is told by location alone, read from the device path, because the attributes of a
    // device that is gone can no longer be read.
    if (!added) {
        if (m_removed)
            m_removed(*location);
        return;
    }
    udev_device *usb = udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_device");
    if (!usb)
        return;
    bool vidOk = false, pidOk = false;
    HotplugArrival arrival;
    // The ids are hexadecimal text: "04d8" gives 1240. A missing attribute becomes an empty
    // string, which fails the parse and drops the arrival below.
    arrival.vid = text(udev_device_get_sysattr_value(usb, "idVendor")).toInt(&vidOk, 16);
    arrival.pid = text(udev_device_get_sysattr_value(usb, "idProduct")).toInt(&pidOk, 16);
    arrival.location = *location;
    arrival.node = text(udev_device_get_devnode(device));
    arrival.isHid = text(udev_device_get_subsystem(device)) == QLatin1String("hidraw");
    if (vidOk && pidOk && !arrival.node.isEmpty() && m_arrived)
        m_arrived(arrival);
}
