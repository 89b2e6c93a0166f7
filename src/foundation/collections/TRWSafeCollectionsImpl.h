/*
 * Implements list and dictionary access once, as static functions over a traits type T that names
 * the containers and knows how to test, find and convert their values. Reads return an optional
 * and leave their input alone; writes edit the caller's container in place and do nothing when a
 * check fails. Reads by key go through objectForKey, while key path reads go through lookupKeyPath
 * and then valueForKeyPath, which adds the conversions between text and number. The typed setters
 * end in setObject, so its key check applies to them as well. No state is kept between calls.
 */
#pragma once

// Shared algorithms of the tolerant accessors for the two loosely typed families
// (decoded JSON and variant maps); each family supplies a small traits struct.
// Not part of the public interface: include TRWSafeJson.h or TRWSafeVariant.h.

#include "foundation/collections/TRWSafeMethod.h"
#include "foundation/collections/TRWSafeString.h"

#include <QStringList>

#include <optional>

namespace trw_detail {

// T must supply Value, List and Map, plus isPresent, toNumber, toList, toMap, fromString,
// fromNumber, find and isKind. Value must also be a type that the TRWSafeMethod overloads accept,
// because the kind tests are made there.
template <typename T>
struct Ops
{
    using Value = typename T::Value;
    using List = typename T::List;
    using Map = typename T::Map;

    static bool inBounds(const List &list, qint64 index) { return index >= 0 && index < list.size(); }

    static std::optional<Value> objectAtIndex(const List &list, qint64 index)
    {
        if (!inBounds(list, index))
            return std::nullopt;
        return list.at(index);
    }

    // A real number is taken as it is; text is parsed only when the flag is set. Other kinds, such
    // as a JSON null or a list, give nothing rather than 0.
    static std::optional<double> numberFrom(const Value &value, bool numberStringInsensitive)
    {
        if (TRWSafeMethod::isNumber(value))
            return T::toNumber(value);
        if (numberStringInsensitive && TRWSafeMethod::isString(value))
            return trw_numberValue(value.toString());
        return std::nullopt;
    }

    static std::optional<QString> stringFrom(const Value &value, bool numberStringInsensitive)
    {
        if (TRWSafeMethod::isString(value))
            return value.toString();
        if (numberStringInsensitive && TRWSafeMethod::isNumber(value))
            return TRWSafeMethod::numberText(value);
        return std::nullopt;
    }

    // Unlike stringValueForKey this has no conversion flag, so a number element gives nothing, not
    // its text.
    static std::optional<QString> stringValueAtIndex(const List &list, qint64 index)
    {
        const auto value = objectAtIndex(list, index);
        if (!value || !TRWSafeMethod::isString(*value))
            return std::nullopt;
        return value->toString();
    }

    // A zero-length range gives nothing, not an empty list, because checkValidRange rejects it.
    // With 5 elements, {2, 3} copies elements 2, 3 and 4, while {3, 3} gives nothing.
    static std::optional<List> subarray(const List &list, TRWRange range)
    {
        if (!TRWSafeMethod::checkValidRange(range) || !TRWSafeMethod::rangeFits(range, quint64(list.size())))
            return std::nullopt;
        List result;
        // The sum cannot wrap here, since rangeFits has already bounded it by the list size.
        for (quint64 i = range.location; i < range.location + range.length; ++i)
            result.append(list.at(qsizetype(i)));
        return result;
    }

    static void addObject(List &list, const Value &value)
    {
        // Without this test an undefined JSON value would be stored as a JSON null, since
        // QJsonArray cannot hold undefined.
        if (T::isPresent(value))
            list.append(value);
    }

    // Elements are appended without the presence test that addObject makes.
    static void addObjectsFromArray(List &list, const List &other)
    {
        for (const auto &value : other)
            list.append(value);
    }

    static void insertObject(List &list, const Value &value, qint64 index)
    {
        // The upper bound is inclusive, unlike inBounds, because inserting at the size is a legal
        // append.
        if (T::isPresent(value) && index >= 0 && index <= list.size())
            list.insert(index, value);
    }

    static void removeLastObject(List &list)
    {
        if (!list.isEmpty())
            list.removeLast();
    }

