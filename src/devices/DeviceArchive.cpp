/*
 * Streams a recording into archive bytes and derives the object tree from those bytes.
 * Device::archivedData registers the archive classes, picks one of three key tables by how the
 * recording's times are kept, opens the root object on it and adds one entry per written key.
 * Entries are added without naming a key, so the add calls have to follow the order of rootKeys.
 * The tree forms, encode and decode, both go through the bytes.
 */
#include "devices/Device.h"

#include "devices/DeviceArchiveKeys.h"
#include "devices/DeviceClasses.h"
#include "devices/DeviceConfig.h"
#include "devices/statistics/DeviceStatistics.h"
#include "foundation/archive/ArchiveKeyTable.h"
#include "foundation/archive/KeyedArchiveWriter.h"
#include "foundation/dates/RecordingClock.h"
#include "foundation/model/DeviceLabelModel.h"
#include "foundation/model/UserLogModel.h"

#include <mutex>

// Writing a recording's archive. Records go straight from the list into the archive, one
// at a time: a full reading holds too many of them to build an object tree first.

namespace {

using Entry = KeyedArchiveWriter::Entry;

// The same ArchiveFields is refilled for each record, so writer.object has to run before the next
// toArchiveFields call. The returned entry is the finished list, which the caller still adds to
// its parent.
Entry writeRecords(KeyedArchiveWriter &writer, const DeviceDataRecordList &records)
{
    const ArchiveKeyTable &keys = DeviceDataRecord::archiveKeyTable();
    ArchiveFields fields;
    KeyedArchiveWriter::ArrayScope list = writer.beginArray();
    for (const DeviceDataRecord &record : records) {
        record.toArchiveFields(&fields);
        writer.add(list, writer.object(keys, fields));
    }
    return writer.end(list);
}

// An unset list returns entry 0 without opening an array, while a list that is set but empty
// becomes an empty array. Null pointers are skipped: entry, null, entry is written as two objects.
template <class Model>
Entry writeEntries(KeyedArchiveWriter &writer, const std::optional<QList<std::shared_ptr<Model>>> &entries)
{
    if (!entries)
        return 0;
    ArchiveFields fields;
    KeyedArchiveWriter::ArrayScope list = writer.beginArray();
    for (const std::shared_ptr<Model> &entry : *entries) {
        if (!entry)
            continue;
        entry->toArchiveFields(&fields);
        writer.add(list, writer.object(Model::archiveKeyTable(), fields));
    }
    return writer.end(list);
}

// Most derived class first: a class X with the superclasses A and B gives X, A, B, NSObject.
QStringList classChain(const QString &className)
{
    QStringList chain = DeviceClasses::superclasses(className);
    chain.prepend(className);
    chain.append(QStringLiteral("NSObject"));
    return chain;
}

} // namespace

namespace DeviceArchiveKeys {

namespace {

// Which of the two keys of the clock a table writes.
enum class Written { Neither, Clock, LocalTime };

// Nine keys that each table writes, then the two clock keys. For LocalTime the tenth key is
// corvaneLocalTime, written, and the eleventh corvaneClockOffset, only read; for Clock they swap,
// and for Neither both are only read. A new written key needs its add call at the same position in
// archivedData.
QList<ArchiveKey> rootKeys(Written written)
{
    const ArchiveKinds list = ArchiveKind::Array | ArchiveKind::Null;
    const ArchiveKinds object = ArchiveKind::Object | ArchiveKind::Null;
    const ArchiveKinds number = ArchiveKind::Number | ArchiveKind::Null;
    QList<ArchiveKey> keys{
        {QStringLiteral("config"), object},
        {QStringLiteral("statistics"), object},
        {QStringLiteral("RecordList"), list},
        {QStringLiteral("version"), number},
        {QStringLiteral("TagRecordList"), list},
        {QStringLiteral("label"), list},
        {QStringLiteral("log"), list},
        {QStringLiteral("mode"), number},
        {QStringLiteral("comProtolVer"), number},
    };
    // Written keys come before the keys only read.
    const ArchiveKey clock{QStringLiteral("corvaneClockOffset"), ArchiveKinds(ArchiveKind::Integer), false,
                           written != Written::Clock};
    const ArchiveKey localTime{QStringLiteral("corvaneLocalTime"), ArchiveKinds(ArchiveKind::Bool), false,
                               written != Written::LocalTime};
    if (written == Written::LocalTime)
        keys << localTime << clock;
    else
        keys << clock << localTime;
    return keys;
}

} // namespace

const ArchiveKeyTable &table()
{
    static const ArchiveKeyTable keys(QStringLiteral("Device"), {}, rootKeys(Written::Neither));
    return keys;
}

const ArchiveKeyTable &tableWithClock()
{
    static const ArchiveKeyTable keys(QStringLiteral("Device"), {}, rootKeys(Written::Clock));
    return keys;
}

const ArchiveKeyTable &tableInLocalTime()
{
    static const ArchiveKeyTable keys(QStringLiteral("Device"), {}, rootKeys(Written::LocalTime));
    return keys;
}

} // namespace DeviceArchiveKeys

