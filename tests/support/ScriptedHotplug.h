#pragma once

#include "devices/manager/HotplugSource.h"

#include <QList>

// A hotplug source the test drives by hand: it keeps the manager's handlers so the test can
// announce a logger's arrival or removal when it chooses. Loggers in `present` are announced
// as soon as the manager starts listening, as the udev source does with those already plugged.
class ScriptedHotplug : public HotplugSource
{
public:
    bool start(ArrivalHandler arrivalHandler, RemovalHandler removalHandler) override
    {
        arrived = std::move(arrivalHandler);
        removed = std::move(removalHandler);
        for (const HotplugArrival &a : present)
            arrived(a);
        return true;
    }
    QList<HotplugArrival> present;
    ArrivalHandler arrived;
    RemovalHandler removed;
};
