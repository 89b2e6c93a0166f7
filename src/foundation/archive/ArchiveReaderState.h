#pragma once

#include "foundation/archive/ArchiveKeyTable.h"
#include "foundation/archive/BinaryPlistReader.h"
#include "foundation/archive/KeyedArchiveReader.h"
#include "foundation/i18n/FormatText.h"

#include <QHash>
#include <QSet>

#include <array>
#include <climits>
#include <unordered_map>
#include <vector>

// What KeyedArchiveReader knows while it reads one archive, shared by its two halves:
// decoding whole values (ArchiveReaderState.cpp) and reading the objects of model classes
// (KeyedArchiveReader.cpp). Not for use outside them.
namespace ArchiveReading {

using Plist = BinaryPlistReader;
using Ref = KeyedArchiveReader::Ref;

// Above this size a property-list object that a hostile file shares between many archive
// entries or lists is decoded once and reused; below it, decoding it again costs at most
// this many steps per reference, so the work stays linear either way.
constexpr quint64 SharedDecodeThreshold = 32;
// Room reserved before members are known to be valid: a count alone proves nothing.
constexpr quint64 MaxUpfrontReserve = 4096;

enum class Foundation { None, Array, Dictionary, Date, String, Data, Null };

Foundation foundationClass(const QString &name);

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

// How far a decoded value reaches: how deep its objects and collections nest, and how many
// values it stands for when every reference in it is followed (a list that names one object
// a thousand times weighs a thousand of them).
struct Extent
{
    int height = 0;
    quint64 weight = 0;
};

inline quint64 addWeight(quint64 a, quint64 b)
{
    return a > ~quint64(0) - b ? ~quint64(0) : a + b;
}

// What the reader knows of an entry it decoded as a whole.
struct Decoded
{
    enum State : quint8 { Unread, Busy, Done };
    State state = Unread;
    quint16 height = 0;
    quint64 weight = 0;
    ArchiveValue value;
};

} // namespace ArchiveReading

class ArchiveReaderState
{
public:
    using Plist = ArchiveReading::Plist;
    using Ref = ArchiveReading::Ref;
    using ClassInfo = ArchiveReading::ClassInfo;
    using Decoded = ArchiveReading::Decoded;
    using KeyIdCache = ArchiveReading::KeyIdCache;
    using Extent = ArchiveReading::Extent;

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
    QHash<quint64, QPair<ArchiveValue::Array, Extent>> m_lists;
    // Key names of objects decoded whole, by property-list reference. The same text under two
    // references gets one number, so that a key given twice is found without comparing texts.
    struct KeyName
    {
        QString text;
        quint32 id = 0;
        bool isClass = false;  // "$class"
        bool reserved = false; // any other name of the layout's own ("$...")
    };
    std::unordered_map<quint64, KeyName> m_keyNames; // node-based: the caches keep pointers
    std::array<std::pair<quint64, const KeyName *>, 256> m_recentKeyNames{};
    QHash<QString, quint32> m_keyNameIds;
    std::vector<quint64> m_keyLastSeen; // by key number: the object decoded last with it
    quint64 m_objectsDecoded = 0;
    // Whether the key at a reference is one of the layout's names, as asked by lookup(): the
    // keys of every entry are looked up again and again.
    struct KeyMatch
    {
        quint64 ref = ~quint64(0);
        const char *name = nullptr;
        bool equal = false;
    };
    std::array<KeyMatch, 256> m_keyMatches{};
    bool keyIs(quint64 ref, QLatin1StringView name, bool *equal);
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

    // Values handed to model classes so far, each reference followed, and how many the
    // archive's size allows (UnarchiveLimits): what keeps a small file that names the same
    // objects over and over from growing into a huge reading.
    quint64 m_expansion = 0;
    quint64 m_maxExpansion = 0;
    bool withinExpansion(quint64 weight);
    bool charge(quint64 weight);

    bool read(quint64 ref, Plist::Object *out) { return m_plist.read(ref, out, &m_error); }

    Decoded &slot(quint64 uid) { return m_dense.empty() ? m_sparse[uid] : m_dense[uid]; }

    // The value reference stored under `key` in a property-list dictionary; `key` is one of
    // the layout's constant names (KeyedArchiveFormat.h).
    bool lookup(const Plist::Object &dict, QLatin1StringView key, quint64 *valueRef);

    bool lookupObject(const Plist::Object &dict, QLatin1StringView key, Plist::Object *out);

    bool open(const QByteArray &data, const UnarchiveLimits &limits);

    // --- Whole values -------------------------------------------------------------------

    const ArchiveValue *decodeUid(quint64 uid, int depth);

    const ArchiveValue *finish(quint64 uid, ArchiveValue value, Extent extent);

    void tooDeep() { fail(localizedFormat(QStringLiteral("存档嵌套超过%@层"), {m_limits.maxDepth})); }

    // A plain property-list value: what "$objects" entries and inline fields hold.
    static bool scalarValue(const Plist::Object &o, ArchiveValue *out);

    bool dateValue(double seconds, ArchiveValue *out);

    bool timeValue(const Plist::Object &time, quint64 uid, ArchiveValue *out);

    // The class of the entry dictionary `o`; nullptr, failed, when it has none.
    const ClassInfo *classOf(const Plist::Object &o, quint64 uid);

    bool decodeEntry(quint64 uid, const Plist::Object &o, int depth, ArchiveValue *out, Extent *extent);

    // The value under one key of an object: a UID of another entry, or a value stored inline.
    bool fieldValue(quint64 ref, int depth, ArchiveValue *out, Extent *extent, bool *isInline);

    bool decodeObject(const Plist::Object &o, quint64 uid, const ClassInfo &cls, int depth, ArchiveValue *out, Extent *extent);

    bool decodeDictionary(const Plist::Object &o, quint64 uid, int depth, ArchiveValue *out, Extent *extent);

    // The property-list array of UIDs under `key` ("NS.objects", "NS.keys") of a collection.
    bool listOf(const Plist::Object &o, const char *key, quint64 uid, quint64 *ref, Plist::Object *list);

    // The entries named by a list of UIDs under `key` ("NS.objects", "NS.keys").
    bool decodeList(const Plist::Object &o, const char *key, quint64 uid, int depth, ArchiveValue::Array *out, Extent *extent);

    const KeyName *keyName(quint64 ref);

    // Everything but the registry's verdict, which only whole-value decoding asks for: model
    // classes check the chain against their table themselves.
    ClassInfo *classInfo(quint64 uid);

    // --- Objects read by model classes --------------------------------------------------

    int keyId(Ref ref);

    // The entry behind the reference `ref` when it is one, with its property-list object.
    bool entryAt(Ref ref, quint64 *uid, Plist::Object *entry);

    bool readObjectRefs(Ref ref, const ArchiveKeyTable &table, std::vector<Ref> *refs, QStringList *classes);

    bool finishObject(const ArchiveKeyTable &table, Ref classRef, quint64 uid, QStringList *classes);

    // A value that model classes read: plain values and dates at once, anything else
    // through whole-value decoding.
    bool modelValue(Ref ref, ArchiveValue *out);

    // An "NSDate" entry, read without a lookup by text; false (not failed) for other entries.
    bool dateEntry(const Plist::Object &entry, quint64 uid, ArchiveValue *out);

    bool readObject(Ref ref, const ArchiveKeyTable &table, ArchiveFields *values, QStringList *classes);
    std::vector<Ref> m_refsBuffer;

    bool readList(Ref ref, std::vector<Ref> *members, quint64 memberWeight);

    void logLeftOut(const QString &className, const QString &key, const QString &what);
};
