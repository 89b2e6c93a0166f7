/*
 * Opens a keyed archive stored as a property list and decodes its entries into ArchiveValue trees.
 * open() checks the outer layout and sets the object list that decoding depends on, so it has to
 * succeed first. decodeUid() then decodes one entry through decodeEntry(), whose list, dictionary
 * and object branches come back to decodeUid() for each reference. Finished entries stay in slots
 * together with their height (levels of nesting) and weight (number of values when written out in
 * full), so a shared entry is decoded once but counted at each use. A failure travels up as false
 * or a null pointer.
 */
#include "foundation/archive/ArchiveReaderState.h"

#include "foundation/archive/KeyedArchiveFormat.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"

#include <algorithm>

// Opening an archive and decoding whole values: what KeyedUnarchiver gives, and what model
// classes fall back on for values that are not plain.

using namespace ArchiveReading;

namespace ArchiveReading {

// Sets and mutable variants fold into the plain kinds, so a set decodes to an array in its stored
// order. A name outside the table gives None.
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

} // namespace ArchiveReading

// Compares the stored key at `ref` with `name` and remembers the answer, since the same few keys
// are asked for in object after object. The result only says whether the key could be read; the
// answer itself goes to `equal`.
bool ArchiveReaderState::keyIs(quint64 ref, QLatin1StringView name, bool *equal)
{
    // Each pair of ref and name has one possible place in this table. Two pairs that share a place
    // overwrite each other, which costs another read but gives no wrong answer, because both parts
    // are compared below.
    KeyMatch &match = m_keyMatches[(ref ^ (quintptr(name.data()) >> 3)) % m_keyMatches.size()];
    // The name is matched by its address, not its text. Callers must therefore pass constants that
    // live for the whole run; a reused buffer could match an answer meant for other text.
    if (match.ref == ref && match.name == name.data()) {
        *equal = match.equal;
        return true;
    }
    Plist::Object k;
    if (!read(ref, &k))
        return false;
    *equal = Plist::equals(k, name);
    match = {ref, name.data(), *equal};
    return true;
}

// False means that the key is absent or that a key could not be read; the result alone does not
// tell which. If a key is repeated, the first one counts.
bool ArchiveReaderState::lookup(const Plist::Object &dict, QLatin1StringView key, quint64 *valueRef)
{
    for (quint64 i = 0; i < dict.count; ++i) {
        bool equal = false;
        if (!keyIs(m_plist.memberRef(dict, i), key, &equal))
            return false;
        if (equal) {
            *valueRef = m_plist.memberRef(dict, dict.count + i);
            return true;
        }
    }
    return false;
}

bool ArchiveReaderState::lookupObject(const Plist::Object &dict, QLatin1StringView key, Plist::Object *out)
{
    quint64 ref = 0;
    return lookup(dict, key, &ref) && read(ref, out);
}

