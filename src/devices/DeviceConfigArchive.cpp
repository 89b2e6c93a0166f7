#include "devices/DeviceConfig.h"

#include "devices/codecs/NumberBytes.h"
#include "foundation/archive/KeyedArchiver.h"

#include <array>
#include <variant>

// The keyed-archive form of a parameter set. Its keys are a stored format shared with the
// data sets, ACVN files and "edct" templates written by earlier versions; keep every key,
// its spelling and its kind.

namespace {

using Field = std::variant<DeviceConfig::Integer DeviceConfig::*, DeviceConfig::Decimal DeviceConfig::*,
                           DeviceConfig::Text DeviceConfig::*, DeviceConfig::Date DeviceConfig::*>;

struct Key
{
    const char *name;
    Field field;
};

using C = DeviceConfig;

// In the order the archive lists them. "protolVer" is a plain integer and is handled apart;
// it sits between "sensorType" and "dailyExtremum".
const std::array keysBeforeProtolVer{
    Key{"deviceName", &C::deviceName},
    Key{"Serial", &C::Serial},
    Key{"TravelNum", &C::TravelNum},
    Key{"TravelDesc", &C::TravelDesc},
    Key{"Interval", &C::Interval},
    Key{"StartDelay", &C::StartDelay},
    Key{"StartTime", &C::StartTime},
    Key{"TemperatureAlarmValue1", &C::TemperatureAlarmValue1},
    Key{"ConfigureTime", &C::ConfigureTime},
    Key{"DeviceStatus", &C::DeviceStatus},
    Key{"StartMode", &C::StartMode},
    Key{"TempUnits", &C::TempUnits},
    Key{"MultiBoot", &C::MultiBoot},
    Key{"AllowPause", &C::AllowPause},
    Key{"TimeZone", &C::TimeZone},
    Key{"TimeZoneMin", &C::TimeZoneMin},
    Key{"TemporaryPDF", &C::TemporaryPDF},
    Key{"PDFLanguage", &C::PDFLanguage},
    Key{"Capaticy", &C::Capaticy},
    Key{"StopModeActual", &C::StopModeActual},
    Key{"StopMode", &C::StopMode},
    Key{"FirmwareVer", &C::FirmwareVer},
    Key{"CalibrationTemp", &C::CalibrationTemp},
    Key{"CalibrationHumi", &C::CalibrationHumi},
    Key{"isPasswordEnable", &C::isPasswordEnable},
    Key{"Password", &C::Password},
    Key{"isCSVEnable", &C::isCSVEnable},
    Key{"LoopWhenFull", &C::LoopWhenFull},
    Key{"Power", &C::Power},
    Key{"TempAlarmType", &C::TempAlarmType},
    Key{"TempAlarmHigh3", &C::TempAlarmHigh3},
    Key{"TempAlarmHigh2", &C::TempAlarmHigh2},
    Key{"TempAlarmHigh1", &C::TempAlarmHigh1},
    Key{"TempAlarmLow2", &C::TempAlarmLow2},
    Key{"TempAlarmLow1", &C::TempAlarmLow1},
    Key{"TempAlarmHighDelay3", &C::TempAlarmHighDelay3},
    Key{"TempAlarmHighDelay2", &C::TempAlarmHighDelay2},
    Key{"TempAlarmHighDelay1", &C::TempAlarmHighDelay1},
    Key{"TempAlarmLowDelay2", &C::TempAlarmLowDelay2},
    Key{"TempAlarmLowDelay1", &C::TempAlarmLowDelay1},
    Key{"TH3Type", &C::TH3Type},
    Key{"TH2Type", &C::TH2Type},
    Key{"TH1Type", &C::TH1Type},
    Key{"TL1Type", &C::TL1Type},
    Key{"TL2Type", &C::TL2Type},
    Key{"TL3Type", &C::TL3Type},
    Key{"HumiAlarmType", &C::HumiAlarmType},
    Key{"HumiAlarmHigh", &C::HumiAlarmHigh},
    Key{"HumiAlarmLow", &C::HumiAlarmLow},
    Key{"HumiAlarmHighDelay", &C::HumiAlarmHighDelay},
    Key{"HumiAlarmLowDelay", &C::HumiAlarmLowDelay},
    Key{"HHType", &C::HHType},
    Key{"HLType", &C::HLType},
    Key{"Prompttone", &C::KeyTone},
    Key{"Warningtone", &C::Alarmtone},
    Key{"WarningInterval", &C::WarningInterval},
    Key{"TimeShow", &C::TimeShow},
    // Older archives kept the backlight time under "TimeShow" (the later of two writes
    // under one key), losing the display time; it now has a key of its own.
    Key{"backLightTimeShow", &C::backLightTimeShow},
    Key{"IntervalShort", &C::IntervalShortened},
    Key{"StorageMode", &C::StorageMode},
    Key{"StorageModeUSB", &C::StorageModeUSB},
    Key{"TProbeType", &C::TProbeType},
    Key{"HProbeType", &C::HProbeType},
    Key{"station", &C::station},
    Key{"sensorType", &C::sensorType},
};

const char *const protolVerKey = "protolVer";

const std::array keysAfterProtolVer{
    Key{"dailyExtremum", &C::dailyExtremum},
    Key{"LedFlashing", &C::LedFlashing},
    Key{"USBStop", &C::USBStop},
    Key{"ConfigureCode", &C::ConfigureCode},
    Key{"customizedProductModel", &C::customizedProductModel},
    Key{"deviceProperties", &C::deviceProperties},
    Key{"protolVerNum", &C::protolVerNum},
    Key{"UpgradePassword", &C::UpgradePassword},
    Key{"TagSwitch", &C::TagSwitch},
    Key{"customizedURL", &C::customizedURL},
    Key{"NewProbeType", &C::NewProbeType},
    Key{"DailyExtremum6Pro", &C::DailyExtremum6Pro},
    Key{"lightDetection", &C::lightDetection},
    Key{"vibrationDetection", &C::vibrationDetection},
    Key{"parameterUnlocking", &C::parameterUnlocking},
    Key{"FirmwareVerLowBit", &C::FirmwareVerLowBit},
    Key{"FirmwareVerHightBit", &C::FirmwareVerHightBit},
    Key{"deviceRecordingMode", &C::deviceRecordingMode},
    Key{"DaylightSaving", &C::DaylightSaving},
};

ArchiveValue encode(const DeviceConfig &c, const Field &field)
{
    return std::visit(
        [&c](auto member) -> ArchiveValue {
            const auto &value = c.*member;
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, DeviceConfig::Integer>)
                return ArchiveValue::fromOptionalInteger(value);
            else if constexpr (std::is_same_v<T, DeviceConfig::Decimal>)
                return ArchiveValue::fromOptionalReal(value);
            else if constexpr (std::is_same_v<T, DeviceConfig::Text>)
                return ArchiveValue::fromOptionalString(value);
            else
                return ArchiveValue::fromOptionalDate(value);
        },
        field);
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
void decode(DeviceConfig &c, const Field &field, const ArchiveValue &v)
{
    std::visit(
        [&c, &v](auto member) {
            auto &value = c.*member;
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, DeviceConfig::Integer>)
                value = v.toInteger();
            else if constexpr (std::is_same_v<T, DeviceConfig::Decimal>)
                value = decimalOf(v);
            else if constexpr (std::is_same_v<T, DeviceConfig::Text>)
                value = v.toString();
            else
                value = v.toDate();
        },
        field);
}

} // namespace

