#include "devices/DeviceConfig.h"

#include "devices/codecs/NumberBytes.h"
#include "foundation/archive/ArchiveKeyTable.h"

#include <array>
#include <cmath>
#include <variant>

// The keyed-archive form of a parameter set. Its keys are a stored format shared with the
// data sets, ACVN files and "edct" templates written by earlier versions; keep every key,
// its spelling and its kind.

namespace {

using ConfigField = std::variant<DeviceConfig::Integer DeviceConfig::*, DeviceConfig::Decimal DeviceConfig::*,
                           DeviceConfig::Text DeviceConfig::*, DeviceConfig::Date DeviceConfig::*>;

struct ConfigKey
{
    const char *name;
    ConfigField field;
};

using C = DeviceConfig;

// In the order the archive lists them. "protolVer" is a plain integer and is handled apart;
// it sits between "sensorType" and "dailyExtremum".
const std::array keysBeforeProtolVer{
    ConfigKey{"deviceName", &C::deviceName},
    ConfigKey{"Serial", &C::Serial},
    ConfigKey{"TravelNum", &C::TravelNum},
    ConfigKey{"TravelDesc", &C::TravelDesc},
    ConfigKey{"Interval", &C::Interval},
    ConfigKey{"StartDelay", &C::StartDelay},
    ConfigKey{"StartTime", &C::StartTime},
    ConfigKey{"TemperatureAlarmValue1", &C::TemperatureAlarmValue1},
    ConfigKey{"ConfigureTime", &C::ConfigureTime},
    ConfigKey{"DeviceStatus", &C::DeviceStatus},
    ConfigKey{"StartMode", &C::StartMode},
    ConfigKey{"TempUnits", &C::TempUnits},
    ConfigKey{"MultiBoot", &C::MultiBoot},
    ConfigKey{"AllowPause", &C::AllowPause},
    ConfigKey{"TimeZone", &C::TimeZone},
    ConfigKey{"TimeZoneMin", &C::TimeZoneMin},
    ConfigKey{"TemporaryPDF", &C::TemporaryPDF},
    ConfigKey{"PDFLanguage", &C::PDFLanguage},
    ConfigKey{"Capaticy", &C::Capaticy},
    ConfigKey{"StopModeActual", &C::StopModeActual},
    ConfigKey{"StopMode", &C::StopMode},
    ConfigKey{"FirmwareVer", &C::FirmwareVer},
    ConfigKey{"CalibrationTemp", &C::CalibrationTemp},
    ConfigKey{"CalibrationHumi", &C::CalibrationHumi},
    ConfigKey{"isPasswordEnable", &C::isPasswordEnable},
    ConfigKey{"Password", &C::Password},
    ConfigKey{"isCSVEnable", &C::isCSVEnable},
    ConfigKey{"LoopWhenFull", &C::LoopWhenFull},
    ConfigKey{"Power", &C::Power},
    ConfigKey{"TempAlarmType", &C::TempAlarmType},
    ConfigKey{"TempAlarmHigh3", &C::TempAlarmHigh3},
    ConfigKey{"TempAlarmHigh2", &C::TempAlarmHigh2},
    ConfigKey{"TempAlarmHigh1", &C::TempAlarmHigh1},
    ConfigKey{"TempAlarmLow2", &C::TempAlarmLow2},
    ConfigKey{"TempAlarmLow1", &C::TempAlarmLow1},
    ConfigKey{"TempAlarmHighDelay3", &C::TempAlarmHighDelay3},
    ConfigKey{"TempAlarmHighDelay2", &C::TempAlarmHighDelay2},
    ConfigKey{"TempAlarmHighDelay1", &C::TempAlarmHighDelay1},
    ConfigKey{"TempAlarmLowDelay2", &C::TempAlarmLowDelay2},
    ConfigKey{"TempAlarmLowDelay1", &C::TempAlarmLowDelay1},
    ConfigKey{"TH3Type", &C::TH3Type},
    ConfigKey{"TH2Type", &C::TH2Type},
    ConfigKey{"TH1Type", &C::TH1Type},
    ConfigKey{"TL1Type", &C::TL1Type},
    ConfigKey{"TL2Type", &C::TL2Type},
    ConfigKey{"TL3Type", &C::TL3Type},
    ConfigKey{"HumiAlarmType", &C::HumiAlarmType},
    ConfigKey{"HumiAlarmHigh", &C::HumiAlarmHigh},
    ConfigKey{"HumiAlarmLow", &C::HumiAlarmLow},
    ConfigKey{"HumiAlarmHighDelay", &C::HumiAlarmHighDelay},
    ConfigKey{"HumiAlarmLowDelay", &C::HumiAlarmLowDelay},
    ConfigKey{"HHType", &C::HHType},
    ConfigKey{"HLType", &C::HLType},
    ConfigKey{"Prompttone", &C::KeyTone},
    ConfigKey{"Warningtone", &C::Alarmtone},
    ConfigKey{"WarningInterval", &C::WarningInterval},
    ConfigKey{"TimeShow", &C::TimeShow},
    // Older archives kept the backlight time under "TimeShow" (the later of two writes
    // under one key), losing the display time; it now has a key of its own.
    ConfigKey{"backLightTimeShow", &C::backLightTimeShow},
    ConfigKey{"IntervalShort", &C::IntervalShortened},
    ConfigKey{"StorageMode", &C::StorageMode},
    ConfigKey{"StorageModeUSB", &C::StorageModeUSB},
    ConfigKey{"TProbeType", &C::TProbeType},
    ConfigKey{"HProbeType", &C::HProbeType},
    ConfigKey{"station", &C::station},
    ConfigKey{"sensorType", &C::sensorType},
};

const char *const protolVerKey = "protolVer";

const std::array keysAfterProtolVer{
    ConfigKey{"dailyExtremum", &C::dailyExtremum},
    ConfigKey{"LedFlashing", &C::LedFlashing},
    ConfigKey{"USBStop", &C::USBStop},
    ConfigKey{"ConfigureCode", &C::ConfigureCode},
    ConfigKey{"customizedProductModel", &C::customizedProductModel},
    ConfigKey{"deviceProperties", &C::deviceProperties},
    ConfigKey{"protolVerNum", &C::protolVerNum},
    ConfigKey{"UpgradePassword", &C::UpgradePassword},
    ConfigKey{"TagSwitch", &C::TagSwitch},
    ConfigKey{"customizedURL", &C::customizedURL},
    ConfigKey{"NewProbeType", &C::NewProbeType},
    ConfigKey{"DailyExtremum6Pro", &C::DailyExtremum6Pro},
    ConfigKey{"lightDetection", &C::lightDetection},
    ConfigKey{"vibrationDetection", &C::vibrationDetection},
    ConfigKey{"parameterUnlocking", &C::parameterUnlocking},
    ConfigKey{"FirmwareVerLowBit", &C::FirmwareVerLowBit},
    ConfigKey{"FirmwareVerHightBit", &C::FirmwareVerHightBit},
    ConfigKey{"deviceRecordingMode", &C::deviceRecordingMode},
    ConfigKey{"DaylightSaving", &C::DaylightSaving},
};

// Every key in archive order with the property it carries ("protolVer" carries none: it is
// a plain integer handled apart), and for decimals the bit that remembers an integer kind.
struct ArchivedKey
{
    QString name;
    const ConfigField *field;
    int integerBit; // -1 unless a decimal
};

const std::vector<ArchivedKey> &archivedKeys()
{
    static const std::vector<ArchivedKey> list = [] {
        std::vector<ArchivedKey> keys;
        int decimals = 0;
        const auto add = [&](const ConfigKey &key) {
            const bool decimal = std::holds_alternative<DeviceConfig::Decimal DeviceConfig::*>(key.field);
            keys.push_back({QLatin1String(key.name), &key.field, decimal ? decimals++ : -1});
        };
        for (const ConfigKey &key : keysBeforeProtolVer)
            add(key);
        keys.push_back({QLatin1String(protolVerKey), nullptr, -1});
        for (const ConfigKey &key : keysAfterProtolVer)
            add(key);
        Q_ASSERT(decimals <= 32);
        return keys;
    }();
    return list;
}

// The largest whole number a double holds exactly.
constexpr double MaxExactInteger = 9007199254740992.0;

ArchiveValue encode(const DeviceConfig &c, const ArchivedKey &key)
{
    return std::visit(
        [&c, &key](auto member) -> ArchiveValue {
            const auto &value = c.*member;
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, DeviceConfig::Integer>) {
                return ArchiveValue::fromOptionalInteger(value);
            } else if constexpr (std::is_same_v<T, DeviceConfig::Decimal>) {
                const bool wasInteger = (c.archivedIntegerDecimals >> key.integerBit) & 1u;
                if (wasInteger && value && std::trunc(*value) == *value && std::fabs(*value) < MaxExactInteger)
                    return ArchiveValue::fromInteger(qint64(*value));
                return ArchiveValue::fromOptionalReal(value);
            } else if constexpr (std::is_same_v<T, DeviceConfig::Text>) {
                return ArchiveValue::fromOptionalString(value);
            } else {
                return ArchiveValue::fromOptionalDate(value);
            }
        },
        *key.field);
}

