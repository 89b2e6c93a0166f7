/*
 * Binds the shared accessor algorithms to Qt's JSON types. JsonTraits tells them how to test, find
 * and convert a QJsonValue, and each public function hands its arguments to the matching JsonOps
 * function, where the index, key and kind checks are made. The functions hold no state; writes
 * change the array or object passed in by reference.
 */
#include "foundation/collections/TRWSafeJson.h"

#include "foundation/collections/TRWSafeCollectionsImpl.h"

namespace {

// The JSON side of the contract that Ops expects. A change here alters the behaviour of all the
// functions below.
struct JsonTraits
{
    using Value = QJsonValue;
    using List = QJsonArray;
    using Map = QJsonObject;

    // Only undefined counts as absent. A JSON null is present, so it can be stored and is found by
    // lookups that ask for no particular kind.
    static bool isPresent(const Value &v) { return !v.isUndefined(); }
    static double toNumber(const Value &v) { return v.isBool() ? (v.toBool() ? 1.0 : 0.0) : v.toDouble(); }
    static List toList(const Value &v) { return v.toArray(); }
    static Map toMap(const Value &v) { return v.toObject(); }
    static Value fromString(const QString &s) { return Value(s); }
    static Value fromNumber(double d) { return Value(d); }
    // Gives nothing for a missing key, so callers can tell it from a key that holds a JSON null.
    static std::optional<Value> find(const Map &map, const QString &key)
    {
        const auto it = map.constFind(key);
        if (it == map.constEnd())
            return std::nullopt;
        return it.value();
    }
    // The Number case uses TRWSafeMethod::isNumber so that booleans pass. A true requested as a
    // number is therefore returned as the boolean itself, and toNumber later makes it 1.0.
    static bool isKind(const Value &v, TRWValueKind kind)
    {
        switch (kind) {
        case TRWValueKind::String: return v.isString();
        case TRWValueKind::Number: return TRWSafeMethod::isNumber(v);
        case TRWValueKind::Array: return v.isArray();
        case TRWValueKind::Dictionary: return v.isObject();
        case TRWValueKind::Date:
        case TRWValueKind::Data: return false; // JSON has neither
        }
        return false;
    }
};

using JsonOps = trw_detail::Ops<JsonTraits>;

} // namespace

std::optional<QJsonValue> trw_objectAtIndex(const QJsonArray &array, qint64 index)
{
    return JsonOps::objectAtIndex(array, index);
}

std::optional<QString> trw_stringValueAtIndex(const QJsonArray &array, qint64 index)
{
    return JsonOps::stringValueAtIndex(array, index);
}

// Strict by default, so a text element "12" gives nothing here, whereas trw_numberValueForKey
// converts text unless told not to.
std::optional<double> trw_numberValueAtIndex(const QJsonArray &array, qint64 index)
{
    return trw_numberValueAtIndex(array, index, false);
}

std::optional<double> trw_numberValueAtIndex(const QJsonArray &array, qint64 index, bool numberStringInsensitive)
{
    const auto value = JsonOps::objectAtIndex(array, index);
    return value ? JsonOps::numberFrom(*value, numberStringInsensitive) : std::nullopt;
}

// The result is a separate array, so changing it leaves the source as it was.
std::optional<QJsonArray> trw_subarrayWithRange(const QJsonArray &array, TRWRange range)
{
    return JsonOps::subarray(array, range);
}

void trw_addObject(QJsonArray &array, const QJsonValue &value) { JsonOps::addObject(array, value); }
void trw_addObjectsFromArray(QJsonArray &array, const QJsonArray &other) { JsonOps::addObjectsFromArray(array, other); }
void trw_insertObject(QJsonArray &array, const QJsonValue &value, qint64 index) { JsonOps::insertObject(array, value, index); }
void trw_removeLastObject(QJsonArray &array) { JsonOps::removeLastObject(array); }
void trw_removeObjectAtIndex(QJsonArray &array, qint64 index) { JsonOps::removeObjectAtIndex(array, index); }
void trw_removeObjectsInRange(QJsonArray &array, TRWRange range) { JsonOps::removeObjectsInRange(array, range); }
void trw_replaceObjectAtIndex(QJsonArray &array, qint64 index, const QJsonValue &value)
{
    JsonOps::replaceObjectAtIndex(array, index, value);
}
// Equal indexes are allowed and leave the array as it was.
void trw_exchangeObjectAtIndex(QJsonArray &array, qint64 index, qint64 otherIndex)
{
    JsonOps::exchangeObjectAtIndex(array, index, otherIndex);
}