bool ArchiveReaderState::open(const QByteArray &data, const UnarchiveLimits &limits)
{
    m_data = data;
    m_limits = limits;
    // The number of values the archive may expand to: a fixed allowance plus a share for each
    // byte. An allowance of 1000 and 10 values per byte let 500 bytes expand to 6000 values.
    // Negative limits count as 0, since the cast to unsigned would make them huge.
    m_maxExpansion = quint64(std::max<qint64>(limits.valueAllowance, 0))
        + quint64(std::max<qint64>(limits.maxValuesPerByte, 0)) * quint64(data.size());
    // Checked before the property list is parsed, so an archive that is too large costs no
    // parsing.
    if (qint64(data.size()) > limits.maxBytes)
        return fail(localizedFormat(QStringLiteral("%1$@字节的存档大于可接受的%2$@字节"), {data.size(), limits.maxBytes}));
    if (!m_plist.open(m_data, &m_error))
        return false;
    Plist::Object top, archiver, version, objects, topDict;
    if (!read(m_plist.topObject(), &top))
        return false;
    if (top.type != Plist::Type::Dictionary)
        return fail(localizedString(QStringLiteral("不是键控存档：顶层对象不是字典")));
    if (!lookupObject(top, QLatin1StringView(ArchiveFormat::ArchiverKey), &archiver)
        || !Plist::equals(archiver, QLatin1StringView(ArchiveFormat::ArchiverName))
        || !lookupObject(top, QLatin1StringView(ArchiveFormat::VersionKey), &version)
        || version.type != Plist::Type::Integer || version.integer != ArchiveFormat::Version)
        return fail(localizedString(QStringLiteral("不是已知版本的键控存档")));
    if (!lookupObject(top, QLatin1StringView(ArchiveFormat::ObjectsKey), &objects)
        || objects.type != Plist::Type::Array || objects.count == 0)
        return fail(localizedString(QStringLiteral("存档中没有对象列表")));
    // The limit is raised to at least 1, because even an empty archive holds the null entry.
    if (objects.count > quint64(std::max<qint64>(m_limits.maxObjects, 1)))
        return fail(localizedFormat(QStringLiteral("存档包含%1$@个对象，超过可接受的%2$@个"), {objects.count, m_limits.maxObjects}));
    Plist::Object nullEntry;
    if (!read(m_plist.memberRef(objects, 0), &nullEntry)
        || !Plist::equals(nullEntry, QLatin1StringView(ArchiveFormat::NullEntry)))
        return fail(localizedString(QStringLiteral("存档的第一个对象不是“$null”")));
    // The root has to be a reference into the object list. Only its type is checked here;
    // decodeUid() checks that the number is in range.
    Plist::Object root;
    quint64 rootRef = 0;
    if (!lookupObject(top, QLatin1StringView(ArchiveFormat::TopKey), &topDict)
        || topDict.type != Plist::Type::Dictionary
        || !lookup(topDict, QLatin1StringView(ArchiveFormat::RootKey), &rootRef) || !read(rootRef, &root)
        || root.type != Plist::Type::Uid)
        return fail(localizedString(QStringLiteral("存档中没有根对象")));
    // The object list, the root and the open flag are set only after all the checks above have
    // passed.
    m_objects = objects;
    m_root = rootRef;
    m_open = true;
    // Entry 0 is marked as decoded with its slot's value untouched, so references to it give the
    // null value. Without this, decodeEntry() would turn its marker text into an ordinary string.
    slot(0).state = Decoded::Done;
    return true;
}

// Returns the value of one entry, decoding it at the first request only. The pointer leads into
// the entry's slot, and it is null after a failure.
const ArchiveValue *ArchiveReaderState::decodeUid(quint64 uid, int depth)
{
    if (uid >= m_objects.count) {
        fail(localizedFormat(QStringLiteral("对对象%1$@的引用超出了存档的%2$@个对象"), {uid, m_objects.count}));
        return nullptr;
    }
    Decoded &s = slot(uid);
    if (s.state == Decoded::Done)
        return &s.value;
    // Busy marks the entries on the current path. If entry 5 refers to 7 and 7 refers back to 5,
    // the second request for 5 ends here instead of recursing without end.
    if (s.state == Decoded::Busy) {
        fail(localizedFormat(QStringLiteral("对象%@包含自身"), {uid}));
        return nullptr;
    }
    const quint64 ref = m_plist.memberRef(m_objects, uid);
    Plist::Object o;
    if (!read(ref, &o))
        return nullptr;
    // Depth counts objects and collections, as the archiver does; plain values add none.
    const bool nests = o.type == Plist::Type::Dictionary;
    // Checked before going further down, so that a deeply nested archive cannot exhaust the call
    // stack.
    if (nests && depth > m_limits.maxDepth) {
        tooDeep();
        return nullptr;
    }
    // Different entries of the object list can point to the same stored object. A large one is
    // decoded under the first uid that reaches it, and later uids copy that value, height and
    // weight; a small one is decoded again.
    if (o.count > SharedDecodeThreshold) {
        const auto it = m_uidOfRef.constFind(ref);
        if (it != m_uidOfRef.constEnd()) {
            s.state = Decoded::Busy;
            const quint64 sameUid = *it;
            // If the first uid is still being decoded, it is Busy, and this call reports the loop.
            const ArchiveValue *same = decodeUid(sameUid, depth);
            if (!same)
                return nullptr;
            const Decoded &sameSlot = slot(sameUid);
            return finish(uid, ArchiveValue(*same), {sameSlot.height, sameSlot.weight});
        }
        m_uidOfRef.insert(ref, uid);
    }
    s.state = Decoded::Busy;
    ArchiveValue value;
    // A dictionary starts at height 1 and a plain value at height 0; either one counts as one
    // value.
    Extent extent{nests ? 1 : 0, 1};
    if (!decodeEntry(uid, o, depth, &value, &extent))
        return nullptr;
    // An entry taken from its slot skips the depth check above, so the height is checked as well.
    // With a limit of 8, a finished subtree of height 4 placed under six nested entries adds up to
    // 10 and fails on the way back up.
    if (extent.height > m_limits.maxDepth) {
        tooDeep();
        return nullptr;
    }
    return finish(uid, std::move(value), extent);
}

