/*
 * Gives QVariant lists and maps their tolerant reads and writes by binding the shared template
 * trw_detail::Ops to a traits struct. The public functions mostly forward to that instantiation,
 * so the rules for indexes, keys and kinds live in Ops, and what is particular to QVariant lives
 * in the traits. Two readers add a step of their own: the number at an index and the date for a
 * key first fetch the element, then convert it. Reads hand back an optional, while writes change
 * the container in place and return nothing.
 */
#include "foundation/collections/TRWSafeVariant.h"

#include "foundation/collections/TRWSafeCollectionsImpl.h"

namespace {

// The to... conversions never fail visibly: QVariant gives 0 or an empty container for what it
// cannot convert. Whoever uses them must settle the kind with isKind first, or a text such as
// "abc" would read as the number 0.
struct VariantTraits
{
    using Value = QVariant;
    using List = QVariantList;
    using Map = QVariantMap;

    // A QVariant holding nullptr is valid, so a JSON null counts as present; only a
    // default-constructed QVariant is absent.
    static bool isPresent(const Value &v) { return v.isValid(); }
    static double toNumber(const Value &v) { return v.toDouble(); }
    // QVariant also converts a QStringList here, giving a list with one text variant per entry.
    static List toList(const Value &v) { return v.toList(); }
    static Map toMap(const Value &v) { return v.toMap(); }
    static Value fromString(const QString &s) { return Value(s); }
    static Value fromNumber(double d) { return Value(d); }
    static std::optional<Value> find(const Map &map, const QString &key)
    {
        // Looking up with an iterator keeps a missing key (nothing) apart from a key that stores
        // an invalid QVariant (an optional holding it). QMap::value would return an invalid
        // QVariant for both.
        const auto it = map.constFind(key);
        if (it == map.constEnd())
            return std::nullopt;
        return it.value();
    }
    static bool isKind(const Value &v, TRWValueKind kind)
    {
        // There is no default label, so a compiler can warn when a kind is added without a case.
        switch (kind) {
        case TRWValueKind::String: return TRWSafeMethod::isString(v);
        case TRWValueKind::Number: return TRWSafeMethod::isNumber(v);
        case TRWValueKind::Array: return TRWSafeMethod::isArray(v);
        case TRWValueKind::Dictionary: return TRWSafeMethod::isDictionary(v);
        // Dates and byte buffers are matched by exact stored type, not by convertibility: the text
        // "2024-01-31" is not a Date, although toDateTime could parse it.
        case TRWValueKind::Date: return v.metaType().id() == QMetaType::QDateTime;
        case TRWValueKind::Data: return v.metaType().id() == QMetaType::QByteArray;
        }
        return false;
    }
};

using VariantOps = trw_detail::Ops<VariantTraits>;

} // namespace

std::optional<QVariant> trw_objectAtIndex(const QVariantList &array, qint64 index)
{
    return VariantOps::objectAtIndex(array, index);
}

std::optional<QString> trw_stringValueAtIndex(const QVariantList &array, qint64 index)
{
    return VariantOps::stringValueAtIndex(array, index);
}

std::optional<double> trw_numberValueAtIndex(const QVariantList &array, qint64 index)
{
    // The short form is strict about texts, whereas the by-key readers convert them unless told
    // otherwise. Code moved from a key look-up to an index look-up has to pass true to keep
    // accepting "12" as 12.
    return trw_numberValueAtIndex(array, index, false);
}

std::optional<double> trw_numberValueAtIndex(const QVariantList &array, qint64 index, bool numberStringInsensitive)
{
    const auto value = VariantOps::objectAtIndex(array, index);
    // The fetch must succeed before the dereference; an element that was not found ends here as
    // nothing, not as 0.
    return value ? VariantOps::numberFrom(*value, numberStringInsensitive) : std::nullopt;
}

std::optional<QVariantList> trw_subarrayWithRange(const QVariantList &array, TRWRange range)
{
    return VariantOps::subarray(array, range);
}

