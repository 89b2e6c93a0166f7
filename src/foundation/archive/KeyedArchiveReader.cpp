#include "foundation/archive/KeyedArchiveReader.h"

#include "foundation/archive/ArchiveKeyTable.h"
#include "foundation/archive/BinaryPlistReader.h"
#include "foundation/archive/KeyedArchiveFormat.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <climits>
#include <unordered_map>

namespace {

using Plist = BinaryPlistReader;
using Ref = KeyedArchiveReader::Ref;

// Above this size a property-list object that a hostile file shares between many archive
// entries or lists is decoded once and reused; below it, decoding it again costs at most
// this many steps per reference, so the work stays linear either way.
constexpr quint64 SharedDecodeThreshold = 32;
// Room reserved before members are known to be valid: a count alone proves nothing.
constexpr quint64 MaxUpfrontReserve = 4096;
// Nesting charged to values that model classes read from their own objects.
constexpr int ModelValueDepth = 4;

enum class Foundation { None, Array, Dictionary, Date, String, Data, Null };

Foundation foundationClass(const QString &name)
{
    static const QHash<QString, Foundation> classes{
        {QStringLiteral("NSArray"), Foundation::Array},
        {QStringLiteral("NSMutableArray"), Foundation::Array},
        {QStringLiteral("NSSet"), Foundation::Array},
        {QStringLiteral("NSMutableSet"), Foundation::Array},
        {QStringLiteral("NSDictionary"), Foundation::Dictionary},
        {QStringLiteral("NSMutableDictionary"), Foundation::Dictionary},
        {QStringLiteral("NSDate"), Foundation::Date},
        {QStringLiteral("NSString"), Foundation::String},
        {QStringLiteral("NSMutableString"), Foundation::String},
        {QStringLiteral("NSData"), Foundation::Data},
        {QStringLiteral("NSMutableData"), Foundation::Data},
        {QStringLiteral("NSNull"), Foundation::Null},
    };
    return classes.value(name, Foundation::None);
}

ArchiveKind kindOf(const ArchiveValue &v)
{
    switch (v.kind()) {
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

struct ClassInfo
{
    QString name;
    QStringList chain;
    Foundation foundation = Foundation::None;
    const ArchiveClass *registered = nullptr;
    // Tables whose class this class is, or is not, as asked so far.
    std::vector<std::pair<const ArchiveKeyTable *, bool>> tables;

    bool is(const ArchiveKeyTable &table)
    {
        for (const auto &[known, answer] : tables) {
            if (known == &table)
                return answer;
        }
        const bool answer = chain.contains(table.className());
        tables.emplace_back(&table, answer);
        return answer;
    }
};

// Key ids of the property-list strings used as keys, by property-list reference: a small
// cache in front of a hash, because the keys of a list of objects recur with every object.
class KeyIdCache
{
public:
    static constexpr int NotRead = INT_MIN;
    int find(Ref ref) const
    {
        const Slot &s = m_recent[ref % m_recent.size()];
        if (s.ref == ref)
            return s.id;
        return m_all.value(ref, NotRead);
    }
    void insert(Ref ref, int id)
    {
        m_recent[ref % m_recent.size()] = {ref, id};
        m_all.insert(ref, id);
    }
    void remember(Ref ref, int id) { m_recent[ref % m_recent.size()] = {ref, id}; }

private:
    struct Slot
    {
        Ref ref = KeyedArchiveReader::NoRef;
        int id = NotRead;
    };
    std::array<Slot, 512> m_recent;
    QHash<Ref, int> m_all;
};

// What the reader knows of an entry it decoded as a whole.
struct Decoded
{
    enum State : quint8 { Unread, Busy, Done };
    State state = Unread;
    quint16 height = 0;
    ArchiveValue value;
};

} // namespace

class ArchiveReaderState
{
public:
    // Key ids below 0 that are no key of any table.
    static constexpr int UnknownKey = -1;
    static constexpr int ReservedKey = -2;

    QByteArray m_data;
    Plist m_plist;
    UnarchiveLimits m_limits;
    Plist::Object m_objects;
    Ref m_root = KeyedArchiveReader::NoRef;
    QString m_error;
    bool m_open = false;

    // Entries decoded as whole values: dense when the whole archive is decoded that way,
    // else only those a model class asked for.
    std::vector<Decoded> m_dense;
    std::unordered_map<quint64, Decoded> m_sparse;
    QHash<quint64, quint64> m_uidOfRef;
    QHash<quint64, QPair<ArchiveValue::Array, int>> m_lists;
    std::unordered_map<quint64, QString> m_keyNames;
    std::unordered_map<quint64, ClassInfo> m_classes; // node-based: callers keep pointers
    KeyIdCache m_keyIds;
    // Objects with many keys that model classes read more than once, by entry and table.
    QHash<QPair<quint64, const ArchiveKeyTable *>, QPair<std::vector<Ref>, Ref>> m_readObjects;
    QSet<QString> m_logged;

    bool fail(const QString &reason)
    {
        if (m_error.isEmpty())
            m_error = reason;
        return false;
    }
    bool failed() const { return !m_error.isEmpty(); }

    bool read(quint64 ref, Plist::Object *out) { return m_plist.read(ref, out, &m_error); }

    Decoded &slot(quint64 uid) { return m_dense.empty() ? m_sparse[uid] : m_dense[uid]; }

    // The value reference stored under `key` in a property-list dictionary.
    bool lookup(const Plist::Object &dict, QLatin1StringView key, quint64 *valueRef)
    {
        for (quint64 i = 0; i < dict.count; ++i) {
            Plist::Object k;
            if (!read(m_plist.memberRef(dict, i), &k))
                return false;
            if (Plist::equals(k, key)) {
                *valueRef = m_plist.memberRef(dict, dict.count + i);
                return true;
            }
        }
        return false;
    }

    bool lookupObject(const Plist::Object &dict, QLatin1StringView key, Plist::Object *out)
    {
        quint64 ref = 0;
        return lookup(dict, key, &ref) && read(ref, out);
    }

    bool open(const QByteArray &data, const UnarchiveLimits &limits)
    {
        m_data = data;
        m_limits = limits;
        if (qint64(data.size()) > limits.maxBytes)
            return fail(QStringLiteral("keyed archive of %1 bytes is larger than the %2 accepted").arg(data.size()).arg(limits.maxBytes));
        if (!m_plist.open(m_data, &m_error))
            return false;
        Plist::Object top, archiver, version, objects, topDict;
        if (!read(m_plist.topObject(), &top))
            return false;
        if (top.type != Plist::Type::Dictionary)
            return fail(QStringLiteral("not a keyed archive: the top object is not a dictionary"));
        if (!lookupObject(top, QLatin1StringView(ArchiveFormat::ArchiverKey), &archiver)
            || !Plist::equals(archiver, QLatin1StringView(ArchiveFormat::ArchiverName))
            || !lookupObject(top, QLatin1StringView(ArchiveFormat::VersionKey), &version)
            || version.type != Plist::Type::Integer || version.integer != ArchiveFormat::Version)
            return fail(QStringLiteral("not a keyed archive of a known version"));
        if (!lookupObject(top, QLatin1StringView(ArchiveFormat::ObjectsKey), &objects)
            || objects.type != Plist::Type::Array || objects.count == 0)
            return fail(QStringLiteral("keyed archive has no object list"));
        if (objects.count > quint64(std::max<qint64>(m_limits.maxObjects, 1)))
            return fail(QStringLiteral("keyed archive holds %1 objects, more than the %2 accepted")
                            .arg(objects.count).arg(m_limits.maxObjects));
        Plist::Object nullEntry;
        if (!read(m_plist.memberRef(objects, 0), &nullEntry)
            || !Plist::equals(nullEntry, QLatin1StringView(ArchiveFormat::NullEntry)))
            return fail(QStringLiteral("keyed archive's first object is not \"$null\""));
        Plist::Object root;
        quint64 rootRef = 0;
        if (!lookupObject(top, QLatin1StringView(ArchiveFormat::TopKey), &topDict)
            || topDict.type != Plist::Type::Dictionary
            || !lookup(topDict, QLatin1StringView(ArchiveFormat::RootKey), &rootRef) || !read(rootRef, &root)
            || root.type != Plist::Type::Uid)
            return fail(QStringLiteral("keyed archive has no root object"));
        m_objects = objects;
        m_root = rootRef;
        m_open = true;
        slot(0).state = Decoded::Done;
        return true;
    }

    // --- Whole values -------------------------------------------------------------------

    const ArchiveValue *decodeUid(quint64 uid, int depth)
    {
        if (uid >= m_objects.count) {
            fail(QStringLiteral("reference to object %1 beyond the %2 archived objects").arg(uid).arg(m_objects.count));
            return nullptr;
        }
        Decoded &s = slot(uid);
        if (s.state == Decoded::Done)
            return &s.value;
        if (s.state == Decoded::Busy) {
            fail(QStringLiteral("object %1 contains itself").arg(uid));
            return nullptr;
        }
        const quint64 ref = m_plist.memberRef(m_objects, uid);
        Plist::Object o;
        if (!read(ref, &o))
            return nullptr;
        // Depth counts objects and collections, as the archiver does; plain values add none.
        const bool nests = o.type == Plist::Type::Dictionary;
        if (nests && depth > m_limits.maxDepth) {
            tooDeep();
            return nullptr;
        }
        if (o.count > SharedDecodeThreshold) {
            const auto it = m_uidOfRef.constFind(ref);
            if (it != m_uidOfRef.constEnd()) {
                s.state = Decoded::Busy;
                const quint64 sameUid = *it;
                const ArchiveValue *same = decodeUid(sameUid, depth);
                if (!same)
                    return nullptr;
                return finish(uid, ArchiveValue(*same), slot(sameUid).height);
            }
            m_uidOfRef.insert(ref, uid);
        }
        s.state = Decoded::Busy;
        ArchiveValue value;
        int height = nests ? 1 : 0;
        if (!decodeEntry(uid, o, depth, &value, &height))
            return nullptr;
        if (height > m_limits.maxDepth) {
            tooDeep();
            return nullptr;
        }
        return finish(uid, std::move(value), height);
    }

    const ArchiveValue *finish(quint64 uid, ArchiveValue value, int height)
    {
        Decoded &s = slot(uid);
        s.value = std::move(value);
        s.height = quint16(height);
        s.state = Decoded::Done;
        return &s.value;
    }

    void tooDeep() { fail(QStringLiteral("keyed archive nested deeper than %1 levels").arg(m_limits.maxDepth)); }

    // A plain property-list value: what "$objects" entries and inline fields hold.
    static bool scalarValue(const Plist::Object &o, ArchiveValue *out)
    {
        switch (o.type) {
        case Plist::Type::Bool: *out = ArchiveValue::fromBool(o.boolean); return true;
        case Plist::Type::Integer: *out = ArchiveValue::fromInteger(o.integer); return true;
        case Plist::Type::Real: *out = ArchiveValue::fromReal(o.real); return true;
        case Plist::Type::Real32: *out = ArchiveValue::fromReal32(o.real32); return true;
        case Plist::Type::AsciiString:
        case Plist::Type::Utf16String: *out = ArchiveValue::fromString(Plist::string(o)); return true;
        case Plist::Type::Data: *out = ArchiveValue::fromData(Plist::data(o)); return true;
        default: return false;
        }
    }

    bool dateValue(double seconds, ArchiveValue *out)
    {
        const auto msecs = ArchiveFormat::msecsFromReferenceSeconds(seconds);
        if (!msecs)
            return fail(QStringLiteral("keyed archive holds a date out of range"));
        *out = ArchiveValue::fromDate(QDateTime::fromMSecsSinceEpoch(*msecs, Qt::UTC));
        return true;
    }

    bool timeValue(const Plist::Object &time, quint64 uid, ArchiveValue *out)
    {
        const bool number = time.type == Plist::Type::Real || time.type == Plist::Type::Real32
            || time.type == Plist::Type::Integer;
        if (!number)
            return fail(QStringLiteral("date object %1 has no time").arg(uid));
        return dateValue(time.type == Plist::Type::Integer ? double(time.integer) : time.real, out);
    }

    // The class of the entry dictionary `o`; nullptr, failed, when it has none.
    const ClassInfo *classOf(const Plist::Object &o, quint64 uid)
    {
        Plist::Object classRef;
        if (!lookupObject(o, QLatin1StringView(ArchiveFormat::ClassKey), &classRef))
            return fail(QStringLiteral("object %1 has no class").arg(uid)), nullptr;
        if (classRef.type != Plist::Type::Uid)
            return fail(QStringLiteral("object %1 has an invalid class reference").arg(uid)), nullptr;
        return classInfo(quint64(classRef.integer));
    }

    bool decodeEntry(quint64 uid, const Plist::Object &o, int depth, ArchiveValue *out, int *height)
    {
        if (scalarValue(o, out))
            return true;
        if (o.type == Plist::Type::Null)
            return true;
        if (o.type == Plist::Type::Date)
            return dateValue(o.real, out);
        if (o.type != Plist::Type::Dictionary)
            return fail(QStringLiteral("object %1 is not an archived value").arg(uid));

        const ClassInfo *cls = classOf(o, uid);
        if (!cls)
            return false;
        if (!cls->registered && cls->foundation == Foundation::None)
            return fail(QStringLiteral("class %1 is not accepted in this archive").arg(cls->name));

        switch (cls->foundation) {
        case Foundation::Array: {
            ArchiveValue::Array items;
            if (!decodeList(o, ArchiveFormat::ObjectsListKey, uid, depth, &items, height))
                return false;
            *out = ArchiveValue::fromArray(std::move(items));
            return true;
        }
        case Foundation::Dictionary: return decodeDictionary(o, uid, depth, out, height);
        case Foundation::Date: {
            Plist::Object time;
            if (!lookupObject(o, QLatin1StringView(ArchiveFormat::TimeKey), &time))
                return fail(QStringLiteral("date object %1 has no time").arg(uid));
            return timeValue(time, uid, out);
        }
        case Foundation::String:
        case Foundation::Data: {
            const bool string = cls->foundation == Foundation::String;
            const char *key = string ? ArchiveFormat::StringKey : ArchiveFormat::DataKey;
            quint64 ref = 0;
            bool isInline = false;
            if (!lookup(o, QLatin1StringView(key), &ref))
                return fail(QStringLiteral("object %1 of class %2 has no \"%3\"").arg(uid).arg(cls->name, QLatin1StringView(key)));
            if (!fieldValue(ref, depth, out, height, &isInline))
                return false;
            const auto expected = string ? ArchiveValue::Kind::String : ArchiveValue::Kind::Data;
            if (out->kind() != expected)
                return fail(QStringLiteral("object %1 of class %2 holds %3").arg(uid).arg(cls->name, out->kindName()));
            return true;
        }
        case Foundation::Null: *out = ArchiveValue(); return true;
        case Foundation::None: break;
        }
        return decodeObject(o, uid, *cls, depth, out, height);
    }

    // The value under one key of an object: a UID of another entry, or a value stored inline.
    bool fieldValue(quint64 ref, int depth, ArchiveValue *out, int *height, bool *isInline)
    {
        Plist::Object v;
        if (!read(ref, &v))
            return false;
        if (v.type == Plist::Type::Uid) {
            const ArchiveValue *value = decodeUid(quint64(v.integer), depth + 1);
            if (!value)
                return false;
            *out = *value;
            *height = std::max(*height, slot(quint64(v.integer)).height + 1);
            *isInline = false;
            return true;
        }
        if (!scalarValue(v, out))
            return fail(QStringLiteral("object field holds a property-list value that no archiver writes"));
        // Strings are never stored inline by the platform; keep them as ordinary fields.
        *isInline = !v.isString();
        return true;
    }

    bool decodeObject(const Plist::Object &o, quint64 uid, const ClassInfo &cls, int depth, ArchiveValue *out, int *height)
    {
        auto object = ArchiveObject::create(cls.name, cls.chain);
        object->reserve(qsizetype(std::min(o.count, MaxUpfrontReserve)));
        QSet<QString> seen;
        const bool manyKeys = o.count > 16;
        for (quint64 i = 0; i < o.count; ++i) {
            const QString *key = keyName(m_plist.memberRef(o, i));
            if (!key)
                return false;
            if (*key == QLatin1StringView(ArchiveFormat::ClassKey))
                continue;
            // No class of ours has such keys, and the archiver could not write them back.
            if (key->startsWith(QLatin1Char('$')))
                return fail(QStringLiteral("object %1 of class %2 has the reserved key \"%3\"").arg(uid).arg(cls.name, *key));
            const bool duplicate = manyKeys ? (seen.contains(*key) || (seen.insert(*key), false)) : object->contains(*key);
            if (duplicate)
                return fail(QStringLiteral("object %1 of class %2 has the key \"%3\" twice").arg(uid).arg(cls.name, *key));
            ArchiveValue value;
            bool isInline = false;
            if (!fieldValue(m_plist.memberRef(o, o.count + i), depth, &value, height, &isInline))
                return false;
            if (cls.registered) {
                const auto kinds = cls.registered->keyKinds.constFind(*key);
                if (kinds == cls.registered->keyKinds.constEnd()) {
                    if (cls.registered->strictKeys)
                        return fail(QStringLiteral("object %1 of class %2 has the unexpected key \"%3\"").arg(uid).arg(cls.name, *key));
                } else if ((*kinds & unsigned(kindOf(value))) == 0) {
                    if (!cls.registered->tolerant)
                        return fail(QStringLiteral("object %1 of class %2 holds %3 under the key \"%4\"")
                                        .arg(uid).arg(cls.name, value.kindName(), *key));
                    logLeftOut(cls.name, *key, value.kindName());
                    continue;
                }
            }
            object->append(*key, std::move(value), isInline);
        }
        *out = ArchiveValue::fromObject(std::move(object));
        return true;
    }

    bool decodeDictionary(const Plist::Object &o, quint64 uid, int depth, ArchiveValue *out, int *height)
    {
        ArchiveValue::Array keys, values;
        int keysHeight = 1;
        if (!decodeList(o, ArchiveFormat::KeysListKey, uid, depth, &keys, &keysHeight)
            || !decodeList(o, ArchiveFormat::ObjectsListKey, uid, depth, &values, height))
            return false;
        if (keys.size() != values.size())
            return fail(QStringLiteral("dictionary %1 has %2 keys for %3 values").arg(uid).arg(keys.size()).arg(values.size()));
        ArchiveValue::Dictionary dict;
        dict.reserve(keys.size());
        QSet<QString> seen;
        for (qsizetype i = 0; i < keys.size(); ++i) {
            const auto key = keys[i].toString();
            if (!key)
                return fail(QStringLiteral("dictionary %1 has a key that is not a string").arg(uid));
            if (seen.contains(*key))
                return fail(QStringLiteral("dictionary %1 has the key \"%2\" twice").arg(uid).arg(*key));
            seen.insert(*key);
            dict.append({*key, values[i]});
        }
        *out = ArchiveValue::fromDictionary(std::move(dict));
        return true;
    }

    // The property-list array of UIDs under `key` ("NS.objects", "NS.keys") of a collection.
    bool listOf(const Plist::Object &o, const char *key, quint64 uid, quint64 *ref, Plist::Object *list)
    {
        if (!lookup(o, QLatin1StringView(key), ref) || !read(*ref, list)
            || (list->type != Plist::Type::Array && list->type != Plist::Type::Set))
            return fail(QStringLiteral("collection %1 has no list \"%2\"").arg(uid).arg(QLatin1StringView(key)));
        return true;
    }

    // The entries named by a list of UIDs under `key` ("NS.objects", "NS.keys").
    bool decodeList(const Plist::Object &o, const char *key, quint64 uid, int depth, ArchiveValue::Array *out, int *height)
    {
        quint64 ref = 0;
        Plist::Object list;
        if (!listOf(o, key, uid, &ref, &list))
            return false;
        const bool shared = list.count > SharedDecodeThreshold;
        if (shared) {
            const auto it = m_lists.constFind(ref);
            if (it != m_lists.constEnd()) {
                *out = it->first;
                *height = std::max(*height, it->second);
                return true;
            }
        }
        out->reserve(qsizetype(std::min(list.count, MaxUpfrontReserve)));
        int listHeight = 1;
        for (quint64 i = 0; i < list.count; ++i) {
            Plist::Object item;
            if (!read(m_plist.memberRef(list, i), &item))
                return false;
            if (item.type != Plist::Type::Uid)
                return fail(QStringLiteral("collection %1 lists a value that is not a reference").arg(uid));
            const ArchiveValue *value = decodeUid(quint64(item.integer), depth + 1);
            if (!value)
                return false;
            listHeight = std::max(listHeight, slot(quint64(item.integer)).height + 1);
            out->append(*value);
        }
        if (shared)
            m_lists.insert(ref, {*out, listHeight});
        *height = std::max(*height, listHeight);
        return true;
    }

    const QString *keyName(quint64 ref)
    {
        auto it = m_keyNames.find(ref);
        if (it != m_keyNames.end())
            return &it->second;
        Plist::Object k;
        if (!read(ref, &k))
            return nullptr;
        if (!k.isString()) {
            fail(QStringLiteral("keyed archive has an object key that is not a string"));
            return nullptr;
        }
        return &m_keyNames.emplace(ref, Plist::string(k)).first->second;
    }

    // Everything but the registry's verdict, which only whole-value decoding asks for: model
    // classes check the chain against their table themselves.
    ClassInfo *classInfo(quint64 uid)
    {
        auto it = m_classes.find(uid);
        if (it != m_classes.end())
            return &it->second;
        if (uid == 0 || uid >= m_objects.count) {
            fail(QStringLiteral("class reference %1 out of range").arg(uid));
            return nullptr;
        }
        Plist::Object dict, name, chain;
        if (!read(m_plist.memberRef(m_objects, uid), &dict))
            return nullptr;
        if (dict.type != Plist::Type::Dictionary
            || !lookupObject(dict, QLatin1StringView(ArchiveFormat::ClassNameKey), &name) || !name.isString()) {
            fail(QStringLiteral("object %1 is not a class description").arg(uid));
            return nullptr;
        }
        ClassInfo info;
        info.name = Plist::string(name);
        info.chain.append(info.name);
        if (lookupObject(dict, QLatin1StringView(ArchiveFormat::ClassesKey), &chain)) {
            if (chain.type != Plist::Type::Array) {
                fail(QStringLiteral("class %1 has an invalid class chain").arg(info.name));
                return nullptr;
            }
            info.chain.clear();
            for (quint64 i = 0; i < chain.count; ++i) {
                Plist::Object member;
                if (!read(m_plist.memberRef(chain, i), &member))
                    return nullptr;
                if (!member.isString()) {
                    fail(QStringLiteral("class %1 has an invalid class chain").arg(info.name));
                    return nullptr;
                }
                info.chain.append(Plist::string(member));
            }
        }
        // The class itself decides first, then its ancestors in the archive's order.
        QStringList candidates = info.chain;
        candidates.prepend(info.name);
        const ArchiveClassRegistry &registry = ArchiveClassRegistry::instance();
        for (const QString &candidate : std::as_const(candidates)) {
            if (candidate == QLatin1StringView("NSObject"))
                continue;
            if ((info.registered = registry.find(candidate)))
                break;
            if ((info.foundation = foundationClass(candidate)) != Foundation::None)
                break;
        }
        return &m_classes.emplace(uid, std::move(info)).first->second;
    }

    // --- Objects read by model classes --------------------------------------------------

    int keyId(Ref ref)
    {
        const int known = m_keyIds.find(ref);
        if (known != KeyIdCache::NotRead) {
            m_keyIds.remember(ref, known);
            return known;
        }
        Plist::Object k;
        if (!read(ref, &k))
            return ReservedKey;
        if (!k.isString()) {
            fail(QStringLiteral("keyed archive has an object key that is not a string"));
            return ReservedKey;
        }
        const QString name = Plist::string(k);
        int id = ArchiveKeyTable::keyId(name);
        if (id < 0)
            id = name.startsWith(QLatin1Char('$')) ? ReservedKey : UnknownKey;
        // Only the layout's own keys may start with "$".
        if (id == ArchiveKeyTable::TimeKeyId)
            id = UnknownKey;
        m_keyIds.insert(ref, id);
        return id;
    }

    // The entry behind the reference `ref` when it is one, with its property-list object.
    bool entryAt(Ref ref, quint64 *uid, Plist::Object *entry)
    {
        Plist::Object v;
        if (!read(ref, &v) || v.type != Plist::Type::Uid)
            return false;
        *uid = quint64(v.integer);
        if (*uid >= m_objects.count)
            return fail(QStringLiteral("reference to object %1 beyond the %2 archived objects").arg(*uid).arg(m_objects.count));
        return read(m_plist.memberRef(m_objects, *uid), entry);
    }

    bool readObjectRefs(Ref ref, const ArchiveKeyTable &table, std::vector<Ref> *refs, QStringList *classes)
    {
        refs->assign(size_t(table.size()), KeyedArchiveReader::NoRef);
        quint64 uid = 0;
        Plist::Object o;
        if (failed() || !entryAt(ref, &uid, &o) || uid == 0 || o.type != Plist::Type::Dictionary)
            return false;
        const bool many = o.count > SharedDecodeThreshold;
        if (many) {
            const auto it = m_readObjects.constFind({uid, &table});
            if (it != m_readObjects.constEnd()) {
                *refs = it->first;
                return finishObject(table, it->second, uid, classes);
            }
        }
        Ref classRef = KeyedArchiveReader::NoRef;
        for (quint64 i = 0; i < o.count; ++i) {
            const int id = keyId(m_plist.memberRef(o, i));
            if (id == ArchiveKeyTable::ClassKeyId) {
                if (classRef == KeyedArchiveReader::NoRef)
                    classRef = m_plist.memberRef(o, o.count + i);
                continue;
            }
            if (id == ReservedKey) {
                if (failed())
                    return false;
                return fail(QStringLiteral("object %1 has a reserved key").arg(uid));
            }
            const int position = table.positionOfId(id);
            if (position < 0)
                continue;
            Ref &slot = (*refs)[size_t(position)];
            if (slot != KeyedArchiveReader::NoRef)
                return fail(QStringLiteral("object %1 has the key \"%2\" twice").arg(uid).arg(table.key(position).name));
            slot = m_plist.memberRef(o, o.count + i);
        }
        if (many)
            m_readObjects.insert({uid, &table}, {*refs, classRef});
        return finishObject(table, classRef, uid, classes);
    }

    bool finishObject(const ArchiveKeyTable &table, Ref classRef, quint64 uid, QStringList *classes)
    {
        if (classRef == KeyedArchiveReader::NoRef)
            return fail(QStringLiteral("object %1 has no class").arg(uid));
        Plist::Object c;
        if (!read(classRef, &c))
            return false;
        if (c.type != Plist::Type::Uid)
            return fail(QStringLiteral("object %1 has an invalid class reference").arg(uid));
        ClassInfo *cls = classInfo(quint64(c.integer));
        if (!cls || !cls->is(table))
            return false;
        if (classes)
            *classes = cls->chain;
        return true;
    }

    // A value that model classes read: plain values and dates at once, anything else
    // through whole-value decoding.
    bool modelValue(Ref ref, ArchiveValue *out)
    {
        Plist::Object v;
        if (!read(ref, &v))
            return false;
        if (v.type != Plist::Type::Uid) {
            if (scalarValue(v, out))
                return true;
            return fail(QStringLiteral("object field holds a property-list value that no archiver writes"));
        }
        const quint64 uid = quint64(v.integer);
        if (uid == 0) {
            *out = ArchiveValue();
            return true;
        }
        if (uid >= m_objects.count)
            return fail(QStringLiteral("reference to object %1 beyond the %2 archived objects").arg(uid).arg(m_objects.count));
        Plist::Object entry;
        if (!read(m_plist.memberRef(m_objects, uid), &entry))
            return false;
        if (scalarValue(entry, out))
            return true;
        if (entry.type == Plist::Type::Dictionary && entry.count <= 2 && dateEntry(entry, uid, out))
            return true;
        if (failed())
            return false;
        const ArchiveValue *value = decodeUid(uid, ModelValueDepth);
        if (!value)
            return false;
        *out = *value;
        return true;
    }

    // An "NSDate" entry, read without a lookup by text; false (not failed) for other entries.
    bool dateEntry(const Plist::Object &entry, quint64 uid, ArchiveValue *out)
    {
        Ref timeRef = KeyedArchiveReader::NoRef;
        Ref classRef = KeyedArchiveReader::NoRef;
        for (quint64 i = 0; i < entry.count; ++i) {
            const Ref keyRef = m_plist.memberRef(entry, i);
            int id = m_keyIds.find(keyRef);
            if (id == KeyIdCache::NotRead) {
                Plist::Object k;
                if (!read(keyRef, &k))
                    return false;
                id = Plist::equals(k, QLatin1StringView(ArchiveFormat::TimeKey)) ? ArchiveKeyTable::TimeKeyId
                    : Plist::equals(k, QLatin1StringView(ArchiveFormat::ClassKey)) ? ArchiveKeyTable::ClassKeyId
                                                                                  : UnknownKey;
                if (id == UnknownKey)
                    return false;
                m_keyIds.remember(keyRef, id);
            }
            if (id == ArchiveKeyTable::TimeKeyId && timeRef == KeyedArchiveReader::NoRef)
                timeRef = m_plist.memberRef(entry, entry.count + i);
            else if (id == ArchiveKeyTable::ClassKeyId && classRef == KeyedArchiveReader::NoRef)
                classRef = m_plist.memberRef(entry, entry.count + i);
            else
                return false;
        }
        Plist::Object c, time;
        if (timeRef == KeyedArchiveReader::NoRef || classRef == KeyedArchiveReader::NoRef || !read(classRef, &c)
            || c.type != Plist::Type::Uid)
            return false;
        const ClassInfo *cls = classInfo(quint64(c.integer));
        if (!cls || cls->foundation != Foundation::Date || !read(timeRef, &time))
            return false;
        return timeValue(time, uid, out);
    }

    bool readObject(Ref ref, const ArchiveKeyTable &table, ArchiveFields *values, QStringList *classes)
    {
        std::vector<Ref> &refs = m_refsBuffer;
        values->reset(table.size());
        if (!readObjectRefs(ref, table, &refs, classes))
            return false;
        for (int position = 0; position < table.size(); ++position) {
            const Ref valueRef = refs[size_t(position)];
            if (valueRef == KeyedArchiveReader::NoRef)
                continue;
            ArchiveValue value;
            if (!modelValue(valueRef, &value))
                return false;
            if (table.admits(position, value))
                values->set(position, std::move(value));
            else
                logLeftOut(table.className(), table.key(position).name, value.kindName());
        }
        return true;
    }
    std::vector<Ref> m_refsBuffer;

    bool readList(Ref ref, std::vector<Ref> *members)
    {
        members->clear();
        quint64 uid = 0;
        Plist::Object o;
        if (failed() || !entryAt(ref, &uid, &o) || uid == 0 || o.type != Plist::Type::Dictionary)
            return false;
        const ClassInfo *cls = classOf(o, uid);
        if (!cls || cls->foundation != Foundation::Array)
            return false;
        quint64 listRef = 0;
        Plist::Object list;
        if (!listOf(o, ArchiveFormat::ObjectsListKey, uid, &listRef, &list))
            return false;
        members->reserve(size_t(std::min(list.count, MaxUpfrontReserve * 256)));
        for (quint64 i = 0; i < list.count; ++i) {
            Plist::Object item;
            const Ref member = m_plist.memberRef(list, i);
            if (!read(member, &item))
                return false;
            if (item.type != Plist::Type::Uid)
                return fail(QStringLiteral("collection %1 lists a value that is not a reference").arg(uid));
            members->push_back(member);
        }
        return true;
    }

    void logLeftOut(const QString &className, const QString &key, const QString &what)
    {
        const QString id = className + QLatin1Char('\n') + key;
        if (m_logged.contains(id))
            return;
        m_logged.insert(id);
        logArchiveValueLeftOut(className, key, what);
    }
};

KeyedArchiveReader::KeyedArchiveReader()
    : d(std::make_unique<ArchiveReaderState>())
{
}

KeyedArchiveReader::~KeyedArchiveReader() = default;

bool KeyedArchiveReader::open(const QByteArray &data, const UnarchiveLimits &limits)
{
    return d->open(data, limits);
}

bool KeyedArchiveReader::failed() const
{
    return d->failed() || !d->m_open;
}

QString KeyedArchiveReader::error() const
{
    return d->m_error;
}

KeyedArchiveReader::Ref KeyedArchiveReader::root() const
{
    return d->m_root;
}

std::optional<ArchiveValue> KeyedArchiveReader::value(Ref ref)
{
    if (failed() || ref == NoRef)
        return std::nullopt;
    Plist::Object v;
    if (!d->read(ref, &v))
        return std::nullopt;
    if (v.type != Plist::Type::Uid) {
        ArchiveValue value;
        if (!ArchiveReaderState::scalarValue(v, &value)) {
            d->fail(QStringLiteral("object field holds a property-list value that no archiver writes"));
            return std::nullopt;
        }
        return value;
    }
    // A whole archive decoded this way visits most entries: keep their state by number.
    if (ref == d->m_root && d->m_dense.empty() && d->m_sparse.size() <= 1) {
        d->m_sparse.clear();
        d->m_dense.resize(d->m_objects.count);
        d->m_dense[0].state = Decoded::Done;
    }
    const ArchiveValue *value = d->decodeUid(quint64(v.integer), 1);
    if (!value)
        return std::nullopt;
    return *value;
}

bool KeyedArchiveReader::readObject(Ref ref, const ArchiveKeyTable &table, ArchiveFields *values, QStringList *classes)
{
    if (failed() || ref == NoRef) {
        values->reset(table.size());
        return false;
    }
    return d->readObject(ref, table, values, classes);
}

bool KeyedArchiveReader::readObjectRefs(Ref ref, const ArchiveKeyTable &table, std::vector<Ref> *refs, QStringList *classes)
{
    if (failed() || ref == NoRef) {
        refs->assign(size_t(table.size()), NoRef);
        return false;
    }
    return d->readObjectRefs(ref, table, refs, classes);
}

bool KeyedArchiveReader::readList(Ref ref, std::vector<Ref> *members)
{
    if (failed() || ref == NoRef) {
        members->clear();
        return false;
    }
    return d->readList(ref, members);
}

bool KeyedArchiveReader::holdsNull(Ref ref)
{
    if (ref == NoRef)
        return true;
    if (failed())
        return false;
    Plist::Object v, entry;
    if (!d->read(ref, &v))
        return false;
    if (v.type != Plist::Type::Uid)
        return v.type == Plist::Type::Null;
    const quint64 uid = quint64(v.integer);
    if (uid == 0)
        return true;
    if (uid >= d->m_objects.count || !d->read(d->m_plist.memberRef(d->m_objects, uid), &entry))
        return false;
    if (entry.type == Plist::Type::Null)
        return true;
    if (entry.type != Plist::Type::Dictionary)
        return false;
    const ClassInfo *cls = d->classOf(entry, uid);
    return cls && cls->foundation == Foundation::Null;
}

void KeyedArchiveReader::logLeftOut(const QString &className, const QString &key, const QString &what)
{
    d->logLeftOut(className, key, what);
}
