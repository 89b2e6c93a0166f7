#pragma once

#include <QtGlobal>

// Receives the progress of a record read, on the reading thread.
class DeviceDelegate
{
public:
    virtual ~DeviceDelegate() = default;
    // total: records the read expects; current: records read so far.
    virtual void readDataProgress(qint64 total, qint64 current) = 0;
};