const ArchiveValue *ArchiveReaderState::finish(quint64 uid, ArchiveValue value, Extent extent)
{
    Decoded &s = slot(uid);
    s.value = std::move(value);
    // The limit on depth was applied before this narrowing, so maxDepth has to stay within 16
    // bits.
    s.height = quint16(extent.height);
    s.weight = extent.weight;
    s.state = Decoded::Done;
    return &s.value;
}

// False means "not a plain value" and is no error: no message is set and `out` is untouched, so
// the caller can try other forms. Dates and nulls are not covered here.
bool ArchiveReaderState::scalarValue(const Plist::Object &o, ArchiveValue *out)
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

// Takes seconds from the archive's reference date, not from the Unix epoch, and gives a UTC time.
// Seconds that cannot be converted fail the archive.
bool ArchiveReaderState::dateValue(double seconds, ArchiveValue *out)
{
    const auto msecs = ArchiveFormat::msecsFromReferenceSeconds(seconds);
    if (!msecs)
        return fail(localizedString(QStringLiteral("存档中有超出范围的日期")));
    *out = ArchiveValue::fromDate(QDateTime::fromMSecsSinceEpoch(*msecs, Qt::UTC));
    return true;
}

bool ArchiveReaderState::timeValue(const Plist::Object &time, quint64 uid, ArchiveValue *out)
{
    const bool number = time.type == Plist::Type::Real || time.type == Plist::Type::Real32
        || time.type == Plist::Type::Integer;
    // Whole seconds may be stored as an integer, so that type is accepted beside the reals.
    if (!number)
        return fail(localizedFormat(QStringLiteral("日期对象%@没有时间"), {uid}));
    return dateValue(time.type == Plist::Type::Integer ? double(time.integer) : time.real, out);
}

const ArchiveReaderState::ClassInfo *ArchiveReaderState::classOf(const Plist::Object &o, quint64 uid)
{
    Plist::Object classRef;
    // The comma expression records the error and then yields the null pointer to return.
    if (!lookupObject(o, QLatin1StringView(ArchiveFormat::ClassKey), &classRef))
        return fail(localizedFormat(QStringLiteral("对象%@没有类"), {uid})), nullptr;
    if (classRef.type != Plist::Type::Uid)
        return fail(localizedFormat(QStringLiteral("对象%@的类引用无效"), {uid})), nullptr;
    return classInfo(quint64(classRef.integer));
}

// Guards against small archives that unfold into huge trees: an entry of weight 1000 listed 1000
// times is decoded once but stands for a million values.
bool ArchiveReaderState::withinExpansion(quint64 weight)
{
    if (weight <= m_maxExpansion)
        return true;
    return fail(localizedFormat(
        QStringLiteral("%1$@字节的存档展开后超过%2$@个值，超出了该大小的存档所能容纳的：它反复引用相同的对象"),
        {m_data.size(), m_maxExpansion}));
}

bool ArchiveReaderState::charge(quint64 weight)
{
    // The total carries over from call to call, so everything charged to this reader draws on one
    // allowance.
    m_expansion = ArchiveReading::addWeight(m_expansion, weight);
    return withinExpansion(m_expansion);
}

