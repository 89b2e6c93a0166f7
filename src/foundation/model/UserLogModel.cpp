#include "foundation/model/UserLogModel.h"

#include "foundation/archive/ArchiveKeyTable.h"
#include "foundation/model/ArchivedText.h"

namespace {

// Keys and their order are those of stored data sets and ACVN files.
enum Key { CreateTime, Detail, Opt, Opttype, Type, Username };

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

const ArchiveKeyTable &UserLogModel::archiveKeyTable()
{
    const ArchiveKinds text = ArchiveKind::String | ArchiveKind::Null;
    const ArchiveKinds number = ArchiveKind::Number | ArchiveKind::Null;
    static const ArchiveKeyTable table(archiveClassName(), {},
                                       {
                                           {QStringLiteral("createTime"), ArchiveKind::Date | ArchiveKind::Null},
                                           {QStringLiteral("detail"), text},
                                           {QStringLiteral("opt"), text},
                                           {QStringLiteral("opttype"), number},
                                           {QStringLiteral("type"), number},
                                           {QStringLiteral("username"), text},
                                       });
    return table;
}

void UserLogModel::toArchiveFields(ArchiveFields *fields) const
{
    fields->reset(archiveKeyTable().size());
    fields->set(CreateTime, ArchiveValue::fromOptionalDate(createTime));
    fields->set(Detail, ArchivedText::toValue(detail));
    fields->set(Opt, ArchivedText::toValue(opt));
    fields->set(Opttype, ArchiveValue::fromOptionalInteger(opttype));
    fields->set(Type, ArchiveValue::fromOptionalInteger(type));
    fields->set(Username, ArchivedText::toValue(username));
}

UserLogModel UserLogModel::fromArchiveFields(const ArchiveFields &fields)
{
    UserLogModel model;
    model.createTime = fields.value(CreateTime).toDate();
    model.detail = ArchivedText::read(fields.value(Detail));
    model.opt = ArchivedText::read(fields.value(Opt));
    model.opttype = fields.value(Opttype).toInteger();
    model.type = fields.value(Type).toInteger();
    model.username = ArchivedText::read(fields.value(Username));
    return model;
}

ArchiveObjectPtr UserLogModel::toArchiveObject() const
{
    return ArchiveTree::objectOf(*this);
}

UserLogModel UserLogModel::fromArchiveObject(const ArchiveObject &object)
{
    return ArchiveTree::modelOf<UserLogModel>(object);
}

ArchiveClass UserLogModel::archiveClass()
{
    return archiveKeyTable().archiveClass();
}

void UserLogModel::registerArchiveClass()
{
    archiveKeyTable().registerClass();
}
