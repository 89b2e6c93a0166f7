#pragma once

#include "devices/Device.h"

// The serial transport of loggers behind a USB-to-serial bridge.
class ComDevice : public Device
{
public:
    QString className() const override { return QStringLiteral("ComDevice"); }

    // Records per record group of the serial record read.
    virtual int getCountPerGroup() const;

protected:
    std::shared_ptr<Device> makeEmpty() const override { return std::make_shared<ComDevice>(); }
};