bool ArchiveReaderState::decodeEntry(quint64 uid, const Plist::Object &o, int depth, ArchiveValue *out, Extent *extent)
{
    if (scalarValue(o, out))
        return true;
    // `out` already holds the null value that decodeUid() created, so nothing has to be set.
    if (o.type == Plist::Type::Null)
        return true;
    if (o.type == Plist::Type::Date)
        return dateValue(o.real, out);
    if (o.type != Plist::Type::Dictionary)
        return fail(localizedFormat(QStringLiteral("对象%@不是存档的值"), {uid}));

    const ClassInfo *cls = classOf(o, uid);
    if (!cls)
        return false;
    // A class is accepted if it, or an ancestor in its chain, is registered or is one of the
    // foundation classes.
    if (!cls->registered && cls->foundation == Foundation::None)
        return fail(localizedFormat(QStringLiteral("此存档不接受类%@"), {cls->name}));

    // classInfo() stops at its first match, so a class it found in the registry has no foundation
    // kind and goes on to decodeObject() below.
    switch (cls->foundation) {
    case Foundation::Array: {
        ArchiveValue::Array items;
        if (!decodeList(o, ArchiveFormat::ObjectsListKey, uid, depth, &items, extent))
            return false;
        *out = ArchiveValue::fromArray(std::move(items));
        return true;
    }
    case Foundation::Dictionary: return decodeDictionary(o, uid, depth, out, extent);
    case Foundation::Date: {
        Plist::Object time;
        if (!lookupObject(o, QLatin1StringView(ArchiveFormat::TimeKey), &time))
            return fail(localizedFormat(QStringLiteral("日期对象%@没有时间"), {uid}));
        return timeValue(time, uid, out);
    }
    case Foundation::String:
    case Foundation::Data: {
        const bool string = cls->foundation == Foundation::String;
        const char *key = string ? ArchiveFormat::StringKey : ArchiveFormat::DataKey;
        quint64 ref = 0;
        bool isInline = false;
        if (!lookup(o, QLatin1StringView(key), &ref))
            return fail(localizedFormat(QStringLiteral("类%2$@的对象%1$@没有“%3$@”"),
                                        {uid, cls->name, QLatin1StringView(key)}));
        // The content may lie in the entry itself or behind a reference; fieldValue() follows
        // both, and the inline flag is not needed here.
        if (!fieldValue(ref, depth, out, extent, &isInline))
            return false;
        const auto expected = string ? ArchiveValue::Kind::String : ArchiveValue::Kind::Data;
        if (out->kind() != expected)
            return fail(localizedFormat(QStringLiteral("类%2$@的对象%1$@包含%3$@"), {uid, cls->name, out->kindText()}));
        return true;
    }
    case Foundation::Null: *out = ArchiveValue(); return true;
    case Foundation::None: break;
    }
    return decodeObject(o, uid, *cls, depth, out, extent);
}

// Decodes what is stored under one key: either a reference into the object list, one level further
// down, or a plain value held in place. The field's height and weight are added to the owner's
// `extent`.
bool ArchiveReaderState::fieldValue(quint64 ref, int depth, ArchiveValue *out, Extent *extent, bool *isInline)
{
    Plist::Object v;
    if (!read(ref, &v))
        return false;
    if (v.type == Plist::Type::Uid) {
        const ArchiveValue *value = decodeUid(quint64(v.integer), depth + 1);
        if (!value)
            return false;
        *out = *value;
        const Decoded &s = slot(quint64(v.integer));
        // The owner is one level higher than its highest field. A string, with height 0, asks for
        // 1, which a dictionary has anyway; a referenced array of strings, with height 1, raises
        // it to 2.
        extent->height = std::max(extent->height, s.height + 1);
        extent->weight = ArchiveReading::addWeight(extent->weight, s.weight);
        *isInline = false;
        return true;
    }
    // Arrays, dictionaries, dates and nulls placed directly in a field end here; in an archive
    // they are reached by reference.
    if (!scalarValue(v, out))
        return fail(localizedString(QStringLiteral("对象字段包含存档程序不会写入的属性列表值")));
    extent->weight = ArchiveReading::addWeight(extent->weight, 1);
    // Strings are never stored inline by the platform; keep them as ordinary fields.
    *isInline = !v.isString();
    return true;
}

