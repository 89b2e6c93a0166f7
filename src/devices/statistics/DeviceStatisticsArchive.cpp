/*
 * Converts a DeviceStatistics to and from its archive form through one shared table, in which each
 * key is paired with a pointer to the member it stores. The key table, the writer and the reader
 * walk that table in the same order, so an entry's index is also its position in ArchiveFields.
 * The member pointer's type picks the allowed archive kinds and the conversion through std::visit.
 * A property is therefore added or moved in fields() alone, but doing so shifts the positions
 * after it. StartRecordTimePosition relies on the start time staying first.
 */
#include "devices/statistics/DeviceStatistics.h"

#include "foundation/archive/ArchiveKeyTable.h"

#include <variant>

// The 45 keys, in the order the stored data sets and ACVN files list them. Every key is
// written, with the archive's null value where the property is absent.
namespace {

using S = DeviceStatistics;

using DateMember = std::optional<QDateTime> S::*;
using IntegerMember = std::optional<qint64> S::*;
using RealMember = std::optional<float> S::*;
using RecordMember = std::optional<DeviceDataRecord> S::*;
using Member = std::variant<DateMember, IntegerMember, RealMember, RecordMember>;

// The variant's alternative does the dispatching: a new member type needs an overload in KindsOf,
// Writer and Reader, or the visits do not compile.
struct StatisticsField
{
    QString key;
    Member member;
};

// Built once on first use. The order is part of the format: 13 general keys, then 4 for each of
// the 7 zones, then 4 closing ones, which makes 45.
const QList<StatisticsField> &fields()
{
    static const QList<StatisticsField> list = [] {
        QList<StatisticsField> f = {
            {QStringLiteral("StartRecordTime"), &S::StartRecordTime},
            {QStringLiteral("StopRecordTime"), &S::StopRecordTime},
            {QStringLiteral("Record1"), &S::Record1},
            {QStringLiteral("RecordCount"), &S::RecordCount},
            {QStringLiteral("MeanKineticTemp"), &S::MeanKineticTemp},
            {QStringLiteral("ElapsedTime"), &S::ElapsedTime},
            {QStringLiteral("MaxTemp"), &S::MaxTemp},
            {QStringLiteral("MinTemp"), &S::MinTemp},
            {QStringLiteral("AvgTemp"), &S::AvgTemp},
            {QStringLiteral("MaxHumi"), &S::MaxHumi},
            {QStringLiteral("MinHumi"), &S::MinHumi},
            {QStringLiteral("AvgHumi"), &S::AvgHumi},
            {QStringLiteral("lastRecord"), &S::lastRecord},
        };
        // Columns are State, Times and Count. Rows here and in starts must follow the order of
        // kAlarmZones, because the loop below uses one index for the zone's name and its members;
        // a swapped row would store one zone's figures under another's keys.
        const std::array<std::array<IntegerMember, 3>, 7> numbers = {{
            {&S::TH1State, &S::TH1Times, &S::TH1Count},
            {&S::TH2State, &S::TH2Times, &S::TH2Count},
            {&S::TH3State, &S::TH3Times, &S::TH3Count},
            {&S::TL1State, &S::TL1Times, &S::TL1Count},
            {&S::TL2State, &S::TL2Times, &S::TL2Count},
            {&S::HHState, &S::HHTimes, &S::HHCount},
            {&S::HLState, &S::HLTimes, &S::HLCount},
        }};
        const std::array<DateMember, 7> starts = {
            &S::TH1StartTime, &S::TH2StartTime, &S::TH3StartTime, &S::TL1StartTime,
            &S::TL2StartTime, &S::HHStartTime,  &S::HLStartTime,
        };
        // Zone i takes positions 13 + 4i to 16 + 4i, so the third zone (i = 2) has its State at 21
        // and its Count at 24.
        for (size_t i = 0; i < kAlarmZones.size(); ++i) {
            const QString name = S::zoneName(kAlarmZones[i]);
            f.append({name + QStringLiteral("State"), numbers[i][0]});
            f.append({name + QStringLiteral("StartTime"), starts[i]});
            f.append({name + QStringLiteral("Times"), numbers[i][1]});
            f.append({name + QStringLiteral("Count"), numbers[i][2]});
        }
        f.append({QStringLiteral("TempNormal"), &S::TempNormal});
        f.append({QStringLiteral("HumiNormal"), &S::HumiNormal});
        // These two keys start with a capital although their members do not; the key's spelling is
        // what goes into the archive.
        f.append({QStringLiteral("TempAlarmRecord"), &S::tempAlarmRecord});
        f.append({QStringLiteral("HumiAlarmRecord"), &S::humiAlarmRecord});
        return f;
    }();
    return list;
}

// Files written elsewhere carry the first key with a trailing blank; it is read after the
// 45 keys, in place of "StartRecordTime" when that is missing.
const int StartRecordTimePosition = 0;
// The trailing blank is what sets this key apart from the first one, so it must not be trimmed.
const QString kStartRecordTimeBlank = QStringLiteral("StartRecordTime ");

// Null is allowed for each type because an empty optional is written as null. Integers and reals
// share the Number kind, so the kind alone does not tell them apart.
struct KindsOf
{
    ArchiveKinds operator()(DateMember) const { return ArchiveKind::Date | ArchiveKind::Null; }
    ArchiveKinds operator()(IntegerMember) const { return ArchiveKind::Number | ArchiveKind::Null; }
    ArchiveKinds operator()(RealMember) const { return ArchiveKind::Number | ArchiveKind::Null; }
    ArchiveKinds operator()(RecordMember) const { return ArchiveKind::Object | ArchiveKind::Null; }
};

// Stores one member at the given position. It holds references, so it is built for a single visit
// and not kept.
struct Writer
{
    const S &stats;
    ArchiveFields &values;
    int position;
    void operator()(DateMember m) const { values.set(position, ArchiveValue::fromOptionalDate(stats.*m)); }
    void operator()(IntegerMember m) const { values.set(position, ArchiveValue::fromOptionalInteger(stats.*m)); }
    void operator()(RealMember m) const { values.set(position, ArchiveValue::fromOptionalReal32(stats.*m)); }
    void operator()(RecordMember m) const
    {
        const auto &record = stats.*m;
        values.set(position, record ? ArchiveValue::fromObject(record->toArchiveObject()) : ArchiveValue());
    }
};

// Counterpart of Writer: replaces one member with what the archive value converts to.
struct Reader
{
    S &stats;
    const ArchiveValue &value;
    void operator()(DateMember m) const { stats.*m = value.toDate(); }
    void operator()(IntegerMember m) const { stats.*m = value.toInteger(); }
    void operator()(RealMember m) const
    {
        const auto number = value.toReal();
        stats.*m = number ? std::optional<float>(static_cast<float>(*number)) : std::nullopt;
    }
    void operator()(RecordMember m) const
    {
        // A subclass of the record that this program does not know reads as the record.
        const ArchiveObjectPtr object = value.object();
        // The whole class list is searched, not just the object's own class, which is what lets a
        // subclass through. An object of another class, or a value without an object, clears the
        // member.
        if (object && object->classes().contains(DeviceDataRecord::archiveClassName()))
            stats.*m = DeviceDataRecord::fromArchiveObject(*object);
        else
            stats.*m = std::nullopt;
    }
};

} // namespace

