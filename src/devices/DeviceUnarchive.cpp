#include "devices/Device.h"

#include "devices/DeviceArchiveKeys.h"
#include "devices/DeviceClasses.h"
#include "devices/DeviceConfig.h"
#include "devices/records/KeylessClock.h"
#include "devices/statistics/DeviceStatistics.h"
#include "foundation/archive/ArchiveKeyTable.h"
#include "foundation/archive/KeyedArchiveReader.h"
#include "foundation/dates/RecordingClock.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "foundation/model/DeviceLabelModel.h"
#include "foundation/model/UserLogModel.h"

// Reading a recording's archive in one pass from its bytes into the recording: the records
// of a full reading are decoded where they lie, without an object tree in between. Values
// of the wrong kind are left out and logged; a malformed archive is refused whole.

namespace {

using Ref = KeyedArchiveReader::Ref;
using namespace DeviceArchiveKeys;

class RecordingReader
{
public:
    explicit RecordingReader(KeyedArchiveReader &reader)
        : m_reader(reader)
    {
    }

    // The value under a root key, when present and of a kind the key accepts.
    std::optional<ArchiveValue> scalar(Key key) const
    {
        const Ref ref = m_refs[key];
        if (ref == KeyedArchiveReader::NoRef)
            return std::nullopt;
        std::optional<ArchiveValue> value = m_reader.value(ref);
        if (value && !table().admits(key, *value)) {
            m_reader.logLeftOut(table().className(), table().key(key).name, value->kindName());
            return std::nullopt;
        }
        return value;
    }

    template <class Model>
    std::optional<Model> object(Key key) const
    {
        ArchiveFields fields;
        if (m_reader.readObject(m_refs[key], Model::archiveKeyTable(), &fields))
            return Model::fromArchiveFields(fields);
        leftOut(m_refs[key], table().key(key).name);
        return std::nullopt;
    }

    // The objects of the list under `key`, each read into its model; nothing when the key
    // holds no list. `reserve` is told how many there are before the first is added: the
    // reader has made sure that the archive can afford them.
    template <class Model, class Reserve, class Add>
    bool list(Key key, Reserve reserve, Add add) const
    {
        const ArchiveKeyTable &keys = Model::archiveKeyTable();
        std::vector<Ref> members;
        if (!m_reader.readList(m_refs[key], &members, quint64(keys.size()))) {
            leftOut(m_refs[key], table().key(key).name);
            return false;
        }
        reserve(qsizetype(members.size()));
        ArchiveFields fields;
        for (const Ref member : members) {
            if (m_reader.readObject(member, keys, &fields))
                add(Model::fromArchiveFields(fields));
            else
                leftOut(member, table().key(key).name);
        }
        return true;
    }

    std::vector<Ref> m_refs;
    QStringList m_classes;

private:
    void leftOut(Ref ref, const QString &key) const
    {
        if (!m_reader.failed() && !m_reader.holdsNull(ref))
            m_reader.logLeftOut(table().className(), key, QStringLiteral("a value of another kind"));
    }

    KeyedArchiveReader &m_reader;
};

template <class Model>
std::optional<QList<std::shared_ptr<Model>>> entries(const RecordingReader &recording, Key key)
{
    QList<std::shared_ptr<Model>> list;
    const auto reserve = [&](qsizetype count) { list.reserve(count); };
    if (!recording.list<Model>(key, reserve, [&](Model model) { list.append(std::make_shared<Model>(std::move(model))); }))
        return std::nullopt;
    return list;
}

DeviceDataRecordList records(const RecordingReader &recording, Key key)
{
    DeviceDataRecordList list;
    // Appended one by one, a full reading's list would be moved to a larger block again and again.
    recording.list<DeviceDataRecord>(
        key, [&](qsizetype count) { list.reserve(count); }, [&](DeviceDataRecord record) { list.append(std::move(record)); });
    return list;
}

} // namespace

