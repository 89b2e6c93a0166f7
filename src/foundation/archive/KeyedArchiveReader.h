#pragma once

#include "foundation/archive/ArchiveValue.h"
#include "foundation/archive/KeyedArchiver.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class ArchiveFields;
class ArchiveKeyTable;
class ArchiveReaderState;

// Reads a keyed archive where it lies, so that model classes decode their objects straight
// from the binary property list, one pass, without an object tree in between. Stored keys
// are matched to a class's ArchiveKeyTable through numbers, not texts.
//
// A value is reached through a Ref: what an object's key, a list or the archive's top holds
// (a reference to an entry, or a value stored in place). Everything read is checked against
// the data first. Structural faults (out-of-range references, cycles, nesting beyond the
// limits, malformed property lists) make the reader fail for good: failed() tells, error()
// says why, and the caller refuses the whole archive. A value of the wrong kind under a key
// of a table, or an object of another class where a table's class is expected, is only left
// out and logged.
class KeyedArchiveReader
{
public:
    using Ref = quint64;
    static constexpr Ref NoRef = ~Ref(0);

    KeyedArchiveReader();
    ~KeyedArchiveReader();
    KeyedArchiveReader(const KeyedArchiveReader &) = delete;
    KeyedArchiveReader &operator=(const KeyedArchiveReader &) = delete;

    // The data must outlive the reader. False when it is not a keyed archive we accept.
    bool open(const QByteArray &data, const UnarchiveLimits &limits = {});
    bool failed() const;
    QString error() const;

    Ref root() const;

    // The value at `ref` with everything it holds, as KeyedUnarchiver gives it; nullopt when
    // reading failed.
    std::optional<ArchiveValue> value(Ref ref);

    // The object at `ref` when it is of the table's class or of a subclass (its "$classes"
    // name the table's class): its values by position (a value of a kind its key does not
    // accept is left out) and, when asked, its class chain. False for anything else.
    bool readObject(Ref ref, const ArchiveKeyTable &table, ArchiveFields *values, QStringList *classes = nullptr);
    // The same, giving where each value lies (NoRef where the object lacks the key), for
    // values the caller reads itself, such as long lists.
    bool readObjectRefs(Ref ref, const ArchiveKeyTable &table, std::vector<Ref> *refs, QStringList *classes = nullptr);
    // Whether `ref` is no value at all, or holds the archive's null value (or an NSNull).
    bool holdsNull(Ref ref);
    // The members of the array or set at `ref`; false for anything else. `memberWeight`:
    // how many values the caller builds for each member (a model object's table size), so
    // that a list the archive cannot afford is refused before any of it is read.
    bool readList(Ref ref, std::vector<Ref> *members, quint64 memberWeight = 1);

    // Logs, once per reader, class and key, that the value under a key was left out; `what`
    // says what it held ("string", "object of another class" ...).
    void logLeftOut(const QString &className, const QString &key, const QString &what);

private:
    std::unique_ptr<ArchiveReaderState> d;
};
