#include "foundation/model/UserLogModel.h"

#include "foundation/archive/KeyedArchiver.h"
#include "foundation/model/ArchivedText.h"

namespace {

// Keys and their order are those of stored data sets and ACVN files.
const QString kCreateTime = QStringLiteral("createTime");
const QString kDetail = QStringLiteral("detail");
const QString kOpt = QStringLiteral("opt");
const QString kOpttype = QStringLiteral("opttype");
const QString kType = QStringLiteral("type");
const QString kUsername = QStringLiteral("username");

} // namespace

UserLogModel UserLogModel::fromUserLog(const UserLog &entry)
{
    UserLogModel model;
    model.createTime = entry.createTime;
    model.detail = entry.detail;
    model.opt = entry.opt;
    if (entry.opttype)
        model.opttype = *entry.opttype;
    if (entry.type)
        model.type = *entry.type;
    model.username = entry.username;
    model.logid = entry.logid;
    model.loginid = entry.loginid;
    return model;
}

const QString &UserLogModel::archiveClassName()
{
    static const QString name = QStringLiteral("UserLogModel");
    return name;
}

ArchiveObjectPtr UserLogModel::toArchiveObject() const
{
    auto object = ArchiveObject::create(archiveClassName());
    object->set(kCreateTime, ArchiveValue::fromOptionalDate(createTime));
    object->set(kDetail, ArchivedText::toValue(detail));
    object->set(kOpt, ArchivedText::toValue(opt));
    object->set(kOpttype, ArchiveValue::fromOptionalInteger(opttype));
    object->set(kType, ArchiveValue::fromOptionalInteger(type));
    object->set(kUsername, ArchivedText::toValue(username));
    return object;
}

UserLogModel UserLogModel::fromArchiveObject(const ArchiveObject &object)
{
    UserLogModel model;
    model.createTime = object.get(kCreateTime).toDate();
    model.detail = ArchivedText::read(object, kDetail);
    model.opt = ArchivedText::read(object, kOpt);
    model.opttype = object.get(kOpttype).toInteger();
    model.type = object.get(kType).toInteger();
    model.username = ArchivedText::read(object, kUsername);
    return model;
}

ArchiveClass UserLogModel::archiveClass()
{
    const ArchiveKinds text = ArchiveKind::String | ArchiveKind::Null;
    const ArchiveKinds number = ArchiveKind::Number | ArchiveKind::Null;
    ArchiveClass cls;
    cls.name = archiveClassName();
    cls.keyKinds = {
        {kCreateTime, ArchiveKind::Date | ArchiveKind::Null},
        {kDetail, text},
        {kOpt, text},
        {kOpttype, number},
        {kType, number},
        {kUsername, text},
    };
    return cls;
}

void UserLogModel::registerArchiveClass()
{
    static const bool registered = [] {
        ArchiveClassRegistry::instance().registerClass(archiveClass());
        return true;
    }();
    Q_UNUSED(registered);
}
