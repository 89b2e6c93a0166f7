/*
 * Carries an audit entry into a keyed archive and back through six fixed positions. fromUserLog
 * fills the model from the store's entity, toArchiveFields writes it out by UserLogKey, and
 * fromArchiveFields reads the same positions. The enum and the key table must list the keys in one
 * order, since a value is matched to its key by position alone. Two of the model's properties have
 * no key and so do not survive the round trip.
 */
#include "foundation/model/UserLogModel.h"

#include "foundation/archive/ArchiveKeyTable.h"
#include "foundation/model/ArchivedText.h"

namespace {

// Keys and their order are those of stored data sets and ACVN files.
namespace UserLogKey {
// CreateTime is 0 and Username is 5. `logid` and `loginid` are left out on purpose: a position for
// either would also need an entry in the table and would change what an archive holds.
enum : int { CreateTime, Detail, Opt, Opttype, Type, Username };
} // namespace UserLogKey

} // namespace

UserLogModel UserLogModel::fromUserLog(const UserLog &entry)
{
    UserLogModel model;
    model.createTime = entry.createTime;
    model.detail = entry.detail;
    model.opt = entry.opt;
    // Copied only when set, because dereferencing an empty optional is undefined. An optional
    // holding 0 counts as set, so a stored 0 arrives as 0, while an unset one leaves the model's
    // own optional empty.
    if (entry.opttype)
        model.opttype = *entry.opttype;
    if (entry.type)
        model.type = *entry.type;
    model.username = entry.username;
    // These two serve code that uses the model directly; toArchiveFields passes them over. The
    // entity's `imported` is not copied at all.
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
    // Null is allowed for the numbers too, as both are optional in the model.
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
    // Six positions, taken from the table rather than written as a number, so that a key added
    // there also gets its place here.
    fields->reset(archiveKeyTable().size());
    fields->set(UserLogKey::CreateTime, ArchiveValue::fromOptionalDate(createTime));
    fields->set(UserLogKey::Detail, ArchivedText::toValue(detail));
    fields->set(UserLogKey::Opt, ArchivedText::toValue(opt));
    fields->set(UserLogKey::Opttype, ArchiveValue::fromOptionalInteger(opttype));
    fields->set(UserLogKey::Type, ArchiveValue::fromOptionalInteger(type));
    fields->set(UserLogKey::Username, ArchivedText::toValue(username));
}

UserLogModel UserLogModel::fromArchiveFields(const ArchiveFields &fields)
{
    UserLogModel model;
    model.createTime = fields.value(UserLogKey::CreateTime).toDate();
    model.detail = ArchivedText::read(fields.value(UserLogKey::Detail));
    model.opt = ArchivedText::read(fields.value(UserLogKey::Opt));
    model.opttype = fields.value(UserLogKey::Opttype).toInteger();
    model.type = fields.value(UserLogKey::Type).toInteger();
    model.username = ArchivedText::read(fields.value(UserLogKey::Username));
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