namespace DeviceClasses {

void registerArchiveClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        ArchiveClassRegistry &archiveClasses = ArchiveClassRegistry::instance();
        const QStringList names = QStringList{QStringLiteral("Device"), QStringLiteral("UsbDevice"),
                                              QStringLiteral("ComDevice"), QStringLiteral("ComToUsbDevice"),
                                              QStringLiteral("ZI4DAD")}
                                  + modelClassNames();
        // The device classes share the plain table, so only the name and ancestors change per
        // turn. It lists both clock keys as read, though it writes neither.
        ArchiveClass cls = DeviceArchiveKeys::table().archiveClass();
        for (const QString &name : names) {
            cls.name = name;
            cls.superclasses = superclasses(name);
            archiveClasses.registerClass(cls);
        }
        // What a recording holds.
        DeviceConfig::registerArchiveClass();
        DeviceStatistics::registerArchiveClass();
        DeviceDataRecord::registerArchiveClass();
        UserLogModel::registerArchiveClass();
        DeviceLabelModel::registerArchiveClass();
    });
}

} // namespace DeviceClasses

// config and statistics have to be set, since both are dereferenced without a check.
QByteArray Device::archivedData(const Device &device)
{
    using namespace DeviceArchiveKeys;
    DeviceClasses::registerArchiveClasses();
    KeyedArchiveWriter writer;
    ArchiveFields fields;
    const std::optional<RecordingClock> clock = device.recordingClock();
    const bool inLocalTime = !clock && device.hasRecordingTime();
    // A clock decides first; local time is chosen only without a clock and with at least one time.
    // A recording without times gets the plain table and nine entries, the other two cases ten.
    // The last add below tests the same conditions, which keeps the entries in step with the
    // table.
    const ArchiveKeyTable &keys = clock ? tableWithClock() : inLocalTime ? tableInLocalTime() : table();
    KeyedArchiveWriter::ObjectScope root = writer.beginObject(keys, classChain(device.className()));
    device.config->toArchiveFields(&fields);
    writer.add(root, writer.object(DeviceConfig::archiveKeyTable(), fields));
    device.statistics->toArchiveFields(&fields);
    writer.add(root, writer.object(DeviceStatistics::archiveKeyTable(), fields));
    writer.add(root, writeRecords(writer, device.RecordList));
    // The format number, whatever an unarchived recording read back.
    writer.add(root, writer.value(ArchiveValue::fromInteger(1)));
    writer.add(root, writeRecords(writer, device.TagRecordList));
    writer.add(root, writeEntries(writer, device.deviceLabel));
    writer.add(root, writeEntries(writer, device.userLog));
    writer.add(root, writer.value(ArchiveValue::fromOptionalInteger(device.config->mode)));
    writer.add(root, writer.value(ArchiveValue::fromInteger(device.config->comProtolVer)));
    if (clock)
        writer.add(root, writer.value(ArchiveValue::fromInteger(clock->offsetSeconds())));
    else if (inLocalTime)
        writer.add(root, writer.value(ArchiveValue::fromBool(true)));
    return writer.finish(writer.end(root));
}

// The tree forms are the archive read back whole, so that they and the archive never differ.
ArchiveObjectPtr Device::encode() const
{
    // Gives nullptr when the bytes do not read back or their root is not an object.
    const std::optional<ArchiveValue> tree = KeyedUnarchiver::unarchive(archivedData(*this));
    return tree ? tree->object() : nullptr;
}

// Writes the tree out as bytes and reads them with unarchive, so a tree meets the same rules as a
// stored archive. No error pointer is passed, so a refusal shows only as nullptr.
std::shared_ptr<Device> Device::decode(const ArchiveObject &archive)
{
    DeviceClasses::registerArchiveClasses();
    // A shallow copy: the fields' lists are shared, not copied.
    return unarchive(KeyedArchiver::archivedData(ArchiveValue::fromObject(std::make_shared<ArchiveObject>(archive))));
}
