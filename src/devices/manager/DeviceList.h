#pragma once

#include <QList>
#include <QString>

// One supported USB identity: a logger that is an HID device ("hid"), or a USB-to-serial
// bridge a serial logger sits behind ("com").
struct DeviceListEntry
{
    qint32 vid = 0;
    qint32 pid = 0;
    QString type;

    bool isHid() const { return type == QLatin1String("hid"); }
};

// The entries of the resource "DeviceList.plist" (root key "DeviceList"); empty when the
// file is missing or unreadable, and then no logger is recognised.
QList<DeviceListEntry> loadDeviceList(const QString &path = QStringLiteral(":/DeviceList.plist"));

// The first entry for a vendor and product pair, whatever its type.
const DeviceListEntry *findDeviceListEntry(const QList<DeviceListEntry> &list, qint32 vid, qint32 pid);
