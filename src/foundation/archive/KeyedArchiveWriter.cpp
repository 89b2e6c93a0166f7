/*
 * Builds the entry table of a keyed archive on top of a property-list writer. A container's entry
 * is reserved first, its contents are written next and its dictionary is filled last, so that it
 * gets a lower number than any entry created for its contents. There are two ways in: value()
 * walks a finished tree recursively, while the begin, add and end calls let a caller stream an
 * object or list piece by piece. They nest freely because they share one depth count and one entry
 * table. finish() wraps that table with the top-level dictionary and has to come after every scope
 * has been ended.
 */
#include "foundation/archive/KeyedArchiveWriter.h"

#include "foundation/archive/ArchiveKeyTable.h"
#include "foundation/archive/BinaryPlistWriter.h"
#include "foundation/archive/KeyedArchiveFormat.h"
#include "foundation/archive/KeyedArchiver.h"
#include "foundation/dates/LocalEpoch.h"
#include "foundation/i18n/FormatText.h"

#include <QHash>

using WriterRef = BinaryPlistWriter::Ref;
using Entry = KeyedArchiveWriter::Entry;

// An Entry is an index into m_entries, and the UIDs inside the property list hold the same number.
// Entries may therefore be appended but never moved or removed once handed out. A WriterRef
// numbers objects of the property list instead; the two must not be mixed.
class ArchiveWriterState
{
public:
    ArchiveWriterState()
    {
        m_classKey = m_plist.addString(QString::fromLatin1(ArchiveFormat::ClassKey));
        // Has to be the first entry. Number 0 is then the null value, which lets lookups return 0
        // for "not found" and a scope use it for "not open".
        m_entries.push_back(m_plist.addString(QString::fromLatin1(ArchiveFormat::NullEntry)));
    }

    BinaryPlistWriter m_plist;
    std::vector<WriterRef> m_entries;         // the property-list object of each entry
    std::vector<quint32> m_entryOfRef;  // scalars: property-list object -> entry, 0 when none
    QHash<QStringList, Entry> m_classEntries;
    QHash<const ArchiveKeyTable *, std::vector<WriterRef>> m_tableKeys;
    QHash<qint64, Entry> m_dateEntries;
    LocalEpoch m_epoch;
    // Shared values by identity (the object, or the data of a list with its length); the
    // values are kept so that no address is reused meanwhile.
    struct Shared
    {
        Entry entry;
        // The length for a list and -1 for an object. No list has length -1, so an object is never
        // taken for a list whose data starts at the same address.
        qsizetype size;
    };
    QHash<const void *, Shared> m_sharedEntries;
    std::vector<ArchiveValue> m_keptAlive;
    std::vector<std::vector<WriterRef>> m_spareBuffers;
    QList<Entry> m_unfinished; // objects being written, outermost first
    // Counts the scopes opened by beginObject() and beginArray() and not yet ended. Nesting inside
    // value() travels in its depth parameter instead.
    int m_depth = 0;
    WriterRef m_classKey = 0;
    QString m_error;

    bool failed() const { return !m_error.isEmpty(); }
    void fail(const QString &reason)
    {
        // Only the first reason is kept, as later ones may just follow from it. The text is also
        // the failure flag, so a reason must not be empty.
        if (m_error.isEmpty())
            m_error = reason;
    }

    // Hands out a vector that kept its capacity from earlier use, so that writing many objects
    // does not allocate for each. It is moved out of the pool, so a nested object or list gets a
    // different one while the outer is still being filled.
    std::vector<WriterRef> buffer()
    {
        if (m_spareBuffers.empty())
            return {};
        std::vector<WriterRef> b = std::move(m_spareBuffers.back());
        m_spareBuffers.pop_back();
        b.clear();
        return b;
    }
    // Leaves `b` moved from: the caller must be done with its contents.
    void recycle(std::vector<WriterRef> &b) { m_spareBuffers.push_back(std::move(b)); }

    Entry newEntry(WriterRef ref)
    {
        m_entries.push_back(ref);
        return m_entries.size() - 1;
    }

    // `pairs` counts "$class" too, and the later fillDictionary() call has to bring that many keys
    // and values.
    Entry reserveEntry(quint32 pairs) { return newEntry(m_plist.reserveDictionary(pairs)); }