const QString &DeviceConfig::archiveClassName()
{
    static const QString name = QStringLiteral("DeviceConfig");
    return name;
}

ArchiveObjectPtr DeviceConfig::toArchiveObject() const
{
    auto object = ArchiveObject::create(archiveClassName());
    for (const Key &key : keysBeforeProtolVer)
        object->set(QLatin1String(key.name), encode(*this, key.field));
    // Earlier versions encoded it as a plain integer in the object itself, not as an object.
    object->setInline(QLatin1String(protolVerKey), ArchiveValue::fromInteger(protolVer));
    for (const Key &key : keysAfterProtolVer)
        object->set(QLatin1String(key.name), encode(*this, key.field));
    return object;
}

DeviceConfig DeviceConfig::fromArchiveObject(const ArchiveObject &object)
{
    DeviceConfig c;
    for (const Key &key : keysBeforeProtolVer)
        decode(c, key.field, object.get(QLatin1String(key.name)));
    for (const Key &key : keysAfterProtolVer)
        decode(c, key.field, object.get(QLatin1String(key.name)));
    // Archives written before the backlight time had its own key hold it under "TimeShow".
    if (!object.contains(QStringLiteral("backLightTimeShow")))
        c.backLightTimeShow = object.get(QStringLiteral("TimeShow")).toInteger();

    const auto protol = object.get(QLatin1String(protolVerKey)).toInteger();
    c.protolVer = (protol && *protol >= 0 && *protol <= 0xFFFFFFFFLL) ? static_cast<quint32>(*protol) : 0;
    return c;
}

QStringList DeviceConfig::archiveKeys()
{
    QStringList keys;
    for (const Key &key : keysBeforeProtolVer)
        keys << QLatin1String(key.name);
    keys << QLatin1String(protolVerKey);
    for (const Key &key : keysAfterProtolVer)
        keys << QLatin1String(key.name);
    return keys;
}

ArchiveClass DeviceConfig::archiveClass()
{
    const ArchiveKinds scalar = ArchiveKind::Null | ArchiveKind::Number | ArchiveKind::String | ArchiveKind::Date;
    ArchiveClass cls;
    cls.name = archiveClassName();
    for (const QString &key : archiveKeys())
        cls.keyKinds.insert(key, scalar);
    return cls;
}
