#pragma once

#include "foundation/archive/ArchiveValue.h"

#include <QByteArray>
#include <QHash>
#include <QReadWriteLock>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

// Keyed archives in the binary property-list layout of ACVN files, stored data sets and
// "edct" templates ("$archiver", "$version", "$top", "$objects", UIDs, "$class"
// dictionaries), so that files in that layout written elsewhere read here and the other way round.

// What the unarchiver accepts under one key of a registered class.
enum class ArchiveKind : unsigned {
    Null = 1u << 0,
    Bool = 1u << 1,
    Integer = 1u << 2,
    Real = 1u << 3, // 32- or 64-bit
    String = 1u << 4,
    Data = 1u << 5,
    Date = 1u << 6,
    Array = 1u << 7,
    Dictionary = 1u << 8,
    Object = 1u << 9,
    Number = Bool | Integer | Real,
    Any = 0x3FFu,
};
using ArchiveKinds = unsigned;
// The kind a value counts as (both real widths are Real).
ArchiveKind archiveKindOf(const ArchiveValue &value);
inline constexpr ArchiveKinds operator|(ArchiveKind a, ArchiveKind b) { return unsigned(a) | unsigned(b); }
inline constexpr ArchiveKinds operator|(ArchiveKinds a, ArchiveKind b) { return a | unsigned(b); }

// A class that may appear in an archive we read, with the kinds each of its keys may hold.
// Keys not listed are accepted with any kind unless `strictKeys` is set. A value of a kind
// its key does not accept refuses the archive, or, for a `tolerant` class, is left out of
// the object and logged.
struct ArchiveClass
{
    QString name{};
    QStringList superclasses{}; // nearest first, without "NSObject"
    QHash<QString, ArchiveKinds> keyKinds{};
    bool strictKeys = false;
    bool tolerant = false;
};

// The classes the unarchiver accepts besides the Foundation ones it handles itself (NSArray,
// NSMutableArray, NSSet, NSMutableSet, NSDictionary, NSMutableDictionary, NSDate, NSString,
// NSMutableString, NSData, NSMutableData, NSNull).
//
// Each area registers its classes from one idempotent function, e.g.
//     void registerDeviceArchiveClasses()
//     {
//         static const bool once = [] { ArchiveClassRegistry::instance().registerClass(...); return true; }();
//         Q_UNUSED(once);
//     }
// called by the code that archives or unarchives that area's data, before it does. Static
// registrar objects are not used: the linker drops object files of a static library that
// nothing references, and with them their static initialisers. Thread-safe; pointers handed
// out stay valid for the life of the program, also when a name is registered again.
class ArchiveClassRegistry
{
public:
    static ArchiveClassRegistry &instance();

    // Registering a name again replaces its definition.
    void registerClass(const ArchiveClass &cls);
    // The class itself, or the first registered ancestor along an archive's "$classes" chain.
    const ArchiveClass *resolve(const QStringList &classes) const;
    const ArchiveClass *find(const QString &name) const;
    // The chain to write for a registered class: itself, its superclasses, "NSObject".
    QStringList chainOf(const QString &name) const;

private:
    mutable QReadWriteLock m_lock;
    QHash<QString, const ArchiveClass *> m_classes;
    std::vector<std::unique_ptr<const ArchiveClass>> m_storage;
};

struct UnarchiveLimits
{
    int maxDepth = 64;                        // objects and collections inside one another
    qint64 maxObjects = 20'000'000;           // entries of "$objects"
    qint64 maxBytes = 1'024LL * 1024 * 1024;  // size of the property list
    // What model classes may build from the archive (KeyedArchiveReader), every reference
    // followed: values per byte of the property list, beyond an allowance for small
    // archives. Referring to a value costs at least a byte and an archived record takes well
    // over a hundred, so only an archive that names the same objects over and over comes
    // near it. Whole trees (KeyedUnarchiver) share what is shared and are not bounded so.
    qint64 maxValuesPerByte = 1;
    qint64 valueAllowance = 1 << 20;
};

class KeyedArchiver
{
public:
    // Binary property list of a keyed archive whose root object is `root`. Objects are
    // written with the class chain they carry, or their registered chain when they carry
    // none beyond "NSObject". The same ArchiveObjectPtr, array or dictionary reached twice
    // (lists: sharing their data) is written once and referenced twice, as the platform does
    // for the same object. An invalid date is written as the null value. KeyedArchiveWriter
    // writes large archives without building the tree first.
    // Empty, with a reason in `error`, when an object contains itself or the tree is nested
    // deeper than the unarchiver accepts by default.
    static QByteArray archivedData(const ArchiveValue &root, QString *error = nullptr);
};

class KeyedUnarchiver
{
public:
    // The root object, or nullopt with a reason in `error` when the data is not a keyed
    // archive we accept: malformed, truncated, cyclic, too deep or too large, naming an
    // unregistered class, or holding a value of the wrong kind under a registered key.
    // Dates come back in UTC, to the millisecond. An entry referenced from several places
    // decodes once: the places share the value (for objects, the same ArchiveObjectPtr).
    static std::optional<ArchiveValue> unarchive(const QByteArray &data, QString *error = nullptr,
                                                 const UnarchiveLimits &limits = {});
};
