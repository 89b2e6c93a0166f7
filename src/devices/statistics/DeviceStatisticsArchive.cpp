#include "devices/statistics/DeviceStatistics.h"

#include "foundation/archive/KeyedArchiver.h"

#include <variant>

// The 45 keys, in the order the stored data sets and ACVN files list them. Every key is
// written, with the archive's null value where the property is absent.
namespace {

using S = DeviceStatistics;

const QString kStartRecordTime = QStringLiteral("StartRecordTime");
// Files written elsewhere carry this key with a trailing blank.
const QString kStartRecordTimeBlank = QStringLiteral("StartRecordTime ");

struct DateKey
{
    QString key;
    std::optional<QDateTime> S::*member;
};
struct IntegerKey
{
    QString key;
    std::optional<qint64> S::*member;
};
struct RealKey
{
    QString key;
    std::optional<float> S::*member;
};
struct RecordKey
{
    QString key;
    std::optional<DeviceDataRecord> S::*member;
};
using Field = std::variant<DateKey, IntegerKey, RealKey, RecordKey>;

const QList<Field> &fields()
{
    static const QList<Field> list = [] {
        QList<Field> f = {
            DateKey{kStartRecordTime, &S::StartRecordTime},
            DateKey{QStringLiteral("StopRecordTime"), &S::StopRecordTime},
            RecordKey{QStringLiteral("Record1"), &S::Record1},
            IntegerKey{QStringLiteral("RecordCount"), &S::RecordCount},
            RealKey{QStringLiteral("MeanKineticTemp"), &S::MeanKineticTemp},
            IntegerKey{QStringLiteral("ElapsedTime"), &S::ElapsedTime},
            RealKey{QStringLiteral("MaxTemp"), &S::MaxTemp},
            RealKey{QStringLiteral("MinTemp"), &S::MinTemp},
            RealKey{QStringLiteral("AvgTemp"), &S::AvgTemp},
            RealKey{QStringLiteral("MaxHumi"), &S::MaxHumi},
            RealKey{QStringLiteral("MinHumi"), &S::MinHumi},
            RealKey{QStringLiteral("AvgHumi"), &S::AvgHumi},
            RecordKey{QStringLiteral("lastRecord"), &S::lastRecord},
        };
        const std::array<std::array<std::optional<qint64> S::*, 3>, 7> numbers = {{
            {&S::TH1State, &S::TH1Times, &S::TH1Count},
            {&S::TH2State, &S::TH2Times, &S::TH2Count},
            {&S::TH3State, &S::TH3Times, &S::TH3Count},
            {&S::TL1State, &S::TL1Times, &S::TL1Count},
            {&S::TL2State, &S::TL2Times, &S::TL2Count},
            {&S::HHState, &S::HHTimes, &S::HHCount},
            {&S::HLState, &S::HLTimes, &S::HLCount},
        }};
        const std::array<std::optional<QDateTime> S::*, 7> starts = {
            &S::TH1StartTime, &S::TH2StartTime, &S::TH3StartTime, &S::TL1StartTime,
            &S::TL2StartTime, &S::HHStartTime,  &S::HLStartTime,
        };
        for (size_t i = 0; i < kAlarmZones.size(); ++i) {
            const QString name = S::zoneName(kAlarmZones[i]);
            f.append(IntegerKey{name + QStringLiteral("State"), numbers[i][0]});
            f.append(DateKey{name + QStringLiteral("StartTime"), starts[i]});
            f.append(IntegerKey{name + QStringLiteral("Times"), numbers[i][1]});
            f.append(IntegerKey{name + QStringLiteral("Count"), numbers[i][2]});
        }
        f.append(IntegerKey{QStringLiteral("TempNormal"), &S::TempNormal});
        f.append(IntegerKey{QStringLiteral("HumiNormal"), &S::HumiNormal});
        f.append(RecordKey{QStringLiteral("TempAlarmRecord"), &S::tempAlarmRecord});
        f.append(RecordKey{QStringLiteral("HumiAlarmRecord"), &S::humiAlarmRecord});
        return f;
    }();
    return list;
}

struct Writer
{
    const S &stats;
    ArchiveObject &object;
    void operator()(const DateKey &f) const { object.append(f.key, ArchiveValue::fromOptionalDate(stats.*f.member)); }
    void operator()(const IntegerKey &f) const
    {
        object.append(f.key, ArchiveValue::fromOptionalInteger(stats.*f.member));
    }
    void operator()(const RealKey &f) const { object.append(f.key, ArchiveValue::fromOptionalReal32(stats.*f.member)); }
    void operator()(const RecordKey &f) const
    {
        const auto &record = stats.*f.member;
        object.append(f.key, record ? ArchiveValue::fromObject(record->toArchiveObject()) : ArchiveValue());
    }
};

struct Reader
{
    S &stats;
    const ArchiveValue &value;
    void operator()(const DateKey &f) const { stats.*f.member = value.toDate(); }
    void operator()(const IntegerKey &f) const { stats.*f.member = value.toInteger(); }
    void operator()(const RealKey &f) const
    {
        const auto number = value.toReal();
        stats.*f.member = number ? std::optional<float>(static_cast<float>(*number)) : std::nullopt;
    }
    void operator()(const RecordKey &f) const
    {
        const ArchiveObjectPtr object = value.object();
        if (object && object->className() == DeviceDataRecord::archiveClassName())
            stats.*f.member = DeviceDataRecord::fromArchiveObject(*object);
        else
            stats.*f.member = std::nullopt;
    }
};

// What the unarchiver accepts under each key.
struct KindsOf
{
    ArchiveKinds operator()(const DateKey &) const { return ArchiveKind::Date | ArchiveKind::Null; }
    ArchiveKinds operator()(const IntegerKey &) const { return ArchiveKind::Number | ArchiveKind::Null; }
    ArchiveKinds operator()(const RealKey &) const { return ArchiveKind::Number | ArchiveKind::Null; }
    ArchiveKinds operator()(const RecordKey &) const { return ArchiveKind::Object | ArchiveKind::Null; }
};

QString keyOf(const Field &field)
{
    return std::visit([](const auto &f) { return f.key; }, field);
}

} // namespace

const QString &DeviceStatistics::archiveClassName()
{
    static const QString name = QStringLiteral("DeviceStatistics");
    return name;
}

ArchiveObjectPtr DeviceStatistics::toArchiveObject() const
{
    auto object = ArchiveObject::create(archiveClassName());
    for (const Field &field : fields())
        std::visit(Writer{*this, *object}, field);
    return object;
}

DeviceStatistics DeviceStatistics::fromArchiveObject(const ArchiveObject &object)
{
    DeviceStatistics stats;
    for (const Field &field : fields()) {
        const QString key = keyOf(field);
        const ArchiveValue *value = object.value(key);
        if (!value && key == kStartRecordTime)
            value = object.value(kStartRecordTimeBlank);
        if (value)
            std::visit(Reader{stats, *value}, field);
    }
    return stats;
}

void DeviceStatistics::registerArchiveClass()
{
    DeviceDataRecord::registerArchiveClass();
    static const bool once = [] {
        ArchiveClass cls;
        cls.name = archiveClassName();
        for (const Field &field : fields())
            cls.keyKinds.insert(keyOf(field), std::visit(KindsOf{}, field));
        cls.keyKinds.insert(kStartRecordTimeBlank, ArchiveKind::Date | ArchiveKind::Null);
        ArchiveClassRegistry::instance().registerClass(cls);
        return true;
    }();
    Q_UNUSED(once);
}