const QString &DeviceStatistics::archiveClassName()
{
    static const QString name = QStringLiteral("DeviceStatistics");
    return name;
}

// The key with the blank goes last, at position 45, so that positions 0 to 44 stay equal to the
// indexes of fields().
const ArchiveKeyTable &DeviceStatistics::archiveKeyTable()
{
    static const ArchiveKeyTable table = [] {
        QList<ArchiveKey> keys;
        for (const StatisticsField &field : fields())
            keys.append({field.key, std::visit(KindsOf{}, field.member)});
        keys.append({kStartRecordTimeBlank, ArchiveKind::Date | ArchiveKind::Null, false, true});
        return ArchiveKeyTable(archiveClassName(), {}, keys);
    }();
    return table;
}

// Sizes the values to the key table, one more than fields() has. The loop does not set the last
// position, which belongs to the key with the blank, so the start time is written under its normal
// key.
void DeviceStatistics::toArchiveFields(ArchiveFields *values) const
{
    values->reset(archiveKeyTable().size());
    const QList<StatisticsField> &list = fields();
    for (int position = 0; position < list.size(); ++position)
        std::visit(Writer{*this, *values, position}, list[position].member);
}

// Starts from a default DeviceStatistics; where the archive gives no value for a key, the member
// keeps that default.
DeviceStatistics DeviceStatistics::fromArchiveFields(const ArchiveFields &values)
{
    DeviceStatistics stats;
    const QList<StatisticsField> &list = fields();
    for (int position = 0; position < list.size(); ++position) {
        const ArchiveValue *value = values.get(position);
        // The second key is consulted only when get() returns no value at all. A null stored under
        // the normal key is still a value and is read as such.
        if (!value && position == StartRecordTimePosition)
            value = values.get(archiveKeyTable().position(kStartRecordTimeBlank));
        if (value)
            std::visit(Reader{stats, *value}, list[position].member);
    }
    return stats;
}

ArchiveObjectPtr DeviceStatistics::toArchiveObject() const
{
    return ArchiveTree::objectOf(*this);
}

DeviceStatistics DeviceStatistics::fromArchiveObject(const ArchiveObject &object)
{
    return ArchiveTree::modelOf<DeviceStatistics>(object);
}

// Record1, lastRecord and the two alarm keys hold DeviceDataRecord objects, so that class is
// registered along with this one.
void DeviceStatistics::registerArchiveClass()
{
    DeviceDataRecord::registerArchiveClass();
    archiveKeyTable().registerClass();
}