bool ArchiveReaderState::decodeObject(const Plist::Object &o, quint64 uid, const ClassInfo &cls, int depth, ArchiveValue *out, Extent *extent)
{
    auto object = ArchiveObject::create(cls.name, cls.chain);
    // The count comes from the archive, so the memory reserved in advance is capped; the list
    // still grows as fields are really read.
    object->reserve(qsizetype(std::min(o.count, MaxUpfrontReserve)));
    const quint64 decoding = ++m_objectsDecoded;
    for (quint64 i = 0; i < o.count; ++i) {
        const KeyName *name = keyName(m_plist.memberRef(o, i));
        if (!name)
            return false;
        // classOf() has already used this key, and it is not a field of the object.
        if (name->isClass)
            continue;
        const QString *key = &name->text;
        // No class of ours has such keys, and the archiver could not write them back.
        if (name->reserved)
            return fail(localizedFormat(QStringLiteral("类%2$@的对象%1$@包含保留键“%3$@”"), {uid, cls.name, *key}));
        quint64 &lastSeen = m_keyLastSeen[name->id];
        if (lastSeen == decoding)
            return fail(localizedFormat(QStringLiteral("类%2$@的对象%1$@的键“%3$@”出现了两次"), {uid, cls.name, *key}));
        // Must be written before fieldValue() runs: nested objects can bring new key names, which
        // makes keyName() grow m_keyLastSeen and leaves this reference dangling.
        lastSeen = decoding;
        ArchiveValue value;
        bool isInline = false;
        if (!fieldValue(m_plist.memberRef(o, o.count + i), depth, &value, extent, &isInline))
            return false;
        // An unknown key is refused only by a class with strict keys and is kept otherwise. A
        // known key with a value of the wrong kind fails the archive, unless the class is
        // tolerant; then only that value is dropped, though its weight has already been counted.
        if (cls.registered) {
            const auto kinds = cls.registered->keyKinds.constFind(*key);
            if (kinds == cls.registered->keyKinds.constEnd()) {
                if (cls.registered->strictKeys)
                    return fail(localizedFormat(QStringLiteral("类%2$@的对象%1$@有意外的键“%3$@”"), {uid, cls.name, *key}));
            } else if ((*kinds & unsigned(archiveKindOf(value))) == 0) {
                if (!cls.registered->tolerant)
                    return fail(localizedFormat(QStringLiteral("类%2$@的对象%1$@在键“%4$@”下包含%3$@"),
                                                {uid, cls.name, value.kindText(), *key}));
                logLeftOut(cls.name, *key, value.kindName());
                continue;
            }
        }
        object->append(*key, std::move(value), isInline);
    }
    *out = ArchiveValue::fromObject(std::move(object));
    return true;
}

bool ArchiveReaderState::decodeDictionary(const Plist::Object &o, quint64 uid, int depth, ArchiveValue *out, Extent *extent)
{
    ArchiveValue::Array keys, values;
    // The keys are measured apart from the values because only their weight is passed on. A
    // dictionary of two string keys and two numbers weighs 1 + 2 + 2 = 5.
    Extent keysExtent{1, 0};
    if (!decodeList(o, ArchiveFormat::KeysListKey, uid, depth, &keys, &keysExtent)
        || !decodeList(o, ArchiveFormat::ObjectsListKey, uid, depth, &values, extent))
        return false;
    extent->weight = ArchiveReading::addWeight(extent->weight, keysExtent.weight);
    // Keys and values are two separate lists paired by index, so unequal lengths would leave
    // entries without a partner.
    if (keys.size() != values.size())
        return fail(localizedFormat(QStringLiteral("字典%1$@有%2$@个键对应%3$@个值"), {uid, keys.size(), values.size()}));
    ArchiveValue::Dictionary dict;
    dict.reserve(keys.size());
    QSet<QString> seen;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const auto key = keys[i].toString();
        if (!key)
            return fail(localizedFormat(QStringLiteral("字典%@有一个不是字符串的键"), {uid}));
        // `dict` is a list of pairs in stored order and would accept a repeated key, so `seen`
        // does the checking.
        if (seen.contains(*key))
            return fail(localizedFormat(QStringLiteral("字典%1$@的键“%2$@”出现了两次"), {uid, *key}));
        seen.insert(*key);
        dict.append({*key, values[i]});
    }
    *out = ArchiveValue::fromDictionary(std::move(dict));
    return true;
}

