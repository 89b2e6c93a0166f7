#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// How values of a reading become JSON values of a CSF document and back.
namespace CsfJson {

// ---- writing ------------------------------------------------------------------------------

// A single-precision value as the shortest decimal that reads back as the same float
// (25.3, not 25.299999237060547).
QJsonValue fromFloat(float value);
// Sets `key` only when the value is present: the document writes no nulls.
void put(QJsonObject &object, const QString &key, const std::optional<qint64> &value);
void put(QJsonObject &object, const QString &key, const std::optional<double> &value);
void putFloat(QJsonObject &object, const QString &key, const std::optional<float> &value);
void put(QJsonObject &object, const QString &key, const std::optional<QString> &value);
// The wall-clock time "yyyy-MM-dd'T'HH:mm:ss", C locale, Gregorian calendar: local time, or
// the date's own clock when it carries one (a recording's times).
void putTime(QJsonObject &object, const QString &key, const std::optional<QDateTime> &value);
QString timeText(const QDateTime &value);
// An array with one entry per position. The reader takes entries by position, so an absent
// value is written as `fill` (the value that means "switched off" or "none") rather than
// skipped, which would move the values behind it into the wrong place. Every position is
// written, also when no value is present: the reader then finds each zone switched off.
QJsonArray positionalArray(const QList<std::optional<qint64>> &values, qint64 fill);
QJsonArray positionalDecimals(const QList<std::optional<double>> &values, double fill);

// ---- reading ------------------------------------------------------------------------------

// A JSON number, a boolean as 0 or 1, or a text holding a number; anything else is nothing.
std::optional<double> number(const QJsonValue &value);
// number(), when it is a whole number that fits.
std::optional<qint64> integer(const QJsonValue &value);
std::optional<float> singleFloat(const QJsonValue &value);
std::optional<qint8> flag(const QJsonValue &value);
// A text as it is, or a number as its decimal text.
std::optional<QString> text(const QJsonValue &value);
// A text "yyyy-MM-dd'T'HH:mm:ss": a wall-clock reading, taken on the clock this computer's
// zone had there and carrying it (formatToGeneralDate), so that it writes back as it came.
std::optional<QDateTime> time(const QJsonValue &value);
// The date and time such a text shows, no zone applied yet (held as a UTC date).
std::optional<QDateTime> wallTime(const QJsonValue &value);
// Entry `index` of the member when that member is an array; undefined otherwise.
QJsonValue arrayEntry(const QJsonObject &object, const QString &key, qsizetype index);
// The member when it is an object; an empty object otherwise.
QJsonObject objectMember(const QJsonObject &object, const QString &key);
// Absent, null, or a text that is empty after trimming.
bool isBlank(const QJsonValue &value);

} // namespace CsfJson
