#pragma once

#include "foundation/archive/ArchiveValue.h"
#include "foundation/archive/KeyedArchiver.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <mutex>
#include <vector>

// One key of an archived class: its stored name, the kinds the unarchiver accepts under it,
// whether the value lies in the object's own dictionary (the platform's encodeInteger:,
// encodeBool: ... forms) rather than in an entry of its own, and whether it is only read (a
// spelling that files written elsewhere use; such keys come last in a table).
struct ArchiveKey
{
    QString name;
    ArchiveKinds kinds = ArchiveKinds(ArchiveKind::Any);
    bool isInline = false;
    bool readOnly = false;
};

// The values of one archived object by position in its class's ArchiveKeyTable; a key the
// object lacks is absent, which differs from a key holding the archive's null value.
class ArchiveFields
{
public:
    explicit ArchiveFields(int size = 0) { reset(size); }

    // Every position absent; keeps the storage, so one object serves a whole list.
    void reset(int size);
    int size() const { return int(m_values.size()); }
    const ArchiveValue *get(int position) const { return m_present[size_t(position)] ? &m_values[size_t(position)] : nullptr; }
    // The value, or the null value when absent.
    const ArchiveValue &value(int position) const;
    void set(int position, ArchiveValue value);

private:
    std::vector<ArchiveValue> m_values;
    std::vector<bool> m_present;
};

// The keys of one archived class in the order its archive lists them. Each key name gets an
// id shared by every table of the program, so that decoders compare numbers, not texts, when
// they find the position of a stored key. Tables are built once (function-local statics) and
// live for the whole run.
class ArchiveKeyTable
{
public:
    // `superclasses` nearest first, without "NSObject".
    ArchiveKeyTable(QString className, QStringList superclasses, QList<ArchiveKey> keys);

    const QString &className() const { return m_className; }
    // The class chain an archive records: the class, its superclasses, "NSObject".
    const QStringList &classChain() const { return m_chain; }
    int size() const { return int(m_keys.size()); }
    // The keys an archive is written with: all but the read-only ones at the end.
    int writtenSize() const { return m_writtenSize; }
    const ArchiveKey &key(int position) const { return m_keys[position]; }
    // -1 when the table has no such key.
    int position(const QString &name) const { return m_positionOfName.value(name, -1); }
    int positionOfId(int keyId) const
    {
        return keyId >= 0 && size_t(keyId) < m_positionOfId.size() ? m_positionOfId[size_t(keyId)] : -1;
    }
    // Whether `value` is of a kind the key at `position` accepts.
    bool admits(int position, const ArchiveValue &value) const;

    // The registry's description: a value of the wrong kind under one of these keys leaves
    // the key out, it does not refuse the archive.
    ArchiveClass archiveClass() const;
    // Registers archiveClass() with ArchiveClassRegistry, the first time only.
    void registerClass() const;

    // The object form of `values`, every written key present (absent ones as the null value).
    ArchiveObjectPtr toObject(const ArchiveFields &values) const;
    // The keys of `object` this table knows, a value of the wrong kind left out and logged.
    void read(const ArchiveObject &object, ArchiveFields *values) const;

    // The id of a key name, or -1 when no table has that key. Reserved ids are below 0 too.
    static int keyId(const QString &name);
    // Ids of the layout's own keys, which no table lists: "$class", and "NS.time" of dates.
    static constexpr int ClassKeyId = 0;
    static constexpr int TimeKeyId = 1;

private:
    QString m_className;
    QStringList m_chain;
    QList<ArchiveKey> m_keys;
    QHash<QString, int> m_positionOfName;
    std::vector<qint16> m_positionOfId;
    int m_writtenSize = 0;
    mutable std::once_flag m_registered;
};

// The object-tree forms of a model class that has archiveKeyTable(), toArchiveFields() and
// fromArchiveFields(): what its toArchiveObject() and fromArchiveObject() answer.
namespace ArchiveTree {

template <class Model>
ArchiveObjectPtr objectOf(const Model &model)
{
    ArchiveFields fields;
    model.toArchiveFields(&fields);
    return Model::archiveKeyTable().toObject(fields);
}

template <class Model>
Model modelOf(const ArchiveObject &object)
{
    ArchiveFields fields;
    Model::archiveKeyTable().read(object, &fields);
    return Model::fromArchiveFields(fields);
}

} // namespace ArchiveTree

// Logs that the value under a key of a class was left out; `what` says what it held
// ("string", "object of another class" ...). Category "corvane.archive".
void logArchiveValueLeftOut(const QString &className, const QString &key, const QString &what);
