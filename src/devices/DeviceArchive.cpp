#include "devices/Device.h"

#include "devices/DeviceClasses.h"
#include "devices/DeviceConfig.h"
#include "devices/statistics/DeviceStatistics.h"

namespace {

const QString kConfig = QStringLiteral("config");
const QString kStatistics = QStringLiteral("statistics");
const QString kRecordList = QStringLiteral("RecordList");
const QString kVersion = QStringLiteral("version");
const QString kTagRecordList = QStringLiteral("TagRecordList");
const QString kLabel = QStringLiteral("label");
const QString kLog = QStringLiteral("log");
// Kept beside the parameter set, whose own archive leaves them out: without them a stored
// 0xD008/0xD009 recording or a serial logger's sensor generation would be lost.
const QString kMode = QStringLiteral("mode");
const QString kComProtolVer = QStringLiteral("comProtolVer");

ArchiveValue recordsValue(const DeviceDataRecordList &records)
{
    ArchiveValue::Array array;
    array.reserve(records.size());
    for (const DeviceDataRecord &record : records)
        array.append(ArchiveValue::fromObject(record.toArchiveObject()));
    return ArchiveValue::fromArray(std::move(array));
}

DeviceDataRecordList recordsFrom(const ArchiveValue &value)
{
    DeviceDataRecordList records;
    const ArchiveValue::Array *array = value.array();
    if (!array)
        return records;
    records.reserve(array->size());
    for (const ArchiveValue &element : *array) {
        if (const ArchiveObjectPtr object = element.object())
            records.append(DeviceDataRecord::fromArchiveObject(*object));
    }
    return records;
}

} // namespace

ArchiveObjectPtr Device::encode() const
{
    QStringList chain = DeviceClasses::superclasses(className());
    chain.prepend(className());
    ArchiveObjectPtr object = ArchiveObject::create(className(), chain);

    object->set(kConfig, ArchiveValue::fromObject(config->toArchiveObject()));
    object->set(kStatistics, ArchiveValue::fromObject(statistics->toArchiveObject()));
    object->set(kRecordList, recordsValue(RecordList));
    object->set(kVersion, ArchiveValue::fromInteger(1));
    object->set(kTagRecordList, recordsValue(TagRecordList));
    object->set(kLabel, encodeSignatures());
    object->set(kLog, encodeAuditEntries());
    object->set(kMode, ArchiveValue::fromOptionalInteger(config->mode));
    object->set(kComProtolVer, ArchiveValue::fromInteger(config->comProtolVer));
    return object;
}

std::shared_ptr<Device> Device::decode(const ArchiveObject &archive)
{
    // The archived class, or the nearest class of its chain that we know.
    std::shared_ptr<Device> device = DeviceClasses::create(archive.className());
    for (const QString &name : archive.classes()) {
        if (device)
            break;
        device = DeviceClasses::create(name);
    }
    if (!device)
        return nullptr;

    // A missing parameter set or statistics reads as an empty one: every caller asks them.
    if (const ArchiveObjectPtr object = archive.get(kConfig).object())
        device->config = std::make_shared<DeviceConfig>(DeviceConfig::fromArchiveObject(*object));
    if (const ArchiveObjectPtr object = archive.get(kStatistics).object())
        device->statistics = std::make_shared<DeviceStatistics>(DeviceStatistics::fromArchiveObject(*object));
    device->statistics->config = device->config;

    device->RecordList = recordsFrom(archive.get(kRecordList));
    device->version = archive.get(kVersion).toInteger();
    device->TagRecordList = recordsFrom(archive.get(kTagRecordList));
    device->decodeAuditEntries(archive.get(kLog));
    device->decodeSignatures(archive.get(kLabel));

    if (archive.contains(kMode))
        device->config->mode = archive.get(kMode).toInteger();
    if (const std::optional<qint64> generation = archive.get(kComProtolVer).toInteger();
        generation && *generation >= 0 && *generation <= 0xFFFFFFFFLL)
        device->config->comProtolVer = static_cast<quint32>(*generation);
    return device;
}
