#pragma once

#include <QString>

#include <optional>

// The USB location of a device as the loggers' original platform packs it: the bus number
// in the top byte, then one nibble per port of the path from the root hub, first port in
// the highest nibble. Linux names the same place in sysfs as "<bus>-<port>.<port>...", which
// stands in every device path below it, so the location is read from the path alone and
// stays known when the device is already gone.
std::optional<quint32> packUsbLocation(int bus, const QList<int> &ports);
// The location of the USB device a sysfs device path lies below, e.g.
// "/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2.3/1-2.3:1.0/0003:04D8:0133.0005/hidraw/hidraw3".
std::optional<quint32> usbLocationFromSysfsPath(const QString &devpath);
