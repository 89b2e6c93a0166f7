#pragma once

// Tolerant reads and writes of variant lists and maps (property lists, settings, JSON turned
// into variants), with the same rules as TRWSafeJson.h: an invalid QVariant stands for "no
// object"; a QVariant holding nullptr (a JSON null) is a value like any other. Texts are
// QString, numbers any arithmetic type or bool, lists QVariantList or QStringList,
// dictionaries QVariantMap, dates QDateTime, byte buffers QByteArray.

#include "foundation/collections/TRWSafeMethod.h"

#include <QDateTime>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// Lists.
std::optional<QVariant> trw_objectAtIndex(const QVariantList &array, qint64 index);
std::optional<QString> trw_stringValueAtIndex(const QVariantList &array, qint64 index);
// A text element is not converted.
std::optional<double> trw_numberValueAtIndex(const QVariantList &array, qint64 index);
// A text element is converted by trw_numberValue when numberStringInsensitive is true.
std::optional<double> trw_numberValueAtIndex(const QVariantList &array, qint64 index, bool numberStringInsensitive);
std::optional<QVariantList> trw_subarrayWithRange(const QVariantList &array, TRWRange range);

void trw_addObject(QVariantList &array, const QVariant &value);
void trw_addObjectsFromArray(QVariantList &array, const QVariantList &other);
// index == count appends.
void trw_insertObject(QVariantList &array, const QVariant &value, qint64 index);
void trw_removeLastObject(QVariantList &array);
void trw_removeObjectAtIndex(QVariantList &array, qint64 index);
void trw_removeObjectsInRange(QVariantList &array, TRWRange range);
void trw_replaceObjectAtIndex(QVariantList &array, qint64 index, const QVariant &value);
void trw_exchangeObjectAtIndex(QVariantList &array, qint64 index, qint64 otherIndex);

// Dictionaries.
std::optional<QVariant> trw_objectForKey(const QVariantMap &object, const QString &key);
// A number value gives its decimal text when numberStringInsensitive is true.
std::optional<QString> trw_stringValueForKey(const QVariantMap &object, const QString &key,
                                             bool numberStringInsensitive = true);
// A text value gives its trw_numberValue when numberStringInsensitive is true.
std::optional<double> trw_numberValueForKey(const QVariantMap &object, const QString &key,
                                            bool numberStringInsensitive = true);
std::optional<QDateTime> trw_dateValueForKey(const QVariantMap &map, const QString &key);
std::optional<QVariantList> trw_arrayValueForKey(const QVariantMap &object, const QString &key);
std::optional<QVariantMap> trw_dictionaryValueForKey(const QVariantMap &object, const QString &key);
// Follows the keys through nested dictionaries; nothing for an empty key list.
std::optional<QVariant> trw_objectForKeys(const QVariantMap &object, const QStringList &keys);
// The value at a dotted key path ("a.b.c") when it is of the kind asked for; a number asked
// for as text gives its decimal text, a digit-only text asked for as number its value.
std::optional<QVariant> trw_valueForKeyPath(const QVariantMap &object, const QString &keyPath,
                                              std::optional<TRWValueKind> kind);
std::optional<QString> trw_stringValueForKeyPath(const QVariantMap &object, const QString &keyPath);
std::optional<double> trw_numberValueForKeyPath(const QVariantMap &object, const QString &keyPath);
std::optional<QVariantList> trw_arrayValueForKeyPath(const QVariantMap &object, const QString &keyPath);
std::optional<QVariantMap> trw_dictionaryValueForKeyPath(const QVariantMap &object, const QString &keyPath);

// Sets a present value under a valid key.
void trw_setObject(QVariantMap &object, const QString &key, const QVariant &value);
// Sets a present value under any key but the null QString (empty and "null" keys allowed).
void trw_safe_setObject(QVariantMap &object, const QString &key, const QVariant &value);
void trw_removeObjectForKey(QVariantMap &object, const QString &key);
// Without allowEmptyString, no value or an empty text removes the key; a text is set under
// a valid key; anything else changes nothing.
void trw_setString(QVariantMap &object, const QString &key, const QVariant &value,
                   bool allowEmptyString = false);
// Set only when the value is of the named kind.
void trw_setNumber(QVariantMap &object, const QString &key, const QVariant &value);
void trw_setArray(QVariantMap &object, const QString &key, const QVariant &value);
void trw_setDictionary(QVariantMap &object, const QString &key, const QVariant &value);
