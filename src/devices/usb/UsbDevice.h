#pragma once

#include "devices/Device.h"

#include <atomic>

// The HID transport of USB loggers.
class UsbDevice : public Device
{
public:
    QString className() const override { return QStringLiteral("UsbDevice"); }

    // The USB identifiers a class stands for; each model answers its own.
    static int getVid() { return 0; }
    static int getPid() { return 0; }
    // The transport kind: 1 for HID.
    int getDeviceType() const { return 1; }

    // Set from the user interface to stop a running firmware transfer.
    std::atomic<bool> cancelFwDown{false};

protected:
    std::shared_ptr<Device> makeEmpty() const override { return std::make_shared<UsbDevice>(); }
};