    static void removeObjectAtIndex(List &list, qint64 index)
    {
        if (inBounds(list, index))
            list.removeAt(index);
    }

    static void removeObjectsInRange(List &list, TRWRange range)
    {
        if (!TRWSafeMethod::checkValidRange(range) || !TRWSafeMethod::rangeFits(range, quint64(list.size())))
            return;
        // The position stays fixed because each removal moves the later elements down by one.
        // Removing {1, 2} from [a, b, c, d] takes out b, then c, and leaves [a, d].
        for (quint64 i = 0; i < range.length; ++i)
            list.removeAt(qsizetype(range.location));
    }

    static void replaceObjectAtIndex(List &list, qint64 index, const Value &value)
    {
        if (T::isPresent(value) && inBounds(list, index))
            list.replace(index, value);
    }

    // Both indexes are checked before anything is written, so a bad one cannot leave the list half
    // changed. The first element is saved because the first replace overwrites it.
    static void exchangeObjectAtIndex(List &list, qint64 a, qint64 b)
    {
        if (!inBounds(list, a) || !inBounds(list, b))
            return;
        const Value first = list.at(a);
        list.replace(a, list.at(b));
        list.replace(b, first);
    }

    static std::optional<Value> objectForKey(const Map &map, const QString &key)
    {
        if (!TRWSafeMethod::checkValidString(key))
            return std::nullopt;
        return T::find(map, key);
    }

    static std::optional<QString> stringValueForKey(const Map &map, const QString &key, bool insensitive)
    {
        const auto value = objectForKey(map, key);
        return value ? stringFrom(*value, insensitive) : std::nullopt;
    }

    static std::optional<double> numberValueForKey(const Map &map, const QString &key, bool insensitive)
    {
        const auto value = objectForKey(map, key);
        return value ? numberFrom(*value, insensitive) : std::nullopt;
    }

    // An empty list stored under the key is still a list, so it comes back as an empty result and
    // not as nothing.
    static std::optional<List> arrayValueForKey(const Map &map, const QString &key)
    {
        const auto value = objectForKey(map, key);
        if (!value || !TRWSafeMethod::isArray(*value))
            return std::nullopt;
        return T::toList(*value);
    }

    static std::optional<Map> dictionaryValueForKey(const Map &map, const QString &key)
    {
        const auto value = objectForKey(map, key);
        if (!value || !TRWSafeMethod::isDictionary(*value))
            return std::nullopt;
        return T::toMap(*value);
    }

    // Each key passes through objectForKey, so an empty or "null" key anywhere in the list ends
    // the search with nothing. A single key skips the loop and behaves just like objectForKey.
    static std::optional<Value> objectForKeys(const Map &map, const QStringList &keys)
    {
        // Needed before keys.last() below, which requires a non-empty list.
        if (keys.isEmpty())
            return std::nullopt;
        Map current = map;
        for (qsizetype i = 0; i + 1 < keys.size(); ++i) {
            const auto next = dictionaryValueForKey(current, keys.at(i));
            if (!next)
                return std::nullopt;
            current = *next;
        }
        return objectForKey(current, keys.last());
    }

    // Dotted key path through nested dictionaries; a step through anything that is not a
    // dictionary gives nothing.
    static std::optional<Value> lookupKeyPath(const Map &map, const QString &keyPath)
    {
        // Empty parts are kept, so "a..b" looks for an empty key between a and b. A key that
        // itself contains a dot cannot be reached this way.
        const QStringList keys = keyPath.split(u'.');
        Map current = map;
        for (qsizetype i = 0; i < keys.size(); ++i) {
            // Uses find directly, so single steps are not checked for validity: "a.null" can reach
            // a key named "null" inside a, where objectForKeys would refuse it.
            const auto value = T::find(current, keys.at(i));
            if (!value)
                return std::nullopt;
            if (i + 1 == keys.size())
                return value;
            if (!TRWSafeMethod::isDictionary(*value))
                return std::nullopt;
            current = T::toMap(*value);
        }
        return std::nullopt;
    }

