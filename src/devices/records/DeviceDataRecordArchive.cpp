/*
 * Converts a record to and from the positional fields of an archive. The enum gives each value its
 * position, archiveKeyTable() gives the same position its key name and accepted kinds, and the two
 * field methods write and read through the enum. Absent optionals are written as null and come
 * back absent, while plain flags fall back to their defaults. A change to the stored layout
 * therefore touches the enum, the table and both methods together.
 */
#include "devices/records/DeviceDataRecord.h"

#include "foundation/archive/ArchiveKeyTable.h"

// Keys and their order are those of the stored data sets and ACVN files. The four flags and
// the kind are plain values of the record's own dictionary, everything else is an object of
// its own (an absent one the archive's null), as the platform's archiver lays them out.
namespace {

// Each enumerator is the index of its row in archiveKeyTable(): kSignBit is 4 and "SignBit" is the
// fifth row. An entry inserted or moved in only one of the two places would store the values after
// it under the wrong keys, and the compiler would not notice.
enum RecordKey {
    kDate,
    kTemperature,
    kHumidity,
    kIsLowBattery,
    kSignBit,
    kPauseBit,
    kStopBit,
    kSymbolBit,
    kLightSymbolBit,
    kShakeSymbolBit,
    kFaultSymbolBit,
    kFault2SymbolBit,
    kHumiSymbolBit,
    kFakerTemperature,
    kFakerHumidity,
    kIsHumError,
    kIsTempError,
    kIsExTempError,
    kNumberOfPauseBit,
    kDeviceType,
    kPauseFlagBit,
};

ArchiveValue flagValue(const std::optional<qint8> &flag)
{
    // A flag of 0 is written as the number 0 and an absent flag as a null value, so "not set" and
    // "not known" stay distinct after a round trip.
    return flag ? ArchiveValue::fromInteger(*flag) : ArchiveValue();
}

// Gives nothing when the field holds no integer, which keeps an absent flag absent instead of
// turning it into 0.
std::optional<qint8> readFlag(const ArchiveFields &fields, RecordKey key)
{
    const auto number = fields.value(key).toInteger();
    return number ? std::optional<qint8>(static_cast<qint8>(*number)) : std::nullopt;
}

std::optional<float> readReal(const ArchiveFields &fields, RecordKey key)
{
    // The archive value is read as a general real and narrowed to the float the record holds; a
    // null stays an absent reading and does not become 0 degrees.
    const auto number = fields.value(key).toReal();
    return number ? std::optional<float>(static_cast<float>(*number)) : std::nullopt;
}

bool readBool(const ArchiveFields &fields, RecordKey key)
{
    // The plain flags have no absent state, so a field without a usable value reads as false, the
    // same as the member's default.
    return fields.value(key).toBool().value_or(false);
}

} // namespace

const QString &DeviceDataRecord::archiveClassName()
{
    // A function-local static is built on first use, so the key table below can rely on the name
    // whatever the order of static initialisation.
    static const QString name = QStringLiteral("DeviceDataRecord");
    return name;
}

const ArchiveKeyTable &DeviceDataRecord::archiveKeyTable()
{
    // Null is accepted beside a number because absent optionals are written as null.
    const ArchiveKinds number = ArchiveKind::Number | ArchiveKind::Null;
    // The rows follow RecordKey exactly, 21 of them from "date" at 0 to "PauseFlagBit" at 20. The
    // trailing true marks the values kept plainly in the record's own dictionary: the four bool
    // flags and the kind. The key strings are what stored archives contain, so renaming one, even
    // to mend its spelling or case, breaks the match with existing data.
    static const ArchiveKeyTable table(archiveClassName(), {},
                                       {
                                           {QStringLiteral("date"), ArchiveKind::Date | ArchiveKind::Null},
                                           {QStringLiteral("Temperature"), number},
                                           {QStringLiteral("Humidity"), number},
                                           {QStringLiteral("isLowBattery"), number, true},
                                           {QStringLiteral("SignBit"), number},
                                           {QStringLiteral("PauseBit"), number},
                                           {QStringLiteral("StopBit"), number},
                                           {QStringLiteral("SymbolBit"), number},
                                           {QStringLiteral("lightSymbolBit"), number},
                                           {QStringLiteral("shakeSymbolBit"), number},
                                           {QStringLiteral("faultSymbolBit"), number},
                                           {QStringLiteral("fault2SymbolBit"), number},
                                           {QStringLiteral("HumiSymbolBit"), number},
                                           {QStringLiteral("fakerTemperature"), number},
                                           {QStringLiteral("fakerHumidity"), number},
                                           {QStringLiteral("isHumError"), number, true},
                                           {QStringLiteral("isTempError"), number, true},
                                           {QStringLiteral("isExTempError"), number, true},
                                           {QStringLiteral("numberOfPauseBit"), number},
                                           {QStringLiteral("deviceType"), number, true},
                                           {QStringLiteral("PauseFlagBit"), number},
                                       });
    return table;
}