std::shared_ptr<Device> Device::unarchive(const QByteArray &data, QString *error)
{
    DeviceClasses::registerArchiveClasses();
    KeyedArchiveReader reader;
    RecordingReader recording(reader);
    const bool isRecording = reader.open(data) && reader.readObjectRefs(reader.root(), table(), &recording.m_refs, &recording.m_classes);

    // The archived class, or the nearest class of its chain that we know.
    std::shared_ptr<Device> device;
    for (const QString &name : std::as_const(recording.m_classes)) {
        if ((device = DeviceClasses::create(name)))
            break;
    }
    if (!isRecording || !device) {
        if (error)
            *error = reader.failed() ? reader.error() : localizedString(QStringLiteral("存档中没有记录仪的记录"));
        return nullptr;
    }

    // A missing parameter set reads as an empty one: every caller asks it.
    if (auto config = recording.object<DeviceConfig>(Config))
        device->config = std::make_shared<DeviceConfig>(std::move(*config));
    std::optional<DeviceStatistics> statistics = recording.object<DeviceStatistics>(Statistics);
    const bool hasStatistics = statistics.has_value();
    if (statistics)
        device->statistics = std::make_shared<DeviceStatistics>(std::move(*statistics));
    device->statistics->config = device->config;

    device->RecordList = records(recording, DeviceArchiveKeys::RecordList);
    if (const auto version = recording.scalar(Version))
        device->version = version->toInteger();
    device->TagRecordList = records(recording, DeviceArchiveKeys::TagRecordList);
    device->userLog = entries<UserLogModel>(recording, Log);
    device->deviceLabel = entries<DeviceLabelModel>(recording, Label);

    if (const auto mode = recording.scalar(Mode))
        device->config->mode = mode->toInteger();
    if (const auto value = recording.scalar(ComProtolVer)) {
        const std::optional<qint64> generation = value->toInteger();
        if (generation && *generation >= 0 && *generation <= 0xFFFFFFFFLL)
            device->config->comProtolVer = static_cast<quint32>(*generation);
    }

    // The clock the recording's times were read on, when they were read on one, or that they
    // are instants shown in the computer's local time. An offset no zone has is no clock: the
    // archive is then read as one that says neither.
    std::optional<RecordingClock> clock;
    if (const auto value = recording.scalar(ClockOffset)) {
        if (const std::optional<qint64> offset = value->toInteger())
            clock = RecordingClock::ofKeptOffset(*offset);
        if (!clock)
            reader.logLeftOut(table().className(), table().key(ClockOffset).name, QStringLiteral("an offset beyond any zone's"));
    }
    const std::optional<ArchiveValue> localTime = recording.scalar(LocalTime);
    const bool inLocalTime = !clock && localTime && localTime->toBool().value_or(false);

    if (reader.failed()) {
        if (error)
            *error = reader.error();
        return nullptr;
    }
    // An archive that says neither: another program's, or an earlier build's.
    if (!clock && !inLocalTime)
        clock = KeylessClock::of(device->RecordList, device->config->Interval);
    if (clock)
        device->readTimesOn(*clock);
    // Pages and reports take a reading's figures from its statistics; an archive without
    // them gets them from its records.
    if (!hasStatistics)
        device->statisticsFromRecords();
    return device;
}

std::optional<RecordingClock> Device::archivedClock(const QByteArray &data)
{
    DeviceClasses::registerArchiveClasses();
    KeyedArchiveReader reader;
    RecordingReader recording(reader);
    if (!reader.open(data) || !reader.readObjectRefs(reader.root(), table(), &recording.m_refs, &recording.m_classes))
        return std::nullopt;
    const std::optional<ArchiveValue> value = recording.scalar(ClockOffset);
    const std::optional<qint64> offset = value ? value->toInteger() : std::nullopt;
    return offset ? RecordingClock::ofKeptOffset(*offset) : std::nullopt;
}