    // Only the path as a whole is checked for validity. A stored value of the wanted kind is
    // returned unchanged; otherwise the two conversions below are tried, and any other mismatch,
    // or a missing kind, gives nothing.
    static std::optional<Value> valueForKeyPath(const Map &map, const QString &keyPath, std::optional<TRWValueKind> kind)
    {
        if (!TRWSafeMethod::checkValidString(keyPath) || !kind)
            return std::nullopt;
        const auto value = lookupKeyPath(map, keyPath);
        if (!value || !T::isPresent(*value))
            return std::nullopt;
        if (T::isKind(*value, *kind))
            return value;
        // A stored 12 asked for as text becomes "12", and a stored true becomes "1", since
        // booleans count as numbers.
        if (*kind == TRWValueKind::String && TRWSafeMethod::isNumber(*value))
            return T::fromString(TRWSafeMethod::numberText(*value));
        if (*kind == TRWValueKind::Number && TRWSafeMethod::isString(*value)) {
            const auto number = trw_numberValue(value->toString());
            return number ? std::optional<Value>(T::fromNumber(*number)) : std::nullopt;
        }
        return std::nullopt;
    }

    // By this point the value is text, either stored so or converted by valueForKeyPath, so
    // toString loses nothing. The three readers below rely on the same guarantee for their own
    // kinds.
    static std::optional<QString> stringValueForKeyPath(const Map &map, const QString &keyPath)
    {
        const auto value = valueForKeyPath(map, keyPath, TRWValueKind::String);
        return value ? std::optional<QString>(value->toString()) : std::nullopt;
    }

    static std::optional<double> numberValueForKeyPath(const Map &map, const QString &keyPath)
    {
        const auto value = valueForKeyPath(map, keyPath, TRWValueKind::Number);
        return value ? std::optional<double>(T::toNumber(*value)) : std::nullopt;
    }

    static std::optional<List> arrayValueForKeyPath(const Map &map, const QString &keyPath)
    {
        const auto value = valueForKeyPath(map, keyPath, TRWValueKind::Array);
        return value ? std::optional<List>(T::toList(*value)) : std::nullopt;
    }

    static std::optional<Map> dictionaryValueForKeyPath(const Map &map, const QString &keyPath)
    {
        const auto value = valueForKeyPath(map, keyPath, TRWValueKind::Dictionary);
        return value ? std::optional<Map>(T::toMap(*value)) : std::nullopt;
    }

    static void setObject(Map &map, const QString &key, const Value &value)
    {
        // The presence test matters for JSON: inserting an undefined value into a QJsonObject
        // would remove the key instead of leaving the map alone.
        if (T::isPresent(value) && TRWSafeMethod::checkValidString(key))
            map.insert(key, value);
    }

    static void safeSetObject(Map &map, const QString &key, const Value &value)
    {
        if (T::isPresent(value) && !key.isNull())
            map.insert(key, value);
    }

    // Accepts any key but a null QString, so entries that safeSetObject stored under "" or "null"
    // can be removed again.
    static void removeObjectForKey(Map &map, const QString &key)
    {
        if (!key.isNull())
            map.remove(key);
    }

    // Without allowEmptyString, an absent value or "" acts as a removal. A number or a list is
    // neither absent nor text, so it falls through both tests and the old entry stays. With
    // allowEmptyString, "" is stored, and an absent value changes nothing.
    static void setString(Map &map, const QString &key, const Value &value, bool allowEmptyString)
    {
        const bool nothing = !T::isPresent(value);
        const bool emptyText = TRWSafeMethod::isString(value) && value.toString().isEmpty();
        if (!allowEmptyString && (nothing || emptyText)) {
            // Removal takes keys that setObject would refuse, so clearing works under "" or "null"
            // although setting text there does not.
            removeObjectForKey(map, key);
            return;
        }
        if (TRWSafeMethod::isString(value))
            setObject(map, key, value);
    }

    // Typed setters: a value of another kind leaves the map as it is.
    static void setNumber(Map &map, const QString &key, const Value &value)
    {
        if (TRWSafeMethod::isNumber(value))
            setObject(map, key, value);
    }

    static void setArray(Map &map, const QString &key, const Value &value)
    {
        if (TRWSafeMethod::isArray(value))
            setObject(map, key, value);
    }

    static void setDictionary(Map &map, const QString &key, const Value &value)
    {
        if (TRWSafeMethod::isDictionary(value))
            setObject(map, key, value);
    }
};

} // namespace trw_detail
