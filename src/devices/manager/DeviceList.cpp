/*
 * Reads the supported USB identities from a property list and looks them up by vendor and product.
 */
#include "devices/manager/DeviceList.h"

#include "foundation/archive/PropertyListResource.h"

#include <QVariantList>
#include <QVariantMap>

QList<DeviceListEntry> loadDeviceList(const QString &path)
{
    QList<DeviceListEntry> list;
    const std::optional<QVariant> root = readPropertyList(path);
    if (!root || root->typeId() != QMetaType::QVariantMap)
        return list;
    for (const QVariant &item : root->toMap().value(QStringLiteral("DeviceList")).toList()) {
        const QVariantMap map = item.toMap();
        bool vidOk = false, pidOk = false;
        DeviceListEntry entry;
        entry.vid = map.value(QStringLiteral("Vid")).toInt(&vidOk);
        entry.pid = map.value(QStringLiteral("Pid")).toInt(&pidOk);
        entry.type = map.value(QStringLiteral("type")).toString();
        // A missing or non-numeric Vid or Pid drops the entry. The type is not checked, so an
        // entry without one counts as not HID.
        if (vidOk && pidOk)
            list.append(entry);
    }
    return list;
}

// The pointer refers into the list and is valid only while that list lives unchanged.
const DeviceListEntry *findDeviceListEntry(const QList<DeviceListEntry> &list, qint32 vid, qint32 pid)
{
    for (const DeviceListEntry &entry : list) {
        if (entry.vid == vid && entry.pid == pid)
            return &entry;
    }
    return nullptr;
}