void DeviceDataRecord::toArchiveFields(ArchiveFields *fields) const
{
    // The fields are sized from the table first, so that every RecordKey position exists before it
    // is set.
    fields->reset(archiveKeyTable().size());
    fields->set(kDate, ArchiveValue::fromOptionalDate(date));
    fields->set(kTemperature, ArchiveValue::fromOptionalReal32(Temperature));
    fields->set(kHumidity, ArchiveValue::fromOptionalReal32(Humidity));
    fields->set(kIsLowBattery, ArchiveValue::fromBool(isLowBattery));
    fields->set(kSignBit, flagValue(SignBit));
    fields->set(kPauseBit, flagValue(PauseBit));
    fields->set(kStopBit, flagValue(StopBit));
    fields->set(kSymbolBit, flagValue(SymbolBit));
    fields->set(kLightSymbolBit, flagValue(lightSymbolBit));
    fields->set(kShakeSymbolBit, flagValue(shakeSymbolBit));
    fields->set(kFaultSymbolBit, flagValue(faultSymbolBit));
    fields->set(kFault2SymbolBit, flagValue(fault2SymbolBit));
    fields->set(kHumiSymbolBit, flagValue(HumiSymbolBit));
    fields->set(kFakerTemperature, ArchiveValue::fromOptionalReal32(fakerTemperature));
    fields->set(kFakerHumidity, ArchiveValue::fromOptionalReal32(fakerHumidity));
    fields->set(kIsHumError, ArchiveValue::fromBool(isHumError));
    fields->set(kIsTempError, ArchiveValue::fromBool(isTempError));
    fields->set(kIsExTempError, ArchiveValue::fromBool(isExTempError));
    // The pause length is an optional int, too wide for flagValue(), so its null case is spelled
    // out here.
    fields->set(kNumberOfPauseBit, numberOfPauseBit ? ArchiveValue::fromInteger(*numberOfPauseBit) : ArchiveValue());
    fields->set(kDeviceType, ArchiveValue::fromInteger(deviceType));
    fields->set(kPauseFlagBit, flagValue(PauseFlagBit));
}

// The mirror of toArchiveFields(). The record starts from its defaults, so missingProbe, which has
// no key, is false after reading even if the archived record had it set.
DeviceDataRecord DeviceDataRecord::fromArchiveFields(const ArchiveFields &fields)
{
    DeviceDataRecord record;
    record.date = fields.value(kDate).toDate();
    record.Temperature = readReal(fields, kTemperature);
    record.Humidity = readReal(fields, kHumidity);
    record.isLowBattery = readBool(fields, kIsLowBattery);
    record.SignBit = readFlag(fields, kSignBit);
    record.PauseBit = readFlag(fields, kPauseBit);
    record.StopBit = readFlag(fields, kStopBit);
    record.SymbolBit = readFlag(fields, kSymbolBit);
    record.lightSymbolBit = readFlag(fields, kLightSymbolBit);
    record.shakeSymbolBit = readFlag(fields, kShakeSymbolBit);
    record.faultSymbolBit = readFlag(fields, kFaultSymbolBit);
    record.fault2SymbolBit = readFlag(fields, kFault2SymbolBit);
    record.HumiSymbolBit = readFlag(fields, kHumiSymbolBit);
    record.fakerTemperature = readReal(fields, kFakerTemperature);
    record.fakerHumidity = readReal(fields, kFakerHumidity);
    record.isHumError = readBool(fields, kIsHumError);
    record.isTempError = readBool(fields, kIsTempError);
    record.isExTempError = readBool(fields, kIsExTempError);
    // Without a number the member keeps its initial absent state, so a record that is no pause
    // marker does not gain a pause of length 0.
    if (const auto number = fields.value(kNumberOfPauseBit).toInteger())
        record.numberOfPauseBit = static_cast<int>(*number);
    // A missing kind reads as 0, which is UsbRecordKind, the default for records made any other
    // way.
    record.deviceType = static_cast<int>(fields.value(kDeviceType).toInteger().value_or(0));
    record.PauseFlagBit = readFlag(fields, kPauseFlagBit);
    return record;
}

ArchiveObjectPtr DeviceDataRecord::toArchiveObject() const
{
    return ArchiveTree::objectOf(*this);
}

DeviceDataRecord DeviceDataRecord::fromArchiveObject(const ArchiveObject &object)
{
    return ArchiveTree::modelOf<DeviceDataRecord>(object);
}

void DeviceDataRecord::registerArchiveClass()
{
    archiveKeyTable().registerClass();
}
