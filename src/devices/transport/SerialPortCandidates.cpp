/*
 * Picks candidate nodes in two steps: the file name is checked first, then the vendor of the USB
 * parent that the given lookup reports. Sorting happens in between, so the returned paths are
 * already in order.
 */
#include "devices/transport/SerialPortCandidates.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>

namespace SerialPortCandidates {

bool isKnownBridge(quint16 vendorId)
{
    switch (vendorId) {
    case 0x1a86: // WCH
    case 0x10c4: // Silicon Labs
    case 0x0403: // FTDI
    case 0x067b: // Prolific
        return true;
    default:
        return false;
    }
}

bool isUsbSerialNodeName(const QString &name)
{
    // \z matches at the very end only, where $ would also let a trailing newline through.
    static const QRegularExpression pattern(QStringLiteral("\\Atty(USB|ACM)[0-9]+\\z"));
    return pattern.match(name).hasMatch();
}

QStringList list(const QString &directory, const SerialBridgeLookup &bridges)
{
    const QDir dir(directory);
    QStringList names;
    // Device nodes are not regular files, so without QDir::System they would be missing from the
    // listing.
    for (const QString &name : dir.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        if (isUsbSerialNodeName(name))
            names.append(name);
    }
    // The names differ only in their kind and their number.
    const auto key = [](const QString &name) {
        // ttyUSB10 becomes (ttyUSB, 10) and sorts after (ttyUSB, 2); compared as text it would
        // come first.
        const qsizetype digits = name.indexOf(QRegularExpression(QStringLiteral("[0-9]")));
        return std::make_pair(name.left(digits), name.mid(digits).toULongLong());
    };
    std::sort(names.begin(), names.end(), [&](const QString &a, const QString &b) { return key(a) < key(b); });

    QStringList paths;
    for (const QString &name : std::as_const(names)) {
        const QString path = dir.filePath(name);
        const std::optional<UsbParent> parent = bridges.usbParentOf(path);
        if (parent && isKnownBridge(parent->vendorId))
            paths.append(path);
    }
    return paths;
}

} // namespace SerialPortCandidates