// Also hands back the list's ref, under which decodeList() remembers large lists.
bool ArchiveReaderState::listOf(const Plist::Object &o, const char *key, quint64 uid, quint64 *ref, Plist::Object *list)
{
    if (!lookup(o, QLatin1StringView(key), ref) || !read(*ref, list)
        || (list->type != Plist::Type::Array && list->type != Plist::Type::Set))
        return fail(localizedFormat(QStringLiteral("集合%1$@没有列表“%2$@”"), {uid, QString(QLatin1StringView(key))}));
    return true;
}

bool ArchiveReaderState::decodeList(const Plist::Object &o, const char *key, quint64 uid, int depth, ArchiveValue::Array *out, Extent *extent)
{
    quint64 ref = 0;
    Plist::Object list;
    if (!listOf(o, key, uid, &ref, &list))
        return false;
    const bool shared = list.count > SharedDecodeThreshold;
    // Several collections can share one stored list. A large one is decoded once and then copied,
    // but its full weight is added for each owner.
    if (shared) {
        const auto it = m_lists.constFind(ref);
        if (it != m_lists.constEnd()) {
            *out = it->first;
            extent->height = std::max(extent->height, it->second.height);
            extent->weight = ArchiveReading::addWeight(extent->weight, it->second.weight);
            return true;
        }
    }
    out->reserve(qsizetype(std::min(list.count, MaxUpfrontReserve)));
    // Measured on its own, without the owner, so that the result can be kept for other owners. A
    // list of three strings has height 1 and weight 3; the array entry holding it then weighs 4.
    Extent listExtent{1, 0};
    for (quint64 i = 0; i < list.count; ++i) {
        Plist::Object item;
        if (!read(m_plist.memberRef(list, i), &item))
            return false;
        // Members have to be references; a plain value placed directly in the list is refused,
        // unlike in an object's field.
        if (item.type != Plist::Type::Uid)
            return fail(localizedFormat(QStringLiteral("集合%@列出了一个不是引用的值"), {uid}));
        const ArchiveValue *value = decodeUid(quint64(item.integer), depth + 1);
        if (!value)
            return false;
        const Decoded &s = slot(quint64(item.integer));
        listExtent.height = std::max(listExtent.height, s.height + 1);
        listExtent.weight = ArchiveReading::addWeight(listExtent.weight, s.weight);
        out->append(*value);
    }
    // Stored only when complete. A list that leads back to itself is not found here on the second
    // visit; it runs into the Busy check of decodeUid() instead.
    if (shared)
        m_lists.insert(ref, {*out, listExtent});
    extent->height = std::max(extent->height, listExtent.height);
    extent->weight = ArchiveReading::addWeight(extent->weight, listExtent.weight);
    return true;
}

