#include "devices/records/DeviceDataRecord.h"

#include "foundation/KeyedArchiver.h"

// Keys and their order are those of the stored data sets and ACVN files.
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
    object->set(kDate, ArchiveValue::fromOptionalDate(date));
    object->set(kTemperature, ArchiveValue::fromOptionalReal32(Temperature));
    object->set(kHumidity, ArchiveValue::fromOptionalReal32(Humidity));
    object->set(kIsLowBattery, ArchiveValue::fromBool(isLowBattery));
    object->set(kSignBit, flagValue(SignBit));
    object->set(kPauseBit, flagValue(PauseBit));
    object->set(kStopBit, flagValue(StopBit));
    object->set(kSymbolBit, flagValue(SymbolBit));
    object->set(kLightSymbolBit, flagValue(lightSymbolBit));
    object->set(kShakeSymbolBit, flagValue(shakeSymbolBit));
    object->set(kFaultSymbolBit, flagValue(faultSymbolBit));
    object->set(kFault2SymbolBit, flagValue(fault2SymbolBit));
    object->set(kHumiSymbolBit, flagValue(HumiSymbolBit));
    object->set(kFakerTemperature, ArchiveValue::fromOptionalReal32(fakerTemperature));
    object->set(kFakerHumidity, ArchiveValue::fromOptionalReal32(fakerHumidity));
    object->set(kIsHumError, ArchiveValue::fromBool(isHumError));
    object->set(kIsTempError, ArchiveValue::fromBool(isTempError));
    object->set(kIsExTempError, ArchiveValue::fromBool(isExTempError));
    object->set(kNumberOfPauseBit, numberOfPauseBit ? ArchiveValue::fromInteger(*numberOfPauseBit) : ArchiveValue());
    object->set(kDeviceType, ArchiveValue::fromInteger(deviceType));
    object->set(kPauseFlagBit, flagValue(PauseFlagBit));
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