// A 32-bit real stored by an earlier version holds the logger's single-precision value;
// read it as the decimal it stands for.
std::optional<double> decimalOf(const ArchiveValue &v)
{
    if (v.kind() == ArchiveValue::Kind::Real32) {
        if (const auto r = v.toReal())
            return NumberBytes::singleToDecimal(static_cast<float>(*r));
    }
    if (v.kind() == ArchiveValue::Kind::String)
        return std::nullopt;
    return v.toReal();
}

// A value of another kind than the property's leaves the property absent rather than
// inventing a number from a text or the reverse.
void decode(DeviceConfig &c, const ArchivedKey &key, const ArchiveValue &v)
{
    std::visit(
        [&c, &v, &key](auto member) {
            auto &value = c.*member;
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, DeviceConfig::Integer>) {
                value = v.toInteger();
            } else if constexpr (std::is_same_v<T, DeviceConfig::Decimal>) {
                value = decimalOf(v);
                if (v.kind() == ArchiveValue::Kind::Integer)
                    c.archivedIntegerDecimals |= 1u << key.integerBit;
            } else if constexpr (std::is_same_v<T, DeviceConfig::Text>) {
                value = v.toString();
            } else {
                value = v.toDate();
            }
        },
        *key.field);
}

} // namespace

const QString &DeviceConfig::archiveClassName()
{
    static const QString name = QStringLiteral("DeviceConfig");
    return name;
}

