/*
 * Answers from the udev database: the path is resolved to a device number, the number to a udev
 * device, and that device's USB ancestor gives the two identifiers. A step that fails ends the
 * lookup with no answer. Each call makes its own udev context, so no state is kept between calls.
 */
#include "devices/transport/SerialBridgeLookup.h"

#include <libudev.h>
#include <sys/stat.h>

#include <memory>

namespace {

struct UdevDeleter
{
    void operator()(udev *context) const { udev_unref(context); }
    void operator()(udev_device *device) const { udev_device_unref(device); }
};

std::optional<quint16> hexAttribute(udev_device *device, const char *name)
{
    const char *text = udev_device_get_sysattr_value(device, name);
    if (!text)
        return std::nullopt;
    bool ok = false;
    // Parsed as base 16, so "1a86" gives 0x1a86.
    const uint value = QByteArray(text).trimmed().toUInt(&ok, 16);
    // A value wider than 16 bits is refused, since the cast below would silently cut it.
    if (!ok || value > 0xFFFF)
        return std::nullopt;
    return quint16(value);
}

class UdevSerialBridgeLookup final : public SerialBridgeLookup
{
public:
    std::optional<UsbParent> usbParentOf(const QString &path) const override
    {
        struct stat info = {};
        if (::stat(path.toLocal8Bit().constData(), &info) != 0 || !S_ISCHR(info.st_mode))
            return std::nullopt;
        // Declared before the node, so it is released after it.
        std::unique_ptr<udev, UdevDeleter> context(udev_new());
        if (!context)
            return std::nullopt;
        std::unique_ptr<udev_device, UdevDeleter> node(udev_device_new_from_devnum(context.get(), 'c', info.st_rdev));
        if (!node)
            return std::nullopt;
        // Owned by the node: not released separately.
        udev_device *usb = udev_device_get_parent_with_subsystem_devtype(node.get(), "usb", "usb_device");
        if (!usb)
            return std::nullopt;
        const auto vendor = hexAttribute(usb, "idVendor");
        const auto product = hexAttribute(usb, "idProduct");
        if (!vendor || !product)
            return std::nullopt;
        return UsbParent{*vendor, *product};
    }
};

} // namespace

const SerialBridgeLookup &SerialBridgeLookup::system()
{
    static const UdevSerialBridgeLookup lookup;
    return lookup;
}