std::optional<QJsonValue> trw_objectForKey(const QJsonObject &object, const QString &key)
{
    return JsonOps::objectForKey(object, key);
}

// With conversion on, a stored true reads as "1"; a JSON null gives nothing either way.
std::optional<QString> trw_stringValueForKey(const QJsonObject &object, const QString &key, bool numberStringInsensitive)
{
    return JsonOps::stringValueForKey(object, key, numberStringInsensitive);
}

std::optional<double> trw_numberValueForKey(const QJsonObject &object, const QString &key, bool numberStringInsensitive)
{
    return JsonOps::numberValueForKey(object, key, numberStringInsensitive);
}

std::optional<QJsonArray> trw_arrayValueForKey(const QJsonObject &object, const QString &key)
{
    return JsonOps::arrayValueForKey(object, key);
}

std::optional<QJsonObject> trw_dictionaryValueForKey(const QJsonObject &object, const QString &key)
{
    return JsonOps::dictionaryValueForKey(object, key);
}

// Takes keys as separate strings, so unlike the key path functions it can reach a key that
// contains a dot.
std::optional<QJsonValue> trw_objectForKeys(const QJsonObject &object, const QStringList &keys)
{
    return JsonOps::objectForKeys(object, keys);
}

// For {"a": {"b": 12}}, the path "a.b" gives 12 as Number, "12" as String and nothing as Array.
// Date and Data give nothing, as no JSON value matches them.
std::optional<QJsonValue> trw_valueForKeyPath(const QJsonObject &object, const QString &keyPath,
                                              std::optional<TRWValueKind> kind)
{
    return JsonOps::valueForKeyPath(object, keyPath, kind);
}

std::optional<QString> trw_stringValueForKeyPath(const QJsonObject &object, const QString &keyPath)
{
    return JsonOps::stringValueForKeyPath(object, keyPath);
}

// The result is a double, so integers beyond 2^53 may be rounded; trw_stringValueForKeyPath keeps
// all the digits of a stored integer.
std::optional<double> trw_numberValueForKeyPath(const QJsonObject &object, const QString &keyPath)
{
    return JsonOps::numberValueForKeyPath(object, keyPath);
}

std::optional<QJsonArray> trw_arrayValueForKeyPath(const QJsonObject &object, const QString &keyPath)
{
    return JsonOps::arrayValueForKeyPath(object, keyPath);
}

std::optional<QJsonObject> trw_dictionaryValueForKeyPath(const QJsonObject &object, const QString &keyPath)
{
    return JsonOps::dictionaryValueForKeyPath(object, keyPath);
}

void trw_setObject(QJsonObject &object, const QString &key, const QJsonValue &value) { JsonOps::setObject(object, key, value); }
void trw_safe_setObject(QJsonObject &object, const QString &key, const QJsonValue &value)
{
    JsonOps::safeSetObject(object, key, value);
}
void trw_removeObjectForKey(QJsonObject &object, const QString &key) { JsonOps::removeObjectForKey(object, key); }
// A JSON null is neither absent nor text, so passing one leaves an existing entry in place rather
// than removing it.
void trw_setString(QJsonObject &object, const QString &key, const QJsonValue &value, bool allowEmptyString)
{
    JsonOps::setString(object, key, value, allowEmptyString);
}
// A boolean passes the number test and is stored as a boolean, not turned into 0 or 1.
void trw_setNumber(QJsonObject &object, const QString &key, const QJsonValue &value)
{
    JsonOps::setNumber(object, key, value);
}
// An empty array is accepted and stored; the test is on the kind, not the content.
void trw_setArray(QJsonObject &object, const QString &key, const QJsonValue &value)
{
    JsonOps::setArray(object, key, value);
}
void trw_setDictionary(QJsonObject &object, const QString &key, const QJsonValue &value)
{
    JsonOps::setDictionary(object, key, value);
}