    // Scalars are unique per value in the property list already, so the property-list
    // object identifies the value and maps to its entry.
    Entry scalarEntry(WriterRef ref)
    {
        // Grows to at least double, so that rising refs do not resize every time: with 4 slots,
        // ref 5 gives max(6, 8) = 8. New slots hold 0, meaning no entry yet.
        if (ref >= m_entryOfRef.size())
            m_entryOfRef.resize(std::max<size_t>(size_t(ref) + 1, m_entryOfRef.size() * 2), 0);
        // The reference stays good across newEntry(), which appends to m_entries and leaves this
        // vector alone.
        quint32 &entry = m_entryOfRef[ref];
        if (entry == 0)
            entry = quint32(newEntry(ref));
        return entry;
    }

    // A property-list object for a value that the platform stores in the object's own dictionary.
    WriterRef inlineRef(const ArchiveValue &v)
    {
        switch (v.kind()) {
        case ArchiveValue::Kind::Bool: return m_plist.addBool(*v.toBool());
        case ArchiveValue::Kind::Integer: return m_plist.addInteger(*v.toInteger());
        case ArchiveValue::Kind::Real32: return m_plist.addReal32(float(*v.toReal()));
        case ArchiveValue::Kind::Real: return m_plist.addReal(*v.toReal());
        // Takes data and every kind not listed above; where toData() gives nothing, empty data is
        // stored, so the key still gets a value and the dictionary's halves stay equal.
        default: return m_plist.addData(v.toData().value_or(QByteArray()));
        }
    }

    // Finds or writes the class description for a chain, nearest class first. The chain must not
    // be empty, since its first name becomes the class name.
    Entry classEntry(const QStringList &chain)
    {
        auto it = m_classEntries.constFind(chain);
        if (it != m_classEntries.constEnd())
            return *it;
        std::vector<WriterRef> names;
        names.reserve(size_t(chain.size()));
        for (const QString &name : chain)
            names.push_back(m_plist.addString(name));
        // Two keys, then their two values in the same order: the class name and the list of the
        // whole chain.
        const std::vector<WriterRef> members{
            m_plist.addString(QString::fromLatin1(ArchiveFormat::ClassNameKey)),
            m_plist.addString(QString::fromLatin1(ArchiveFormat::ClassesKey)),
            m_plist.addString(chain.first()),
            m_plist.addArray(names),
        };
        const Entry entry = newEntry(m_plist.addDictionary(members));
        m_classEntries.insert(chain, entry);
        return entry;
    }

    Entry foundationClass(const char *name) { return classEntry({QString::fromLatin1(name), QStringLiteral("NSObject")}); }

    // Completes the reserved dictionary of `entry`: `members` holds its keys then its values;
    // "$class" goes at the end of each half.
    void finishEntry(Entry entry, std::vector<WriterRef> &members, Entry classUid)
    {
        // With one key, {k, v} has half 1 and becomes {k, "$class", v, uid}. The insertion at
        // `half` puts "$class" last among the keys, and the UID appended at the end lines up with
        // it.
        const size_t half = members.size() / 2;
        members.insert(members.begin() + qsizetype(half), m_classKey);
        members.push_back(m_plist.addUid(classUid));
        m_plist.fillDictionary(m_entries[entry], members);
    }

    bool tooDeep(int depth)
    {
        // The limit is the unarchiver's default, 64: depth 64 still passes and 65 fails. This also
        // bounds the recursion of value().
        if (depth <= UnarchiveLimits().maxDepth)
            return false;
        fail(localizedFormat(QStringLiteral("存档嵌套超过%@层"), {UnarchiveLimits().maxDepth}));
        return true;
    }

    // The entry already written for a shared value, or 0. Objects reached again while they
    // are still being written contain themselves.
    // A list is known by its data; empty lists have none of their own to tell them apart.
    template <class List>
    static const void *identityOf(const List &list)
    {
        return list.isEmpty() ? nullptr : list.constData();
    }

    // Returning 0 makes the caller write the value anew. That happens for an empty list, for an
    // identity not met before, and for one recorded with another size.
    Entry sharedEntry(const void *identity, qsizetype size, const QString &className = {})
    {
        if (!identity)
            return 0;
        auto it = m_sharedEntries.constFind(identity);
        if (it == m_sharedEntries.constEnd() || it->size != size)
            return 0;
        // The entry is returned even after the failure is set, which is harmless because finish()
        // then gives no archive.
        if (m_unfinished.contains(it->entry))
            fail(localizedFormat(QStringLiteral("类%@的对象包含自身"), {className}));
        return it->entry;
    }