const ArchiveKeyTable &DeviceConfig::archiveKeyTable()
{
    static const ArchiveKeyTable table = [] {
        // Any scalar or null under every key, so that an archive holding an unexpected kind
        // under one key still opens (that property stays absent).
        const ArchiveKinds scalar = ArchiveKind::Null | ArchiveKind::Number | ArchiveKind::String | ArchiveKind::Date;
        QList<ArchiveKey> keys;
        for (const ArchivedKey &key : archivedKeys())
            // Earlier versions encoded "protolVer" as a plain integer in the object itself.
            keys.append({key.name, scalar, key.field == nullptr});
        return ArchiveKeyTable(archiveClassName(), {}, keys);
    }();
    return table;
}

void DeviceConfig::toArchiveFields(ArchiveFields *fields) const
{
    const std::vector<ArchivedKey> &keys = archivedKeys();
    fields->reset(int(keys.size()));
    for (size_t position = 0; position < keys.size(); ++position) {
        const ArchivedKey &key = keys[position];
        fields->set(int(position), key.field ? encode(*this, key) : ArchiveValue::fromInteger(protolVer));
    }
}

DeviceConfig DeviceConfig::fromArchiveFields(const ArchiveFields &fields)
{
    DeviceConfig c;
    const std::vector<ArchivedKey> &keys = archivedKeys();
    for (size_t position = 0; position < keys.size(); ++position) {
        if (keys[position].field)
            decode(c, keys[position], fields.value(int(position)));
    }
    const ArchiveKeyTable &table = archiveKeyTable();
    // Archives written before the backlight time had its own key hold it under "TimeShow".
    if (!fields.get(table.position(QStringLiteral("backLightTimeShow"))))
        c.backLightTimeShow = fields.value(table.position(QStringLiteral("TimeShow"))).toInteger();

    const auto protol = fields.value(table.position(QLatin1String(protolVerKey))).toInteger();
    c.protolVer = (protol && *protol >= 0 && *protol <= 0xFFFFFFFFLL) ? static_cast<quint32>(*protol) : 0;
    return c;
}

ArchiveObjectPtr DeviceConfig::toArchiveObject() const
{
    return ArchiveTree::objectOf(*this);
}

DeviceConfig DeviceConfig::fromArchiveObject(const ArchiveObject &object)
{
    return ArchiveTree::modelOf<DeviceConfig>(object);
}

QStringList DeviceConfig::archiveKeys()
{
    QStringList keys;
    for (const ArchivedKey &key : archivedKeys())
        keys << key.name;
    return keys;
}

ArchiveClass DeviceConfig::archiveClass()
{
    return archiveKeyTable().archiveClass();
}
