#pragma once

#include "foundation/archive/ArchiveValue.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class ArchiveFields;
class ArchiveKeyTable;
class ArchiveWriterState;

// Writes a keyed archive entry by entry, straight into its binary property list, so that a
// large recording is archived without first building an object tree of every record.
//
// Entries are numbered in the order the platform's archiver numbers them: an object before
// the values under its keys. Equal scalars and dates share one entry; the same object,
// array or dictionary (the same ArchiveObjectPtr, or lists sharing their data) is written
// once and referenced wherever it recurs, so that heavily shared trees archive in linear
// time. Each class chain has one class description.
//
// Writing stops at the first failure (an object containing itself, a reserved key, nesting
// deeper than the unarchiver accepts); later calls do nothing and finish() reports it.
class KeyedArchiveWriter
{
public:
    using Entry = quint64; // 0 is the archive's null value

    KeyedArchiveWriter();
    ~KeyedArchiveWriter();
    KeyedArchiveWriter(const KeyedArchiveWriter &) = delete;
    KeyedArchiveWriter &operator=(const KeyedArchiveWriter &) = delete;

    // A value and everything it holds.
    Entry value(const ArchiveValue &v);
    // An object of a table's class with the values by position, absent ones as the null
    // value. `classes` is the chain to record; empty means the table's own.
    Entry object(const ArchiveKeyTable &table, const ArchiveFields &values, const QStringList &classes = {});

    // An object written key by key, for values that are produced while it is written (a
    // list of records): add exactly one value per written key of the table, in its order.
    struct ObjectScope
    {
        Entry entry = 0;
        const ArchiveKeyTable *table = nullptr;
        QStringList classes;
        std::vector<quint32> members;
    };
    ObjectScope beginObject(const ArchiveKeyTable &table, const QStringList &classes = {});
    void add(ObjectScope &scope, Entry entry);
    void addInline(ObjectScope &scope, const ArchiveValue &v);
    Entry end(ObjectScope &scope);

    // An array written member by member.
    struct ArrayScope
    {
        Entry entry = 0;
        quint32 key = 0;
        std::vector<quint32> members;
    };
    ArrayScope beginArray();
    void add(ArrayScope &scope, Entry entry);
    Entry end(ArrayScope &scope);

    bool failed() const;
    // The archive with `root` as its root entry; empty, with the reason in `error`, when
    // writing failed. The writer is spent after.
    QByteArray finish(Entry root, QString *error = nullptr);

private:
    std::unique_ptr<ArchiveWriterState> d;
};
