/*
 * Converts a recording's audit entries and signatures to archive values and back, through one pair
 * of templates that take the model class.
 */
#include "devices/Device.h"

#include "foundation/model/DeviceLabelModel.h"
#include "foundation/model/UserLogModel.h"

namespace {

template <class Model>
ArchiveValue entriesValue(const std::optional<QList<std::shared_ptr<Model>>> &entries)
{
    // An unset list becomes a default value, a set but empty one an empty array.
    if (!entries)
        return {};
    ArchiveValue::Array array;
    array.reserve(entries->size());
    for (const std::shared_ptr<Model> &entry : *entries) {
        if (entry)
            array.append(ArchiveValue::fromObject(entry->toArchiveObject()));
    }
    return ArchiveValue::fromArray(std::move(array));
}

// A value that is not an array gives nullopt. Elements that are not objects are dropped, so
// object, number, object gives two entries.
template <class Model>
std::optional<QList<std::shared_ptr<Model>>> entriesFrom(const ArchiveValue &value)
{
    const ArchiveValue::Array *array = value.array();
    if (!array)
        return std::nullopt;
    QList<std::shared_ptr<Model>> entries;
    entries.reserve(array->size());
    for (const ArchiveValue &element : *array) {
        if (const ArchiveObjectPtr object = element.object())
            entries.append(std::make_shared<Model>(Model::fromArchiveObject(*object)));
    }
    return entries;
}

} // namespace

ArchiveValue Device::encodeAuditEntries() const
{
    return entriesValue(userLog);
}

ArchiveValue Device::encodeSignatures() const
{
    return entriesValue(deviceLabel);
}

// Replaces the current list outright: a value without an array leaves it unset.
void Device::decodeAuditEntries(const ArchiveValue &value)
{
    userLog = entriesFrom<UserLogModel>(value);
}

void Device::decodeSignatures(const ArchiveValue &value)
{
    deviceLabel = entriesFrom<DeviceLabelModel>(value);
}
