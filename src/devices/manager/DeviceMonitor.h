#pragma once

#include "devices/manager/DeviceList.h"
#include "devices/manager/HotplugSource.h"

#include <memory>

// Receives the monitor's reports: listed loggers plugged in, and every removal.
class DeviceMonitorDelegate
{
public:
    virtual ~DeviceMonitorDelegate() = default;
    virtual void didDeviceConnected(qint32 pid, qint32 vid, quint32 locationID, const QString &path) = 0;
    virtual void didDeviceDisconnected(quint32 locationID) = 0;
};

// Watches for loggers being plugged in and removed: forwards arrivals whose vendor and
// product stand in the device list, and every removal (the manager compares locations).
class DeviceMonitor
{
public:
    // The udev source of this system unless one is given.
    explicit DeviceMonitor(std::unique_ptr<HotplugSource> source = {});
    ~DeviceMonitor();

    static DeviceMonitor &shareInstance();

    void setDelegate(DeviceMonitorDelegate *delegate) { m_delegate = delegate; }
    DeviceMonitorDelegate *delegate() const { return m_delegate; }

    // Stores the list and starts watching; loggers already present are reported at once.
    bool start(const QList<DeviceListEntry> &deviceList);

    // The common entries of every arrival and removal.
    void deviceConnected(qint32 pid, qint32 vid, quint32 locationID, const QString &path);
    void deviceDisConnected(quint32 locationID);

private:
    std::unique_ptr<HotplugSource> m_source;
    QList<DeviceListEntry> m_deviceConfigList;
    DeviceMonitorDelegate *m_delegate = nullptr;
};
