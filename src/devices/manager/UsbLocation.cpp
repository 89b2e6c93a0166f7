#include "devices/manager/UsbLocation.h"

#include <QRegularExpression>
#include <QStringList>

std::optional<quint32> packUsbLocation(int bus, const QList<int> &ports)
{
    // Six nibbles below the bus byte; a port number must fit a nibble.
    if (bus < 0 || bus > 255 || ports.size() > 6)
        return std::nullopt;
    quint32 location = quint32(bus) << 24;
    int shift = 20;
    for (int port : ports) {
        if (port < 1 || port > 15)
            return std::nullopt;
        location |= quint32(port) << shift;
        shift -= 4;
    }
    return location;
}

std::optional<quint32> usbLocationFromSysfsPath(const QString &devpath)
{
    // The deepest "<bus>-<port>[.<port>...]" component (without an interface suffix) is the
    // USB device itself.
    static const QRegularExpression portPath(QStringLiteral("^(\\d+)-(\\d+(?:\\.\\d+)*)$"));
    std::optional<quint32> location;
    for (const QString &part : devpath.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = portPath.match(part);
        if (!m.hasMatch())
            continue;
        QList<int> ports;
        for (const QString &p : m.captured(2).split(QLatin1Char('.')))
            ports << p.toInt();
        location = packUsbLocation(m.captured(1).toInt(), ports);
    }
    return location;
}