    // Called right after the entry is reserved and before the contents are written, so that an
    // object reached again from inside itself is found. An identity already recorded keeps its
    // first entry.
    void share(const void *identity, qsizetype size, const ArchiveValue &owner, Entry entry)
    {
        if (!identity || m_sharedEntries.contains(identity))
            return;
        m_sharedEntries.insert(identity, {entry, size});
        m_keptAlive.push_back(owner);
    }

    Entry value(const ArchiveValue &v, int depth)
    {
        // After a failure the walk unwinds with null entries, so the loops of the callers need no
        // checks of their own.
        if (failed())
            return 0;
        using K = ArchiveValue::Kind;
        switch (v.kind()) {
        case K::Null: return 0;
        case K::Bool:
        case K::Integer:
        case K::Real:
        case K::Real32:
        case K::Data: return scalarEntry(inlineRef(v));
        case K::String: return scalarEntry(m_plist.addString(*v.toString()));
        default: break;
        }
        // Scalars have returned by now and so do not count as a level: a string may sit at depth
        // 65, while a date or an empty array there fails.
        if (tooDeep(depth))
            return 0;
        switch (v.kind()) {
        case K::Date: return date(*v.toDate());
        case K::Array: return array(v, depth);
        case K::Dictionary: return dictionary(v, depth);
        case K::Object: return object(v, depth);
        default: return 0;
        }
    }

    Entry array(const ArchiveValue &v, int depth)
    {
        const ArchiveValue::Array &items = *v.array();
        const void *identity = identityOf(items);
        if (const Entry known = sharedEntry(identity, items.size()))
            return known;
        const Entry entry = reserveEntry(2);
        share(identity, items.size(), v, entry);
        std::vector<WriterRef> members{m_plist.addString(QString::fromLatin1(ArchiveFormat::ObjectsListKey))};
        std::vector<WriterRef> refs = buffer();
        refs.reserve(size_t(items.size()));
        // Reserving a slot for the array before this loop numbers it ahead of its new members.
        // Each member sits one level deeper than the array.
        for (const ArchiveValue &item : items)
            refs.push_back(m_plist.addUid(value(item, depth + 1)));
        members.push_back(m_plist.addArray(refs));
        recycle(refs);
        // The class description is looked up only now, after the members, so a new one is numbered
        // behind them.
        finishEntry(entry, members, foundationClass("NSArray"));
        return entry;
    }

    Entry dictionary(const ArchiveValue &v, int depth)
    {
        const ArchiveValue::Dictionary &dict = *v.dictionary();
        const void *identity = identityOf(dict);
        if (const Entry known = sharedEntry(identity, dict.size()))
            return known;
        const Entry entry = reserveEntry(3);
        share(identity, dict.size(), v, entry);
        std::vector<WriterRef> keys, values;
        keys.reserve(size_t(dict.size()));
        values.reserve(size_t(dict.size()));
        for (const auto &[key, item] : dict) {
            // A key goes through scalarEntry() like any string, so a key and an equal string value
            // share one entry.
            keys.push_back(m_plist.addUid(scalarEntry(m_plist.addString(key))));
            values.push_back(m_plist.addUid(value(item, depth + 1)));
        }
        std::vector<WriterRef> members{m_plist.addString(QString::fromLatin1(ArchiveFormat::KeysListKey)),
                                 m_plist.addString(QString::fromLatin1(ArchiveFormat::ObjectsListKey)),
                                 m_plist.addArray(keys), m_plist.addArray(values)};
        finishEntry(entry, members, foundationClass("NSDictionary"));
        return entry;
    }

    Entry date(const QDateTime &when)
    {
        // An invalid date has no instant to store; it is written as absent.
        if (!when.isValid())
            return 0;
        // Dates are compared by whole milliseconds, and the stored seconds are computed from the
        // same number, so one entry serves all dates that agree in it.
        const qint64 msecs = m_epoch.msecs(when);
        auto it = m_dateEntries.constFind(msecs);
        if (it != m_dateEntries.constEnd())
            return *it;
        const Entry entry = reserveEntry(2);
        std::vector<WriterRef> members{m_plist.addString(QString::fromLatin1(ArchiveFormat::TimeKey)),
                                 m_plist.addReal(ArchiveFormat::referenceSecondsFromMSecs(msecs))};
        finishEntry(entry, members, foundationClass("NSDate"));
        m_dateEntries.insert(msecs, entry);
        return entry;
    }

