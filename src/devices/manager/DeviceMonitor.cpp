/*
 * Passes hotplug events from a source to one delegate, dropping arrivals that the device list does
 * not contain. The delegate has to be set before start(), which already reports the loggers
 * present.
 */
#include "devices/manager/DeviceMonitor.h"

#include "devices/manager/UdevHotplugSource.h"

#include <QDebug>

DeviceMonitor::DeviceMonitor(std::unique_ptr<HotplugSource> source)
    : m_source(source ? std::move(source) : std::make_unique<UdevHotplugSource>())
{
}

DeviceMonitor::~DeviceMonitor() = default;

DeviceMonitor &DeviceMonitor::shareInstance()
{
    static DeviceMonitor monitor;
    return monitor;
}

bool DeviceMonitor::start(const QList<DeviceListEntry> &deviceList)
{
    // Stored before the source starts, because arrivals reported during its start are checked
    // against this list.
    m_deviceConfigList = deviceList;
    return m_source->start(
        [this](const HotplugArrival &a) { deviceConnected(a.pid, a.vid, a.location, a.node); },
        [this](quint32 location) { deviceDisConnected(location); });
}

void DeviceMonitor::deviceConnected(qint32 pid, qint32 vid, quint32 locationID, const QString &path)
{
    qDebug("Device Connected %d,%d", pid, vid);
    if (!findDeviceListEntry(m_deviceConfigList, vid, pid))
        return;
    if (m_delegate)
        m_delegate->didDeviceConnected(pid, vid, locationID, path);
}

void DeviceMonitor::deviceDisConnected(quint32 locationID)
{
    // Removals carry no vendor or product, so they cannot be filtered here.
    qDebug("Device DisConnected");
    if (m_delegate)
        m_delegate->didDeviceDisconnected(locationID);
}
