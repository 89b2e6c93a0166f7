#include "devices/records/DeviceDataRecord.h"

#include "foundation/archive/KeyedArchiver.h"

// Keys and their order are those of the stored data sets and ACVN files. The four flags and
// the kind are plain values of the record's own dictionary, everything else is an object of
// its own (an absent one the archive's null), as the platform's archiver lays them out.
namespace {

const QString kDate = QStringLiteral("date");
const QString kTemperature = QStringLiteral("Temperature");
const QString kHumidity = QStringLiteral("Humidity");
const QString kIsLowBattery = QStringLiteral("isLowBattery");
const QString kSignBit = QStringLiteral("SignBit");
const QString kPauseBit = QStringLiteral("PauseBit");
const QString kStopBit = QStringLiteral("StopBit");
const QString kSymbolBit = QStringLiteral("SymbolBit");
const QString kLightSymbolBit = QStringLiteral("lightSymbolBit");
const QString kShakeSymbolBit = QStringLiteral("shakeSymbolBit");
const QString kFaultSymbolBit = QStringLiteral("faultSymbolBit");
const QString kFault2SymbolBit = QStringLiteral("fault2SymbolBit");
const QString kHumiSymbolBit = QStringLiteral("HumiSymbolBit");
const QString kFakerTemperature = QStringLiteral("fakerTemperature");
const QString kFakerHumidity = QStringLiteral("fakerHumidity");
const QString kIsHumError = QStringLiteral("isHumError");
const QString kIsTempError = QStringLiteral("isTempError");
const QString kIsExTempError = QStringLiteral("isExTempError");
const QString kNumberOfPauseBit = QStringLiteral("numberOfPauseBit");
const QString kDeviceType = QStringLiteral("deviceType");
const QString kPauseFlagBit = QStringLiteral("PauseFlagBit");

ArchiveValue flagValue(const std::optional<qint8> &flag)
{
    return flag ? ArchiveValue::fromInteger(*flag) : ArchiveValue();
}

std::optional<qint8> readFlag(const ArchiveObject &object, const QString &key)
{
    const ArchiveValue *value = object.value(key);
    if (!value)
        return std::nullopt;
    const auto number = value->toInteger();
    if (!number)
        return std::nullopt;
    return static_cast<qint8>(*number);
}

std::optional<float> readReal(const ArchiveObject &object, const QString &key)
{
    const ArchiveValue *value = object.value(key);
    if (!value)
        return std::nullopt;
    const auto number = value->toReal();
    if (!number)
        return std::nullopt;
    return static_cast<float>(*number);
}

bool readBool(const ArchiveObject &object, const QString &key)
{
    const ArchiveValue *value = object.value(key);
    return value && value->toBool().value_or(false);
}

} // namespace

const QString &DeviceDataRecord::archiveClassName()
{
    static const QString name = QStringLiteral("DeviceDataRecord");
    return name;
}

ArchiveObjectPtr DeviceDataRecord::toArchiveObject() const
{
    auto object = ArchiveObject::create(archiveClassName());
    object->append(kDate, ArchiveValue::fromOptionalDate(date));
    object->append(kTemperature, ArchiveValue::fromOptionalReal32(Temperature));
    object->append(kHumidity, ArchiveValue::fromOptionalReal32(Humidity));
    object->append(kIsLowBattery, ArchiveValue::fromBool(isLowBattery), true);
    object->append(kSignBit, flagValue(SignBit));
    object->append(kPauseBit, flagValue(PauseBit));
    object->append(kStopBit, flagValue(StopBit));
    object->append(kSymbolBit, flagValue(SymbolBit));
    object->append(kLightSymbolBit, flagValue(lightSymbolBit));
    object->append(kShakeSymbolBit, flagValue(shakeSymbolBit));
    object->append(kFaultSymbolBit, flagValue(faultSymbolBit));
    object->append(kFault2SymbolBit, flagValue(fault2SymbolBit));
    object->append(kHumiSymbolBit, flagValue(HumiSymbolBit));
    object->append(kFakerTemperature, ArchiveValue::fromOptionalReal32(fakerTemperature));
    object->append(kFakerHumidity, ArchiveValue::fromOptionalReal32(fakerHumidity));
    object->append(kIsHumError, ArchiveValue::fromBool(isHumError), true);
    object->append(kIsTempError, ArchiveValue::fromBool(isTempError), true);
    object->append(kIsExTempError, ArchiveValue::fromBool(isExTempError), true);
    object->append(kNumberOfPauseBit,
                   numberOfPauseBit ? ArchiveValue::fromInteger(*numberOfPauseBit) : ArchiveValue());
    object->append(kDeviceType, ArchiveValue::fromInteger(deviceType), true);
    object->append(kPauseFlagBit, flagValue(PauseFlagBit));
    return object;
}

DeviceDataRecord DeviceDataRecord::fromArchiveObject(const ArchiveObject &object)
{
    DeviceDataRecord record;
    if (const ArchiveValue *value = object.value(kDate))
        record.date = value->toDate();
    record.Temperature = readReal(object, kTemperature);
    record.Humidity = readReal(object, kHumidity);
    record.isLowBattery = readBool(object, kIsLowBattery);
    record.SignBit = readFlag(object, kSignBit);
    record.PauseBit = readFlag(object, kPauseBit);
    record.StopBit = readFlag(object, kStopBit);
    record.SymbolBit = readFlag(object, kSymbolBit);
    record.lightSymbolBit = readFlag(object, kLightSymbolBit);
    record.shakeSymbolBit = readFlag(object, kShakeSymbolBit);
    record.faultSymbolBit = readFlag(object, kFaultSymbolBit);
    record.fault2SymbolBit = readFlag(object, kFault2SymbolBit);
    record.HumiSymbolBit = readFlag(object, kHumiSymbolBit);
    record.fakerTemperature = readReal(object, kFakerTemperature);
    record.fakerHumidity = readReal(object, kFakerHumidity);
    record.isHumError = readBool(object, kIsHumError);
    record.isTempError = readBool(object, kIsTempError);
    record.isExTempError = readBool(object, kIsExTempError);
    if (const ArchiveValue *value = object.value(kNumberOfPauseBit)) {
        if (const auto number = value->toInteger())
            record.numberOfPauseBit = static_cast<int>(*number);
    }
    if (const ArchiveValue *value = object.value(kDeviceType))
        record.deviceType = static_cast<int>(value->toInteger().value_or(0));
    record.PauseFlagBit = readFlag(object, kPauseFlagBit);
    return record;
}

void DeviceDataRecord::registerArchiveClass()
{
    static const bool once = [] {
        const ArchiveKinds number = ArchiveKind::Number | ArchiveKind::Null;
        ArchiveClass cls;
        cls.name = archiveClassName();
        for (const QString *key :
             {&kTemperature, &kHumidity, &kIsLowBattery, &kSignBit, &kPauseBit, &kStopBit, &kSymbolBit,
              &kLightSymbolBit, &kShakeSymbolBit, &kFaultSymbolBit, &kFault2SymbolBit, &kHumiSymbolBit,
              &kFakerTemperature, &kFakerHumidity, &kIsHumError, &kIsTempError, &kIsExTempError,
              &kNumberOfPauseBit, &kDeviceType, &kPauseFlagBit})
            cls.keyKinds.insert(*key, number);
        cls.keyKinds.insert(kDate, ArchiveKind::Date | ArchiveKind::Null);
        ArchiveClassRegistry::instance().registerClass(cls);
        return true;
    }();
    Q_UNUSED(once);
}
