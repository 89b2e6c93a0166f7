#pragma once

#include <QString>

#include <functional>

// Where plug-in and removal events come from: udev on this system, a script in the tests.
// An arrival carries the USB identity of the device the node belongs to; a removal only its
// location, which is all the manager compares.
struct HotplugArrival
{
    qint32 vid = 0;
    qint32 pid = 0;
    quint32 location = 0;
    QString node;      // "/dev/hidraw3", "/dev/ttyUSB0"
    bool isHid = true; // an hidraw node; false for a serial port
};

class HotplugSource
{
public:
    using ArrivalHandler = std::function<void(const HotplugArrival &)>;
    using RemovalHandler = std::function<void(quint32 location)>;

    virtual ~HotplugSource() = default;
    // Starts watching; reports the devices already present through `arrived` first.
    virtual bool start(ArrivalHandler arrived, RemovalHandler removed) = 0;
};