// Reads a key name once per ref and keeps its text, its id and whether it is special. A small
// table of recent refs spares most repeated keys the search in m_keyNames.
const ArchiveReaderState::KeyName *ArchiveReaderState::keyName(quint64 ref)
{
    auto &recent = m_recentKeyNames[ref % m_recentKeyNames.size()];
    if (recent.second && recent.first == ref)
        return recent.second;
    auto it = m_keyNames.find(ref);
    if (it == m_keyNames.end()) {
        Plist::Object k;
        if (!read(ref, &k))
            return nullptr;
        if (!k.isString()) {
            fail(localizedString(QStringLiteral("存档中有一个不是字符串的对象键")));
            return nullptr;
        }
        KeyName name;
        name.text = Plist::string(k);
        // The id belongs to the text, not the ref, so the same name stored in two places gets the
        // same id.
        const auto known = m_keyNameIds.constFind(name.text);
        name.id = known != m_keyNameIds.constEnd() ? *known : quint32(m_keyNameIds.size());
        if (known == m_keyNameIds.constEnd())
            m_keyNameIds.insert(name.text, name.id);
        name.isClass = name.text == QLatin1StringView(ArchiveFormat::ClassKey);
        // Apart from the class key, names starting with a dollar sign belong to the archive
        // format; decodeObject() refuses them.
        name.reserved = !name.isClass && name.text.startsWith(QLatin1Char('$'));
        // decodeObject() indexes m_keyLastSeen by id without a check, so it has to grow before the
        // name is handed out.
        if (name.id >= m_keyLastSeen.size())
            m_keyLastSeen.resize(name.id + 1, 0);
        it = m_keyNames.emplace(ref, std::move(name)).first;
    }
    // These pointers are kept while m_keyNames grows, so its container must not move its elements
    // on insertion.
    recent = {ref, &it->second};
    return &it->second;
}

// Describes the class entry `uid` and keeps the result, so the objects of one class share a single
// lookup. A class that is not accepted is kept too; decodeEntry() is the one to refuse it.
ArchiveReaderState::ClassInfo *ArchiveReaderState::classInfo(quint64 uid)
{
    auto it = m_classes.find(uid);
    if (it != m_classes.end())
        return &it->second;
    // Entry 0 is the null entry, so it cannot describe a class.
    if (uid == 0 || uid >= m_objects.count) {
        fail(localizedFormat(QStringLiteral("类引用%@超出范围"), {uid}));
        return nullptr;
    }
    Plist::Object dict, name, chain;
    if (!read(m_plist.memberRef(m_objects, uid), &dict))
        return nullptr;
    if (dict.type != Plist::Type::Dictionary
        || !lookupObject(dict, QLatin1StringView(ArchiveFormat::ClassNameKey), &name) || !name.isString()) {
        fail(localizedFormat(QStringLiteral("对象%@不是类描述"), {uid}));
        return nullptr;
    }
    ClassInfo info;
    info.name = Plist::string(name);
    info.chain.append(info.name);
    // The chain is optional: without one, the class name alone is tried.
    if (lookupObject(dict, QLatin1StringView(ArchiveFormat::ClassesKey), &chain)) {
        if (chain.type != Plist::Type::Array) {
            fail(localizedFormat(QStringLiteral("类%@的类链无效"), {info.name}));
            return nullptr;
        }
        info.chain.clear();
        for (quint64 i = 0; i < chain.count; ++i) {
            Plist::Object member;
            if (!read(m_plist.memberRef(chain, i), &member))
                return nullptr;
            if (!member.isString()) {
                fail(localizedFormat(QStringLiteral("类%@的类链无效"), {info.name}));
                return nullptr;
            }
            info.chain.append(Plist::string(member));
        }
    }
    // The class itself decides first, then its ancestors in the archive's order.
    QStringList candidates = info.chain;
    // The name goes first even if the chain omits it or lists it later; trying it twice does no
    // harm.
    candidates.prepend(info.name);
    const ArchiveClassRegistry &registry = ArchiveClassRegistry::instance();
    for (const QString &candidate : std::as_const(candidates)) {
        // The root class says nothing about how an object is stored, so it must not decide the
        // match.
        if (candidate == QLatin1StringView("NSObject"))
            continue;
        // The registry is asked before the foundation names, so a registered class wins at each
        // step. An unregistered class with the chain Foo, NSMutableArray, NSArray decodes as an
        // array through its second name, while info.name stays Foo.
        if ((info.registered = registry.find(candidate)))
            break;
        if ((info.foundation = foundationClass(candidate)) != Foundation::None)
            break;
    }
    return &m_classes.emplace(uid, std::move(info)).first->second;
}
