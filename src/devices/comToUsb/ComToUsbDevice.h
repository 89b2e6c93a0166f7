#pragma once

#include "devices/usb/UsbDevice.h"

// Serial-protocol loggers behind a bridge that presents itself as a HID device. Their
// settings block carries alarm fields these loggers do not have.
class ComToUsbDevice : public UsbDevice
{
public:
    QString className() const override { return QStringLiteral("ComToUsbDevice"); }

    // The HID settings read, then setUnuseProperty.
    bool readSetting() override;
    // Marks the limits these loggers lack as not in use and clears their delays and zone
    // types, so that reports and alarm zones ignore them.
    void setUnuseProperty();

protected:
    std::shared_ptr<Device> makeEmpty() const override { return std::make_shared<ComToUsbDevice>(); }
};
