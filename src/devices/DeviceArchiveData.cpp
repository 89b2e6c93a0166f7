/*
 * Converts between a recording and its archive bytes by way of an object tree. Writing takes the
 * tree from encode and serializes it; reading parses the bytes into a tree and passes its root
 * object to decode. Both directions first make sure that the archive classes are registered, with
 * their ancestors and the kinds of value each root key may hold.
 */
#include "devices/Device.h"

#include "devices/DeviceClasses.h"
#include "devices/DeviceConfig.h"
#include "devices/statistics/DeviceStatistics.h"
#include "foundation/archive/KeyedArchiver.h"
#include "foundation/model/DeviceLabelModel.h"
#include "foundation/model/UserLogModel.h"

#include <mutex>

namespace DeviceClasses {

void registerArchiveClasses()
{
    static std::once_flag once;
    // The once flag lets both directions call this each time, from any thread, while the registry
    // is filled a single time.
    std::call_once(once, [] {
        const ArchiveKinds list = ArchiveKind::Array | ArchiveKind::Null;
        // Each key admits null beside its proper kind.
        const QHash<QString, ArchiveKinds> rootKeys = {
            {QStringLiteral("config"), ArchiveKind::Object | ArchiveKind::Null},
            {QStringLiteral("statistics"), ArchiveKind::Object | ArchiveKind::Null},
            {QStringLiteral("RecordList"), list},
            {QStringLiteral("version"), ArchiveKind::Number | ArchiveKind::Null},
            {QStringLiteral("TagRecordList"), list},
            {QStringLiteral("label"), list},
            {QStringLiteral("log"), list},
            {QStringLiteral("mode"), ArchiveKind::Number | ArchiveKind::Null},
            {QStringLiteral("comProtolVer"), ArchiveKind::Number | ArchiveKind::Null},
        };
        ArchiveClassRegistry &archiveClasses = ArchiveClassRegistry::instance();
        const QStringList names = QStringList{QStringLiteral("Device"), QStringLiteral("UsbDevice"),
                                              QStringLiteral("ComDevice"), QStringLiteral("ComToUsbDevice"),
                                              QStringLiteral("ZI4DAD")}
                                  + modelClassNames();
        for (const QString &name : names)
            archiveClasses.registerClass({name, superclasses(name), rootKeys, false});
        // What a recording holds.
        DeviceConfig::registerArchiveClass();
        DeviceStatistics::registerArchiveClass();
        DeviceDataRecord::registerArchiveClass();
        archiveClasses.registerClass(UserLogModel::archiveClass());
        archiveClasses.registerClass(DeviceLabelModel::archiveClass());
    });
}

} // namespace DeviceClasses

QByteArray Device::archivedData(const Device &device)
{
    DeviceClasses::registerArchiveClasses();
    return KeyedArchiver::archivedData(ArchiveValue::fromObject(device.encode()));
}

std::shared_ptr<Device> Device::unarchive(const QByteArray &data, QString *error)
{
    DeviceClasses::registerArchiveClasses();
    const std::optional<ArchiveValue> root = KeyedUnarchiver::unarchive(data, error);
    // The reader was handed error as well, so the reason for unreadable bytes is left to it.
    if (!root)
        return nullptr;
    const ArchiveObjectPtr object = root->object();
    std::shared_ptr<Device> device = object ? decode(*object) : nullptr;
    // One message covers two cases: a root that is not an object, for which decode is not called,
    // and a decode that gave nullptr. Callers may pass no error pointer.
    if (!device && error)
        *error = QStringLiteral("the archive does not hold a logger recording");
    return device;
}
