#pragma once

// Tolerant reads and writes of decoded JSON (QJsonArray / QJsonObject). A read with a bad
// index, a missing or invalid key, or a value of the wrong kind gives nothing; a write or
// removal that cannot be done changes nothing. An undefined QJsonValue stands for "no
// object"; a JSON null is a value like any other (and is neither text, number nor
// collection). Numbers come back as double; a JSON boolean counts as the number 0 or 1.
// A key is valid when it is non-empty and not "null" in any letter case.

#include "foundation/collections/TRWSafeMethod.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

#include <optional>

// Lists.
std::optional<QJsonValue> trw_objectAtIndex(const QJsonArray &array, qint64 index);
std::optional<QString> trw_stringValueAtIndex(const QJsonArray &array, qint64 index);
// A text element is not converted.
std::optional<double> trw_numberValueAtIndex(const QJsonArray &array, qint64 index);
// A text element is converted by trw_numberValue when numberStringInsensitive is true.
std::optional<double> trw_numberValueAtIndex(const QJsonArray &array, qint64 index, bool numberStringInsensitive);
std::optional<QJsonArray> trw_subarrayWithRange(const QJsonArray &array, TRWRange range);

void trw_addObject(QJsonArray &array, const QJsonValue &value);
void trw_addObjectsFromArray(QJsonArray &array, const QJsonArray &other);
// index == count appends.
void trw_insertObject(QJsonArray &array, const QJsonValue &value, qint64 index);
void trw_removeLastObject(QJsonArray &array);
void trw_removeObjectAtIndex(QJsonArray &array, qint64 index);
void trw_removeObjectsInRange(QJsonArray &array, TRWRange range);
void trw_replaceObjectAtIndex(QJsonArray &array, qint64 index, const QJsonValue &value);
void trw_exchangeObjectAtIndex(QJsonArray &array, qint64 index, qint64 otherIndex);

// Dictionaries.
std::optional<QJsonValue> trw_objectForKey(const QJsonObject &object, const QString &key);
// A number value gives its decimal text when numberStringInsensitive is true.
std::optional<QString> trw_stringValueForKey(const QJsonObject &object, const QString &key,
                                             bool numberStringInsensitive = true);
// A text value gives its trw_numberValue when numberStringInsensitive is true.
std::optional<double> trw_numberValueForKey(const QJsonObject &object, const QString &key,
                                            bool numberStringInsensitive = true);
std::optional<QJsonArray> trw_arrayValueForKey(const QJsonObject &object, const QString &key);
std::optional<QJsonObject> trw_dictionaryValueForKey(const QJsonObject &object, const QString &key);
// Follows the keys through nested dictionaries; nothing for an empty key list.
std::optional<QJsonValue> trw_objectForKeys(const QJsonObject &object, const QStringList &keys);
// The value at a dotted key path ("a.b.c") when it is of the kind asked for; a number asked
// for as text gives its decimal text, a digit-only text asked for as number its value.
std::optional<QJsonValue> trw_valueForKeyPath(const QJsonObject &object, const QString &keyPath,
                                              std::optional<TRWValueKind> kind);
std::optional<QString> trw_stringValueForKeyPath(const QJsonObject &object, const QString &keyPath);
std::optional<double> trw_numberValueForKeyPath(const QJsonObject &object, const QString &keyPath);
std::optional<QJsonArray> trw_arrayValueForKeyPath(const QJsonObject &object, const QString &keyPath);
std::optional<QJsonObject> trw_dictionaryValueForKeyPath(const QJsonObject &object, const QString &keyPath);

// Sets a present value under a valid key.
void trw_setObject(QJsonObject &object, const QString &key, const QJsonValue &value);
// Sets a present value under any key but the null QString (empty and "null" keys allowed).
void trw_safe_setObject(QJsonObject &object, const QString &key, const QJsonValue &value);
void trw_removeObjectForKey(QJsonObject &object, const QString &key);
// Without allowEmptyString, no value or an empty text removes the key; a text is set under
// a valid key; anything else changes nothing.
void trw_setString(QJsonObject &object, const QString &key, const QJsonValue &value,
                   bool allowEmptyString = false);
// Set only when the value is of the named kind.
void trw_setNumber(QJsonObject &object, const QString &key, const QJsonValue &value);
void trw_setArray(QJsonObject &object, const QString &key, const QJsonValue &value);
void trw_setDictionary(QJsonObject &object, const QString &key, const QJsonValue &value);
