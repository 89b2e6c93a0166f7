/*
 * Converts one stored signature to the five positions of an archive record and back. On the way
 * out, fromDeviceLabel copies the entity and toArchiveFields writes each field at its LabelKey
 * position; fromArchiveFields reads the same positions back. The key table lists its keys in that
 * same order, so the enum, the table and both conversions have to change together. The object
 * forms go through ArchiveTree, and the class and its registration both come from the one shared
 * table.
 */
#include "foundation/model/DeviceLabelModel.h"

#include "foundation/archive/ArchiveKeyTable.h"
#include "foundation/model/ArchivedText.h"

namespace {

// Keys and their order are those of stored data sets and ACVN files.
namespace LabelKey {
// Logid is 0 and CreateTime is 4, matching the places of their entries in the table below. A name
// put in the middle would shift the later ones away from their keys.
enum : int { Logid, Label, Username, Name, CreateTime };
} // namespace LabelKey

} // namespace

DeviceLabelModel DeviceLabelModel::fromDeviceLabel(const DeviceLabel &signature)
{
    // The entity's `imported` and `digest` have no counterpart here, so a signature that went
    // through an archive comes back without them.
    DeviceLabelModel model;
    model.logid = signature.logid;
    model.label = signature.label;
    model.username = signature.username;
    model.name = signature.name;
    model.createTime = signature.createTime;
    return model;
}

const QString &DeviceLabelModel::archiveClassName()
{
    static const QString name = QStringLiteral("DeviceLabelModel");
    return name;
}

const ArchiveKeyTable &DeviceLabelModel::archiveKeyTable()
{
    // Null stands beside String because ArchivedText::toValue turns a null QString into the null
    // value.
    const ArchiveKinds text = ArchiveKind::String | ArchiveKind::Null;
    static const ArchiveKeyTable table(archiveClassName(), {},
                                       {
                                           {QStringLiteral("logid"), text},
                                           {QStringLiteral("label"), text},
                                           {QStringLiteral("username"), text},
                                           {QStringLiteral("name"), text},
                                           {QStringLiteral("createTime"), ArchiveKind::Date | ArchiveKind::Null},
                                       });
    return table;
}

void DeviceLabelModel::toArchiveFields(ArchiveFields *fields) const
{
    // Sized from the table, five positions, before the fields are set by index.
    fields->reset(archiveKeyTable().size());
    fields->set(LabelKey::Logid, ArchivedText::toValue(logid));
    fields->set(LabelKey::Label, ArchivedText::toValue(label));
    fields->set(LabelKey::Username, ArchivedText::toValue(username));
    fields->set(LabelKey::Name, ArchivedText::toValue(name));
    fields->set(LabelKey::CreateTime, ArchiveValue::fromOptionalDate(createTime));
}

DeviceLabelModel DeviceLabelModel::fromArchiveFields(const ArchiveFields &fields)
{
    DeviceLabelModel model;
    model.logid = ArchivedText::read(fields.value(LabelKey::Logid));
    model.label = ArchivedText::read(fields.value(LabelKey::Label));
    model.username = ArchivedText::read(fields.value(LabelKey::Username));
    model.name = ArchivedText::read(fields.value(LabelKey::Name));
    model.createTime = fields.value(LabelKey::CreateTime).toDate();
    return model;
}

ArchiveObjectPtr DeviceLabelModel::toArchiveObject() const
{
    return ArchiveTree::objectOf(*this);
}

DeviceLabelModel DeviceLabelModel::fromArchiveObject(const ArchiveObject &object)
{
    return ArchiveTree::modelOf<DeviceLabelModel>(object);
}

ArchiveClass DeviceLabelModel::archiveClass()
{
    return archiveKeyTable().archiveClass();
}

void DeviceLabelModel::registerArchiveClass()
{
    archiveKeyTable().registerClass();
}