    Entry object(const ArchiveValue &v, int depth)
    {
        // `object` refers to what this pointer holds, so the pointer has to stay in scope for the
        // whole function.
        const ArchiveObjectPtr pointer = v.object();
        const ArchiveObject &object = *pointer;
        if (const Entry entry = sharedEntry(&object, -1, object.className()))
            return entry;
        const ArchiveValue::Dictionary &fields = object.fields();
        // One pair more than there are fields, for "$class". Two fields give 3 pairs, filled below
        // by 2 keys, "$class", 2 values and the class UID.
        const Entry entry = reserveEntry(quint32(fields.size()) + 1);
        share(&object, -1, v, entry);
        m_unfinished.push_back(entry);

        std::vector<WriterRef> members = buffer();
        for (const auto &field : fields) {
            // "$class" and the archive's other "$" names would be misread as the layout's own.
            if (field.first.startsWith(QLatin1Char('$'))) {
                fail(localizedFormat(QStringLiteral("类%1$@的对象包含保留键“%2$@”"), {object.className(), field.first}));
                // Leaves the reserved dictionary unfilled and the entry in m_unfinished. Neither
                // matters any more, because the failure is permanent.
                return entry;
            }
            members.push_back(m_plist.addString(field.first));
        }
        members.push_back(m_classKey);
        // Runs over the fields in the same order as the loop above: keys and values are matched by
        // position alone.
        for (qsizetype i = 0; i < fields.size(); ++i) {
            const ArchiveValue &item = fields[i].second;
            // An inline value goes straight into the object's dictionary and gets no entry;
            // anything else is referred to by UID.
            if (object.isInlineAt(i))
                members.push_back(inlineRef(item));
            else
                members.push_back(m_plist.addUid(value(item, depth + 1)));
        }
        m_unfinished.pop_back();
        members.push_back(m_plist.addUid(classOf(object)));
        m_plist.fillDictionary(m_entries[entry], members);
        recycle(members);
        return entry;
    }

    Entry classOf(const ArchiveObject &object)
    {
        // A chain of two is just the name and "NSObject" and tells nothing of superclasses. An
        // object carrying {A, NSObject} is written as {A, B, NSObject} if A is registered with
        // superclass B.
        if (object.classes().size() > 2)
            return classEntry(object.classes());
        // Carrying only its own name: the registered chain.
        return classEntry(ArchiveClassRegistry::instance().chainOf(object.className()));
    }

    // Key names are turned into refs once per table and found again by the table's address, so a
    // table has to stay alive and in place as long as the writer. The returned reference lasts
    // only until another table is inserted; copy from it at once.
    const std::vector<WriterRef> &tableKeys(const ArchiveKeyTable &table)
    {
        auto it = m_tableKeys.find(&table);
        if (it == m_tableKeys.end()) {
            std::vector<WriterRef> refs;
            refs.reserve(size_t(table.writtenSize()));
            for (int position = 0; position < table.writtenSize(); ++position)
                refs.push_back(m_plist.addString(table.key(position).name));
            it = m_tableKeys.insert(&table, std::move(refs));
        }
        return *it;
    }
};

KeyedArchiveWriter::KeyedArchiveWriter()
    : d(std::make_unique<ArchiveWriterState>())
{
}

KeyedArchiveWriter::~KeyedArchiveWriter() = default;

bool KeyedArchiveWriter::failed() const
{
    return d->failed();
}

Entry KeyedArchiveWriter::value(const ArchiveValue &v)
{
    // Continues below the open scopes: with two open the value starts at depth 3, with none at
    // depth 1.
    return d->value(v, d->m_depth + 1);
}

KeyedArchiveWriter::ObjectScope KeyedArchiveWriter::beginObject(const ArchiveKeyTable &table, const QStringList &classes)
{
    ObjectScope scope;
    scope.table = &table;
    scope.classes = classes;
    // A scope returned here keeps entry 0, which turns its add() and end() calls into no-ops. The
    // depth was not raised, and end() returns before lowering it, so the count stays balanced.
    if (d->failed() || d->tooDeep(d->m_depth + 1))
        return scope;
    ++d->m_depth;
    scope.entry = d->reserveEntry(quint32(table.writtenSize()) + 1);
    d->m_unfinished.push_back(scope.entry);
    scope.members = d->buffer();
    // Room for all keys and values plus "$class" and its UID, so that adding values does not
    // reallocate.
    scope.members.reserve(size_t(table.writtenSize()) * 2 + 2);
    const std::vector<WriterRef> &keys = d->tableKeys(table);
    // All keys go in first, so each later add() supplies the value for the next position of the
    // table.
    scope.members.insert(scope.members.end(), keys.begin(), keys.end());
    scope.members.push_back(d->m_classKey);
    return scope;
}

