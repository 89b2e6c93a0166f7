/*
 * Reads single entries of an opened keyed archive into the positions of a model class's key table,
 * or into plain values. A reference leads through a UID to an entry in the object list; the
 * entry's keys become ids, the ids become table positions, and the value references found there
 * are turned into values afterwards. The KeyedArchiveReader methods guard these steps and pass
 * them on to the shared ArchiveReaderState. A false or empty result can mean a broken archive or
 * just an object of another kind, and failed() tells the two apart.
 */
#include "foundation/archive/KeyedArchiveReader.h"

#include "foundation/archive/ArchiveReaderState.h"
#include "foundation/archive/KeyedArchiveFormat.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"

// The objects of model classes, read straight from the archive: stored keys matched to a
// table's positions by number, plain values and dates read where they lie.

using namespace ArchiveReading;

namespace {

// Nesting charged to values that model classes read from their own objects.
constexpr int ModelValueDepth = 4;

} // namespace

int ArchiveReaderState::keyId(Ref ref)
{
    const int known = m_keyIds.find(ref);
    if (known != KeyIdCache::NotRead) {
        m_keyIds.remember(ref, known);
        return known;
    }
    Plist::Object k;
    // A failed read and a non-string key also come back as ReservedKey, so a caller that gets it
    // has to ask failed() before blaming the key's name.
    if (!read(ref, &k))
        return ReservedKey;
    if (!k.isString()) {
        fail(localizedString(QStringLiteral("存档中有一个不是字符串的对象键")));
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

// Follows a UID to its entry. A value that is not a UID gives false without an error of its own,
// and UID 0 is let through, so callers deal with both.
bool ArchiveReaderState::entryAt(Ref ref, quint64 *uid, Plist::Object *entry)
{
    Plist::Object v;
    if (!read(ref, &v) || v.type != Plist::Type::Uid)
        return false;
    *uid = quint64(v.integer);
    // memberRef() does not check its index, so this must come first.
    if (*uid >= m_objects.count)
        return fail(localizedFormat(QStringLiteral("对对象%1$@的引用超出了存档的%2$@个对象"), {*uid, m_objects.count}));
    return read(m_plist.memberRef(m_objects, *uid), entry);
}

bool ArchiveReaderState::readObjectRefs(Ref ref, const ArchiveKeyTable &table, std::vector<Ref> *refs, QStringList *classes)
{
    // Filled before anything can fail, so the caller can index every table position even after
    // false.
    refs->assign(size_t(table.size()), KeyedArchiveReader::NoRef);
    quint64 uid = 0;
    Plist::Object o;
    if (failed() || !entryAt(ref, &uid, &o) || uid == 0 || o.type != Plist::Type::Dictionary)
        return false;
    // The caller builds a value for every position of its table, whatever the entry holds.
    if (!charge(quint64(table.size())))
        return false;
    // For entries with many keys, the outcome of the key scan is kept, so an object that is
    // referred to repeatedly is scanned once per table. The class is still checked each time.
    const bool many = o.count > SharedDecodeThreshold;
    if (many) {
        // The table is identified by its address, so it must stay in place, unchanged, as long as
        // the reader is used.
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
            // The first class key counts and later ones are ignored, whereas a repeated table key
            // is an error.
            if (classRef == KeyedArchiveReader::NoRef)
                classRef = m_plist.memberRef(o, o.count + i);
            continue;
        }
        if (id == ReservedKey) {
            // Keeps the error already recorded instead of reporting a reserved key.
            if (failed())
                return false;
            return fail(localizedFormat(QStringLiteral("对象%@包含保留键"), {uid}));
        }
        const int position = table.positionOfId(id);
        // Keys the table does not list are passed over and do not make the object unreadable.
        if (position < 0)
            continue;
        Ref &slot = (*refs)[size_t(position)];
        if (slot != KeyedArchiveReader::NoRef)
            return fail(localizedFormat(QStringLiteral("对象%1$@的键“%2$@”出现了两次"), {uid, table.key(position).name}));
        // Values follow all the keys: with 5 pairs, key 2 has its value at member 7.
        slot = m_plist.memberRef(o, o.count + i);
    }
    // Stored before the class check, so an object of the wrong class is not scanned again either.
    if (many)
        m_readObjects.insert({uid, &table}, {*refs, classRef});
    return finishObject(table, classRef, uid, classes);
}

// A missing class, or one that is not a UID, is an error in the archive; a class that does not
// suit the table only gives false. The references are already filled in by then, so callers must
// not use them after false.
bool ArchiveReaderState::finishObject(const ArchiveKeyTable &table, Ref classRef, quint64 uid, QStringList *classes)
{
    if (classRef == KeyedArchiveReader::NoRef)
        return fail(localizedFormat(QStringLiteral("对象%@没有类"), {uid}));
    Plist::Object c;
    if (!read(classRef, &c))
        return false;
    if (c.type != Plist::Type::Uid)
        return fail(localizedFormat(QStringLiteral("对象%@的类引用无效"), {uid}));
    ClassInfo *cls = classInfo(quint64(c.integer));
    if (!cls || !cls->is(table))
        return false;
    // Written only on success, and only when the caller asked for it.
    if (classes)
        *classes = cls->chain;
    return true;
}

// Tries the cheap forms first: a value stored inline, the null entry, an entry that is itself a
// scalar, then a small date. Only what is left goes through decodeUid().
bool ArchiveReaderState::modelValue(Ref ref, ArchiveValue *out)
{
    Plist::Object v;
    if (!read(ref, &v))
        return false;
    if (v.type != Plist::Type::Uid) {
        if (scalarValue(v, out))
            return true;
        return fail(localizedString(QStringLiteral("对象字段包含存档程序不会写入的属性列表值")));
    }
    const quint64 uid = quint64(v.integer);
    // UID 0 is the null entry: it succeeds with an empty value.
    if (uid == 0) {
        *out = ArchiveValue();
        return true;
    }
    if (uid >= m_objects.count)
        return fail(localizedFormat(QStringLiteral("对对象%1$@的引用超出了存档的%2$@个对象"), {uid, m_objects.count}));
    Plist::Object entry;
    if (!read(m_plist.memberRef(m_objects, uid), &entry))
        return false;
    if (scalarValue(entry, out))
        return true;
    // A date entry has just a time and a class, so a larger dictionary is not worth trying.
    if (entry.type == Plist::Type::Dictionary && entry.count <= 2 && dateEntry(entry, uid, out))
        return true;
    // dateEntry() returns false both for another kind of object and for a failed read; only the
    // first may go on to a full decode.
    if (failed())
        return false;
    // The model class turns the value into its own, so each place it is taken counts it whole.
    const ArchiveValue *value = decodeUid(uid, ModelValueDepth);
    if (!value || !charge(slot(uid).weight))
        return false;
    *out = *value;
    return true;
}

// Recognises a date from its two keys alone. False usually means "not a date here", and
// modelValue() then decodes the entry in full.
bool ArchiveReaderState::dateEntry(const Plist::Object &entry, quint64 uid, ArchiveValue *out)
{
    Ref timeRef = KeyedArchiveReader::NoRef;
    Ref classRef = KeyedArchiveReader::NoRef;
    for (quint64 i = 0; i < entry.count; ++i) {
        const Ref keyRef = m_plist.memberRef(entry, i);
        // A key that keyId() has already stored as UnknownKey ends in the false return below.
        int id = m_keyIds.find(keyRef);
        if (id == KeyIdCache::NotRead) {
            Plist::Object k;
            if (!read(keyRef, &k))
                return false;
            id = Plist::equals(k, QLatin1StringView(ArchiveFormat::TimeKey)) ? ArchiveKeyTable::TimeKeyId
                : Plist::equals(k, QLatin1StringView(ArchiveFormat::ClassKey)) ? ArchiveKeyTable::ClassKeyId
                                                                              : UnknownKey;
            // Not remembered: here UnknownKey only means neither of the two names compared, and
            // the key may still belong to a table.
            if (id == UnknownKey)
                return false;
            m_keyIds.remember(keyRef, id);
        }
        // Each of the two keys is accepted once; a repeat or another key ends the attempt.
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
    // The class is checked before the time is read, so an object of another class with the same
    // two keys is not taken for a date.
    if (!cls || cls->foundation != Foundation::Date || !read(timeRef, &time))
        return false;
    return timeValue(time, uid, out);
}

bool ArchiveReaderState::readObject(Ref ref, const ArchiveKeyTable &table, ArchiveFields *values, QStringList *classes)
{
    // The buffer is shared to save an allocation per object. It is in use until the loop below
    // ends, so nothing called from there may come back into readObject().
    std::vector<Ref> &refs = m_refsBuffer;
    values->reset(table.size());
    if (!readObjectRefs(ref, table, &refs, classes))
        return false;
    for (int position = 0; position < table.size(); ++position) {
        const Ref valueRef = refs[size_t(position)];
        if (valueRef == KeyedArchiveReader::NoRef)
            continue;
        ArchiveValue value;
        // Positions set before a failure stay set, so the values count only when the result is
        // true.
        if (!modelValue(valueRef, &value))
            return false;
        // A value of a kind the table does not accept is dropped and logged, and the rest of the
        // object is still read.
        if (table.admits(position, value))
            values->set(position, std::move(value));
        else
            logLeftOut(table.className(), table.key(position).name, value.kindName());
    }
    return true;
}

bool ArchiveReaderState::readList(Ref ref, std::vector<Ref> *members, quint64 memberWeight)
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
    if (!listOf(o, ArchiveFormat::ObjectsListKey, uid, &listRef, &list) || !charge(list.count))
        return false;
    // Charged as each member is read; refused now when they cannot all fit.
    const quint64 weight = list.count > ~quint64(0) / std::max<quint64>(memberWeight, 1)
        ? ~quint64(0) : list.count * memberWeight;
    // The product above is capped instead of wrapping round: with a member weight of 8, a count
    // over 2^61 - 1 becomes the largest quint64. The floor of 1 avoids dividing by zero.
    if (!withinExpansion(ArchiveReading::addWeight(m_expansion, weight)))
        return false;
    // The reservation is capped so that a huge stated count does not claim its memory at once; the
    // vector grows past it when needed.
    members->reserve(size_t(std::min(list.count, MaxUpfrontReserve * 256)));
    for (quint64 i = 0; i < list.count; ++i) {
        Plist::Object item;
        const Ref member = m_plist.memberRef(list, i);
        if (!read(member, &item))
            return false;
        // Only the type is checked here; whether the UID is in range is checked when the member
        // itself is read. After a failure the list holds the members before the bad one.
        if (item.type != Plist::Type::Uid)
            return fail(localizedFormat(QStringLiteral("集合%@列出了一个不是引用的值"), {uid}));
        members->push_back(member);
    }
    return true;
}

void ArchiveReaderState::logLeftOut(const QString &className, const QString &key, const QString &what)
{
    // One message per class and key, whatever the value's kind: a thousand objects with the same
    // unsuitable key log one line.
    const QString id = className + QLatin1Char('\n') + key;
    if (m_logged.contains(id))
        return;
    m_logged.insert(id);
    logArchiveValueLeftOut(className, key, what);
}

KeyedArchiveReader::KeyedArchiveReader()
    : d(std::make_unique<ArchiveReaderState>())
{
}

// Defined here, where ArchiveReaderState is a complete type, as std::unique_ptr needs to delete
// it.
KeyedArchiveReader::~KeyedArchiveReader() = default;

bool KeyedArchiveReader::open(const QByteArray &data, const UnarchiveLimits &limits)
{
    return d->open(data, limits);
}

bool KeyedArchiveReader::failed() const
{
    // Also true until an archive is open, so the reading methods refuse to run before that.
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
            d->fail(localizedString(QStringLiteral("对象字段包含存档程序不会写入的属性列表值")));
            return std::nullopt;
        }
        return value;
    }
    // A whole archive decoded this way visits most entries: keep their state by number.
    if (ref == d->m_root && d->m_dense.empty() && d->m_sparse.size() <= 1) {
        // The switch throws away what was decoded so far, so it is made only while at most one
        // entry is held.
        d->m_sparse.clear();
        d->m_dense.resize(d->m_objects.count);
        // The null entry needs no decoding; marking it done leaves its default, empty value as the
        // result.
        d->m_dense[0].state = Decoded::Done;
    }
    const ArchiveValue *value = d->decodeUid(quint64(v.integer), 1);
    if (!value)
        return std::nullopt;
    return *value;
}

bool KeyedArchiveReader::readObject(Ref ref, const ArchiveKeyTable &table, ArchiveFields *values, QStringList *classes)
{
    // The values are still reset to the table's size, so each position can be looked up after a
    // refusal.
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

bool KeyedArchiveReader::readList(Ref ref, std::vector<Ref> *members, quint64 memberWeight)
{
    if (failed() || ref == NoRef) {
        members->clear();
        return false;
    }
    return d->readList(ref, members, memberWeight);
}

// Null has several forms: an absent key (NoRef), an inline null, UID 0, a null entry, and an
// object of the null class.
bool KeyedArchiveReader::holdsNull(Ref ref)
{
    // Answered before failed(), so an absent key counts as null even in a reader that has failed.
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
    // Unlike entryAt(), a UID out of range gives only false here and records no error.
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
    // Shares its record with readObject(), so a class and key logged by either is not logged
    // again.
    d->logLeftOut(className, key, what);
}
