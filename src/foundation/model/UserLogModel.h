#pragma once

#include "foundation/archive/ArchiveValue.h"
#include "foundation/store/StoreEntities.h"

#include <QDateTime>
#include <QString>

#include <optional>

struct ArchiveClass;
class ArchiveFields;
class ArchiveKeyTable;

// The copy of one audit entry that travels inside a logger's keyed archive (root key "log")
// and so inside exported archives. Strings that are null were absent.
class UserLogModel
{
public:
    std::optional<QDateTime> createTime;
    QString detail;
    QString opt;
    std::optional<qint64> opttype;
    std::optional<qint64> type;
    QString username;
    QString logid;   // not archived
    QString loginid; // not archived

    // All eight properties from a stored entry.
    static UserLogModel fromUserLog(const UserLog &entry);

    static const QString &archiveClassName();
    // The archive's keys; the values by position of this table are what an archive holds.
    static const ArchiveKeyTable &archiveKeyTable();
    void toArchiveFields(ArchiveFields *fields) const;
    static UserLogModel fromArchiveFields(const ArchiveFields &fields);
    // The six archived properties, in the order the archive lists them; absent ones as null.
    ArchiveObjectPtr toArchiveObject() const;
    // Absent or null keys leave their property absent; `logid` and `loginid` stay absent.
    static UserLogModel fromArchiveObject(const ArchiveObject &object);
    static ArchiveClass archiveClass();
    // Lets the unarchiver accept the class; safe to call any number of times.
    static void registerArchiveClass();
};