void KeyedArchiveWriter::add(ObjectScope &scope, Entry entry)
{
    if (scope.entry != 0)
        scope.members.push_back(d->m_plist.addUid(entry));
}

void KeyedArchiveWriter::addInline(ObjectScope &scope, const ArchiveValue &v)
{
    if (scope.entry != 0)
        scope.members.push_back(d->inlineRef(v));
}

Entry KeyedArchiveWriter::end(ObjectScope &scope)
{
    if (scope.entry == 0)
        return 0;
    // Undone before the check for failure, so that ending a scope always takes back what beginning
    // it did.
    --d->m_depth;
    d->m_unfinished.removeOne(scope.entry);
    if (d->failed())
        return scope.entry;
    // Three written keys make 3 keys, "$class" and 3 values, 7 in all; the class UID brings it to
    // 8, or 4 pairs. A skipped or doubled add() would shift values under the wrong keys.
    Q_ASSERT(scope.members.size() == size_t(scope.table->writtenSize()) * 2 + 1);
    const bool ownChain = scope.classes.size() > 2;
    const Entry cls = d->classEntry(ownChain ? scope.classes : scope.table->classChain());
    scope.members.push_back(d->m_plist.addUid(cls));
    d->m_plist.fillDictionary(d->m_entries[scope.entry], scope.members);
    // The vector goes back to the pool, so the scope must not be used after this.
    d->recycle(scope.members);
    return scope.entry;
}

Entry KeyedArchiveWriter::object(const ArchiveKeyTable &table, const ArchiveFields &values, const QStringList &classes)
{
    // Opened before any value is written, since the object has to be numbered ahead of them.
    ObjectScope scope = beginObject(table, classes);
    for (int position = 0; position < table.writtenSize(); ++position) {
        if (table.key(position).isInline)
            addInline(scope, values.value(position));
        else
            add(scope, value(values.value(position)));
    }
    return end(scope);
}

KeyedArchiveWriter::ArrayScope KeyedArchiveWriter::beginArray()
{
    ArrayScope scope;
    if (d->failed() || d->tooDeep(d->m_depth + 1))
        return scope;
    ++d->m_depth;
    scope.entry = d->reserveEntry(2);
    // This is a property-list string and not an entry, so it takes no number in the entry table.
    scope.key = d->m_plist.addString(QString::fromLatin1(ArchiveFormat::ObjectsListKey));
    return scope;
}

void KeyedArchiveWriter::add(ArrayScope &scope, Entry entry)
{
    if (scope.entry != 0)
        scope.members.push_back(d->m_plist.addUid(entry));
}

Entry KeyedArchiveWriter::end(ArrayScope &scope)
{
    if (scope.entry == 0)
        return 0;
    --d->m_depth;
    if (d->failed())
        return scope.entry;
    // The list can only be built here, once its members are known; it fills the dictionary
    // reserved in beginArray().
    std::vector<WriterRef> members{scope.key, d->m_plist.addArray(scope.members)};
    d->finishEntry(scope.entry, members, d->foundationClass("NSArray"));
    return scope.entry;
}

QByteArray KeyedArchiveWriter::finish(Entry root, QString *error)
{
    if (d->failed()) {
        if (error)
            *error = d->m_error;
        return {};
    }
    BinaryPlistWriter &plist = d->m_plist;
    // One key and one value: the root key and the UID of the root entry.
    const std::vector<WriterRef> top{plist.addString(QString::fromLatin1(ArchiveFormat::RootKey)), plist.addUid(root)};
    // Fixes the entry table: an entry added after this would not be in the archive.
    const WriterRef objects = plist.addArray(d->m_entries);
    // Four keys followed by their four values; both halves must keep the same order.
    const std::vector<WriterRef> archive{
        plist.addString(QString::fromLatin1(ArchiveFormat::VersionKey)),
        plist.addString(QString::fromLatin1(ArchiveFormat::ArchiverKey)),
        plist.addString(QString::fromLatin1(ArchiveFormat::TopKey)),
        plist.addString(QString::fromLatin1(ArchiveFormat::ObjectsKey)),
        plist.addInteger(ArchiveFormat::Version),
        plist.addString(QString::fromLatin1(ArchiveFormat::ArchiverName)),
        plist.addDictionary(top),
        objects,
    };
    return plist.finish(plist.addDictionary(archive));
}
