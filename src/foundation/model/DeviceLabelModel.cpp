#include "foundation/model/DeviceLabelModel.h"

#include "foundation/archive/KeyedArchiver.h"
#include "foundation/model/ArchivedText.h"

namespace {

// Keys and their order are those of stored data sets and ACVN files.
const QString kLogid = QStringLiteral("logid");
const QString kLabel = QStringLiteral("label");
const QString kUsername = QStringLiteral("username");
const QString kName = QStringLiteral("name");
const QString kCreateTime = QStringLiteral("createTime");

} // namespace

DeviceLabelModel DeviceLabelModel::fromDeviceLabel(const DeviceLabel &signature)
{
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

ArchiveObjectPtr DeviceLabelModel::toArchiveObject() const
{
    auto object = ArchiveObject::create(archiveClassName());
    object->set(kLogid, ArchivedText::toValue(logid));
    object->set(kLabel, ArchivedText::toValue(label));
    object->set(kUsername, ArchivedText::toValue(username));
    object->set(kName, ArchivedText::toValue(name));
    object->set(kCreateTime, ArchiveValue::fromOptionalDate(createTime));
    return object;
}

DeviceLabelModel DeviceLabelModel::fromArchiveObject(const ArchiveObject &object)
{
    DeviceLabelModel model;
    model.logid = ArchivedText::read(object, kLogid);
    model.label = ArchivedText::read(object, kLabel);
    model.username = ArchivedText::read(object, kUsername);
    model.name = ArchivedText::read(object, kName);
    model.createTime = object.get(kCreateTime).toDate();
    return model;
}

ArchiveClass DeviceLabelModel::archiveClass()
{
    const ArchiveKinds text = ArchiveKind::String | ArchiveKind::Null;
    ArchiveClass cls;
    cls.name = archiveClassName();
    cls.keyKinds = {
        {kLogid, text},
        {kLabel, text},
        {kUsername, text},
        {kName, text},
        {kCreateTime, ArchiveKind::Date | ArchiveKind::Null},
    };
    return cls;
}

void DeviceLabelModel::registerArchiveClass()
{
    static const bool registered = [] {
        ArchiveClassRegistry::instance().registerClass(archiveClass());
        return true;
    }();
    Q_UNUSED(registered);
}
