#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// The USB device a serial node belongs to.
struct UsbParent
{
    quint16 vendorId = 0;
    quint16 productId = 0;
};

// Tells which USB device a serial device node hangs off. The system's answer comes from the
// device database (libudev); tests answer for pseudo-terminals that stand in for bridges.
class SerialBridgeLookup
{
public:
    virtual ~SerialBridgeLookup() = default;
    // Nothing for a node without a USB parent (a built-in port, a pseudo-terminal) or one
    // that is not a character device.
    virtual std::optional<UsbParent> usbParentOf(const QString &path) const = 0;

    // The lookup through libudev.
    static const SerialBridgeLookup &system();
};