// The list writers return void, so a caller that must know whether an add, insert or remove took
// effect has to compare the list's size before and after.
void trw_addObject(QVariantList &array, const QVariant &value) { VariantOps::addObject(array, value); }
void trw_addObjectsFromArray(QVariantList &array, const QVariantList &other) { VariantOps::addObjectsFromArray(array, other); }
void trw_insertObject(QVariantList &array, const QVariant &value, qint64 index) { VariantOps::insertObject(array, value, index); }
void trw_removeLastObject(QVariantList &array) { VariantOps::removeLastObject(array); }
void trw_removeObjectAtIndex(QVariantList &array, qint64 index) { VariantOps::removeObjectAtIndex(array, index); }
void trw_removeObjectsInRange(QVariantList &array, TRWRange range) { VariantOps::removeObjectsInRange(array, range); }
void trw_replaceObjectAtIndex(QVariantList &array, qint64 index, const QVariant &value)
{
    VariantOps::replaceObjectAtIndex(array, index, value);
}
void trw_exchangeObjectAtIndex(QVariantList &array, qint64 index, qint64 otherIndex)
{
    VariantOps::exchangeObjectAtIndex(array, index, otherIndex);
}

std::optional<QVariant> trw_objectForKey(const QVariantMap &object, const QString &key)
{
    return VariantOps::objectForKey(object, key);
}

std::optional<QString> trw_stringValueForKey(const QVariantMap &object, const QString &key, bool numberStringInsensitive)
{
    return VariantOps::stringValueForKey(object, key, numberStringInsensitive);
}

std::optional<double> trw_numberValueForKey(const QVariantMap &object, const QString &key, bool numberStringInsensitive)
{
    return VariantOps::numberValueForKey(object, key, numberStringInsensitive);
}

std::optional<QDateTime> trw_dateValueForKey(const QVariantMap &map, const QString &key)
{
    const auto value = VariantOps::objectForKey(map, key);
    // Without the kind test toDateTime would also convert texts and plain dates, and give an
    // invalid date for the rest. The test looks at the type only, so a stored QDateTime that is
    // itself invalid still passes.
    if (!value || !VariantTraits::isKind(*value, TRWValueKind::Date))
        return std::nullopt;
    return value->toDateTime();
}

std::optional<QVariantList> trw_arrayValueForKey(const QVariantMap &object, const QString &key)
{
    return VariantOps::arrayValueForKey(object, key);
}

std::optional<QVariantMap> trw_dictionaryValueForKey(const QVariantMap &object, const QString &key)
{
    return VariantOps::dictionaryValueForKey(object, key);
}

std::optional<QVariant> trw_objectForKeys(const QVariantMap &object, const QStringList &keys)
{
    return VariantOps::objectForKeys(object, keys);
}

std::optional<QVariant> trw_valueForKeyPath(const QVariantMap &object, const QString &keyPath,
                                              std::optional<TRWValueKind> kind)
{
    return VariantOps::valueForKeyPath(object, keyPath, kind);
}

std::optional<QString> trw_stringValueForKeyPath(const QVariantMap &object, const QString &keyPath)
{
    return VariantOps::stringValueForKeyPath(object, keyPath);
}

std::optional<double> trw_numberValueForKeyPath(const QVariantMap &object, const QString &keyPath)
{
    // Unlike the by-key reader, the key-path reader has no switch for number texts; a caller that
    // must tell "12" from 12 needs the value itself from trw_valueForKeyPath.
    return VariantOps::numberValueForKeyPath(object, keyPath);
}

std::optional<QVariantList> trw_arrayValueForKeyPath(const QVariantMap &object, const QString &keyPath)
{
    return VariantOps::arrayValueForKeyPath(object, keyPath);
}

std::optional<QVariantMap> trw_dictionaryValueForKeyPath(const QVariantMap &object, const QString &keyPath)
{
    return VariantOps::dictionaryValueForKeyPath(object, keyPath);
}

void trw_setObject(QVariantMap &object, const QString &key, const QVariant &value) { VariantOps::setObject(object, key, value); }
void trw_safe_setObject(QVariantMap &object, const QString &key, const QVariant &value)
{
    VariantOps::safeSetObject(object, key, value);
}
void trw_removeObjectForKey(QVariantMap &object, const QString &key) { VariantOps::removeObjectForKey(object, key); }
// The value is a QVariant and not a QString so that an invalid one can stand for "no value" and
// other types can be told apart from text.
void trw_setString(QVariantMap &object, const QString &key, const QVariant &value, bool allowEmptyString)
{
    VariantOps::setString(object, key, value, allowEmptyString);
}
void trw_setNumber(QVariantMap &object, const QString &key, const QVariant &value)
{
    VariantOps::setNumber(object, key, value);
}
void trw_setArray(QVariantMap &object, const QString &key, const QVariant &value)
{
    VariantOps::setArray(object, key, value);
}
void trw_setDictionary(QVariantMap &object, const QString &key, const QVariant &value)
{
    VariantOps::setDictionary(object, key, value);
}
