#include "foundation/collections/TRWSafeVariant.h"

#include "foundation/collections/TRWSafeCollectionsImpl.h"

namespace {

struct VariantTraits
{
    using Value = QVariant;
    using List = QVariantList;
    using Map = QVariantMap;

    static bool isPresent(const Value &v) { return v.isValid(); }
    static double toNumber(const Value &v) { return v.toDouble(); }
    static List toList(const Value &v) { return v.toList(); }
    static Map toMap(const Value &v) { return v.toMap(); }
    static Value fromString(const QString &s) { return Value(s); }
    static Value fromNumber(double d) { return Value(d); }
    static std::optional<Value> find(const Map &map, const QString &key)
    {
        const auto it = map.constFind(key);
        if (it == map.constEnd())
            return std::nullopt;
        return it.value();
    }
    static bool isKind(const Value &v, TRWValueKind kind)
    {
        switch (kind) {
        case TRWValueKind::String: return TRWSafeMethod::isString(v);
        case TRWValueKind::Number: return TRWSafeMethod::isNumber(v);
        case TRWValueKind::Array: return TRWSafeMethod::isArray(v);
        case TRWValueKind::Dictionary: return TRWSafeMethod::isDictionary(v);
        case TRWValueKind::Date: return v.metaType().id() == QMetaType::QDateTime;
        case TRWValueKind::Data: return v.metaType().id() == QMetaType::QByteArray;
        }
        return false;
    }
};

using Ops = trw_detail::Ops<VariantTraits>;

} // namespace

std::optional<QVariant> trw_objectAtIndex(const QVariantList &array, qint64 index)
{
    return Ops::objectAtIndex(array, index);
}

std::optional<QString> trw_stringValueAtIndex(const QVariantList &array, qint64 index)
{
    return Ops::stringValueAtIndex(array, index);
}

std::optional<double> trw_numberValueAtIndex(const QVariantList &array, qint64 index)
{
    return trw_numberValueAtIndex(array, index, false);
}

std::optional<double> trw_numberValueAtIndex(const QVariantList &array, qint64 index, bool numberStringInsensitive)
{
    const auto value = Ops::objectAtIndex(array, index);
    return value ? Ops::numberFrom(*value, numberStringInsensitive) : std::nullopt;
}

std::optional<QVariantList> trw_subarrayWithRange(const QVariantList &array, TRWRange range)
{
    return Ops::subarray(array, range);
}

void trw_addObject(QVariantList &array, const QVariant &value) { Ops::addObject(array, value); }
void trw_addObjectsFromArray(QVariantList &array, const QVariantList &other) { Ops::addObjectsFromArray(array, other); }
void trw_insertObject(QVariantList &array, const QVariant &value, qint64 index) { Ops::insertObject(array, value, index); }
void trw_removeLastObject(QVariantList &array) { Ops::removeLastObject(array); }
void trw_removeObjectAtIndex(QVariantList &array, qint64 index) { Ops::removeObjectAtIndex(array, index); }
void trw_removeObjectsInRange(QVariantList &array, TRWRange range) { Ops::removeObjectsInRange(array, range); }
void trw_replaceObjectAtIndex(QVariantList &array, qint64 index, const QVariant &value)
{
    Ops::replaceObjectAtIndex(array, index, value);
}
void trw_exchangeObjectAtIndex(QVariantList &array, qint64 index, qint64 otherIndex)
{
    Ops::exchangeObjectAtIndex(array, index, otherIndex);
}

std::optional<QVariant> trw_objectForKey(const QVariantMap &object, const QString &key)
{
    return Ops::objectForKey(object, key);
}

std::optional<QString> trw_stringValueForKey(const QVariantMap &object, const QString &key, bool numberStringInsensitive)
{
    return Ops::stringValueForKey(object, key, numberStringInsensitive);
}

std::optional<double> trw_numberValueForKey(const QVariantMap &object, const QString &key, bool numberStringInsensitive)
{
    return Ops::numberValueForKey(object, key, numberStringInsensitive);
}

std::optional<QDateTime> trw_dateValueForKey(const QVariantMap &map, const QString &key)
{
    const auto value = Ops::objectForKey(map, key);
    if (!value || !VariantTraits::isKind(*value, TRWValueKind::Date))
        return std::nullopt;
    return value->toDateTime();
}

std::optional<QVariantList> trw_arrayValueForKey(const QVariantMap &object, const QString &key)
{
    return Ops::arrayValueForKey(object, key);
}

std::optional<QVariantMap> trw_dictionaryValueForKey(const QVariantMap &object, const QString &key)
{
    return Ops::dictionaryValueForKey(object, key);
}

std::optional<QVariant> trw_objectForKeys(const QVariantMap &object, const QStringList &keys)
{
    return Ops::objectForKeys(object, keys);
}

std::optional<QVariant> trw_valueForKeyPath(const QVariantMap &object, const QString &keyPath,
                                              std::optional<TRWValueKind> kind)
{
    return Ops::valueForKeyPath(object, keyPath, kind);
}

std::optional<QString> trw_stringValueForKeyPath(const QVariantMap &object, const QString &keyPath)
{
    return Ops::stringValueForKeyPath(object, keyPath);
}

std::optional<double> trw_numberValueForKeyPath(const QVariantMap &object, const QString &keyPath)
{
    return Ops::numberValueForKeyPath(object, keyPath);
}

std::optional<QVariantList> trw_arrayValueForKeyPath(const QVariantMap &object, const QString &keyPath)
{
    return Ops::arrayValueForKeyPath(object, keyPath);
}

std::optional<QVariantMap> trw_dictionaryValueForKeyPath(const QVariantMap &object, const QString &keyPath)
{
    return Ops::dictionaryValueForKeyPath(object, keyPath);
}

void trw_setObject(QVariantMap &object, const QString &key, const QVariant &value) { Ops::setObject(object, key, value); }
void trw_safe_setObject(QVariantMap &object, const QString &key, const QVariant &value)
{
    Ops::safeSetObject(object, key, value);
}
void trw_removeObjectForKey(QVariantMap &object, const QString &key) { Ops::removeObjectForKey(object, key); }
void trw_setString(QVariantMap &object, const QString &key, const QVariant &value, bool allowEmptyString)
{
    Ops::setString(object, key, value, allowEmptyString);
}
void trw_setNumber(QVariantMap &object, const QString &key, const QVariant &value)
{
    Ops::setNumber(object, key, value);
}
void trw_setArray(QVariantMap &object, const QString &key, const QVariant &value)
{
    Ops::setArray(object, key, value);
}
void trw_setDictionary(QVariantMap &object, const QString &key, const QVariant &value)
{
    Ops::setDictionary(object, key, value);
}
