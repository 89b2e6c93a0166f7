/*
 * Maps the keys of an archived class to fixed positions, so that models and decoders handle values
 * by index. Building a table enters its key names in one id list shared by the whole process;
 * afterwards the table finds a position by name or by id. ArchiveFields carries the values between
 * a model and an ArchiveObject: toObject() writes them out in table order, and read() takes back
 * those whose kind fits.
 */
#include "foundation/archive/ArchiveKeyTable.h"

#include "foundation/archive/KeyedArchiveFormat.h"

#include <QLoggingCategory>
#include <QReadWriteLock>

Q_LOGGING_CATEGORY(lcArchive, "corvane.archive")

namespace {

// Every key name of every table, numbered in the order tables were built.
class KeyIds
{
public:
    static KeyIds &instance()
    {
        static KeyIds ids;
        return ids;
    }

    int intern(const QString &name)
    {
        // Search and insertion share one write lock; otherwise two threads building tables could
        // give the same name two ids.
        QWriteLocker locker(&m_lock);
        auto it = m_ids.constFind(name);
        if (it != m_ids.constEnd())
            return *it;
        // The count before the insertion is the next free id, so ids have no gaps. The constructor
        // takes 0 and 1, and the first key of the first table gets 2.
        const int id = int(m_ids.size());
        m_ids.insert(name, id);
        return id;
    }

    int find(const QString &name) const
    {
        QReadLocker locker(&m_lock);
        return m_ids.value(name, -1);
    }

private:
    KeyIds()
    {
        m_ids.insert(QString::fromLatin1(ArchiveFormat::ClassKey), ArchiveKeyTable::ClassKeyId);
        m_ids.insert(QString::fromLatin1(ArchiveFormat::TimeKey), ArchiveKeyTable::TimeKeyId);
    }

    mutable QReadWriteLock m_lock;
    QHash<QString, int> m_ids;
};

} // namespace

void ArchiveFields::reset(int size)
{
    m_values.resize(size_t(size));
    // Old values stay in their slots until overwritten; clearing the flags is what hides them from
    // get().
    m_present.assign(size_t(size), false);
}

const ArchiveValue &ArchiveFields::value(int position) const
{
    static const ArchiveValue null;
    const ArchiveValue *v = get(position);
    return v ? *v : null;
}

void ArchiveFields::set(int position, ArchiveValue value)
{
    // The position must lie within the size given to the last reset(); it is not checked here.
    m_values[size_t(position)] = std::move(value);
    m_present[size_t(position)] = true;
}

ArchiveKeyTable::ArchiveKeyTable(QString className, QStringList superclasses, QList<ArchiveKey> keys)
    : m_className(std::move(className))
    , m_keys(std::move(keys))
{
    m_chain = QStringList{m_className} + superclasses;
    m_chain.removeAll(QStringLiteral("NSObject"));
    m_chain.append(QStringLiteral("NSObject"));
    for (int position = 0; position < m_keys.size(); ++position) {
        const QString &name = m_keys[position].name;
        Q_ASSERT(!m_positionOfName.contains(name));
        m_positionOfName.insert(name, position);
        const int id = KeyIds::instance().intern(name);
        // Ids are shared by all tables, so this vector can have holes: a table whose two keys have
        // the ids 2 and 7 gets eight entries, six of them -1. Positions must fit in 16 bits.
        if (size_t(id) >= m_positionOfId.size())
            m_positionOfId.resize(size_t(id) + 1, -1);
        m_positionOfId[size_t(id)] = qint16(position);
        // This ends up one past the last writable key, which is why read-only keys have to come
        // last in the list.
        if (!m_keys[position].readOnly)
            m_writtenSize = position + 1;
    }
}

ArchiveKind archiveKindOf(const ArchiveValue &value)
{
    switch (value.kind()) {
    case ArchiveValue::Kind::Null: return ArchiveKind::Null;
    case ArchiveValue::Kind::Bool: return ArchiveKind::Bool;
    case ArchiveValue::Kind::Integer: return ArchiveKind::Integer;
    case ArchiveValue::Kind::Real:
    case ArchiveValue::Kind::Real32: return ArchiveKind::Real;
    case ArchiveValue::Kind::String: return ArchiveKind::String;
    case ArchiveValue::Kind::Data: return ArchiveKind::Data;
    case ArchiveValue::Kind::Date: return ArchiveKind::Date;
    case ArchiveValue::Kind::Array: return ArchiveKind::Array;
    case ArchiveValue::Kind::Dictionary: return ArchiveKind::Dictionary;
    case ArchiveValue::Kind::Object: return ArchiveKind::Object;
    }
    return ArchiveKind::Null;
}

bool ArchiveKeyTable::admits(int position, const ArchiveValue &value) const
{
    return (m_keys[position].kinds & unsigned(archiveKindOf(value))) != 0;
}

ArchiveClass ArchiveKeyTable::archiveClass() const
{
    ArchiveClass cls;
    cls.name = m_className;
    // Drops the class itself at the front and the root class at the end: a chain of A, B, NSObject
    // leaves B.
    cls.superclasses = m_chain.mid(1, m_chain.size() - 2);
    for (const ArchiveKey &key : m_keys)
        cls.keyKinds.insert(key.name, key.kinds);
    cls.tolerant = true;
    return cls;
}

void ArchiveKeyTable::registerClass() const
{
    std::call_once(m_registered, [this] { ArchiveClassRegistry::instance().registerClass(archiveClass()); });
}

ArchiveObjectPtr ArchiveKeyTable::toObject(const ArchiveFields &values) const
{
    auto object = ArchiveObject::create(m_className, m_chain);
    object->reserve(m_writtenSize);
    // `values` must have at least m_writtenSize positions, as it has after reset(size()).
    for (int position = 0; position < m_writtenSize; ++position)
        object->append(m_keys[position].name, values.value(position), m_keys[position].isInline);
    return object;
}

void ArchiveKeyTable::read(const ArchiveObject &object, ArchiveFields *values) const
{
    values->reset(size());
    for (const auto &[name, value] : object.fields()) {
        const int position = this->position(name);
        if (position < 0)
            continue;
        // A value of the wrong kind leaves its position absent, so a model sees it like a missing
        // key.
        if (admits(position, value))
            values->set(position, value);
        else
            logArchiveValueLeftOut(object.className(), name, value.kindName());
    }
}

int ArchiveKeyTable::keyId(const QString &name)
{
    return KeyIds::instance().find(name);
}

void logArchiveValueLeftOut(const QString &className, const QString &key, const QString &what)
{
    qCWarning(lcArchive).noquote() << QStringLiteral("%1 holds %2 under the key \"%3\"; the value is left out")
                                          .arg(className, what, key);
}
