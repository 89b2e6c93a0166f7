/*
 * Converts single values between the model's optionals and JSON, in both directions and without
 * any state. The writers leave a key out when there is no value, except in positional arrays,
 * where a fill value holds the place. Most numeric reading rests on number(): integer() and
 * singleFloat() narrow its result, and flag() narrows integer() further. What does not fit becomes
 * nullopt, so a caller cannot tell a missing member from an unusable one.
 */
#include "reports/files/CsfJson.h"

#include "foundation/collections/TRWSafeString.h"
#include "foundation/dates/DateDisplay.h"
#include "foundation/dates/DateParsing.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace CsfJson {

QJsonValue fromFloat(float value)
{
    if (!std::isfinite(value))
        return QJsonValue(double(value)); // refused later, when the document is serialised
    char buffer[32];
    // Given a float, to_chars writes the fewest digits that identify it, and from_chars then finds
    // the double nearest to that text. Widening the value first would bring in the extra digits.
    // No terminator is written, so written.ptr marks the end.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    double shortest = value;
    std::from_chars(buffer, written.ptr, shortest);
    return QJsonValue(shortest);
}

void put(QJsonObject &object, const QString &key, const std::optional<qint64> &value)
{
    if (value)
        object.insert(key, QJsonValue(*value));
}

void put(QJsonObject &object, const QString &key, const std::optional<double> &value)
{
    if (value)
        object.insert(key, QJsonValue(*value));
}

void putFloat(QJsonObject &object, const QString &key, const std::optional<float> &value)
{
    if (value)
        object.insert(key, fromFloat(*value));
}

void put(QJsonObject &object, const QString &key, const std::optional<QString> &value)
{
    // Only an absent text is left out; a present but empty one is written as "".
    if (value)
        object.insert(key, QJsonValue(*value));
}

QString timeText(const QDateTime &value)
{
    return formatGeneralData(value);
}

namespace {

template <class T>
QJsonArray positional(const QList<std::optional<T>> &values, T fill)
{
    QJsonArray array;
    for (const std::optional<T> &value : values)
        array.append(QJsonValue(value.value_or(fill)));
    return array;
}

} // namespace

QJsonArray positionalArray(const QList<std::optional<qint64>> &values, qint64 fill)
{
    return positional(values, fill);
}

QJsonArray positionalDecimals(const QList<std::optional<double>> &values, double fill)
{
    return positional(values, fill);
}

void putTime(QJsonObject &object, const QString &key, const std::optional<QDateTime> &value)
{
    // A date that is present but invalid counts as absent, so no unusable time text gets into the
    // document.
    if (value && value->isValid())
        object.insert(key, timeText(*value));
}

std::optional<double> number(const QJsonValue &value)
{
    if (value.isDouble())
        return value.toDouble();
    // Other producers write switches as JSON booleans.
    if (value.isBool())
        return value.toBool() ? 1.0 : 0.0;
    if (value.isString())
        return trw_numberValue(value.toString());
    return std::nullopt;
}

std::optional<qint64> integer(const QJsonValue &value)
{
    // Whole numbers written as integers stay exact whatever their size.
    if (value.isDouble()) {
        // Going through a double would round large numbers: 9007199254740993 would become
        // 9007199254740992. The variant holds a qlonglong only when the JSON value was kept as an
        // integer.
        const QVariant exact = value.toVariant();
        if (exact.metaType() == QMetaType::fromType<qlonglong>())
            return exact.toLongLong();
    }
    // The range is tested before the cast because converting a double that does not fit is
    // undefined. -2^63 itself fits, 2^63 does not. True gives 1, while 3.5 gives nothing.
    const std::optional<double> n = number(value);
    // 2^63 is exactly representable; everything below it converts without overflow.
    if (!n || !std::isfinite(*n) || std::trunc(*n) != *n || *n < -9223372036854775808.0
        || *n >= 9223372036854775808.0)
        return std::nullopt;
    return qint64(*n);
}

std::optional<float> singleFloat(const QJsonValue &value)
{
    const std::optional<double> n = number(value);
    // 1e39 lies beyond the largest float, about 3.4e38, and becomes nothing instead of an
    // infinity.
    if (!n || !std::isfinite(*n) || std::fabs(*n) > double(std::numeric_limits<float>::max()))
        return std::nullopt;
    return float(*n);
}

std::optional<qint8> flag(const QJsonValue &value)
{
    const std::optional<qint64> n = integer(value);
    // 127 passes, while 128 becomes nothing instead of wrapping round to -128.
    if (!n || *n < std::numeric_limits<qint8>::min() || *n > std::numeric_limits<qint8>::max())
        return std::nullopt;
    return qint8(*n);
}

std::optional<QString> text(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        // Trying integer() first keeps every digit of a large whole number, which the 'g' format
        // could write with an exponent. A boolean yields nothing here, unlike in number().
        if (const std::optional<qint64> whole = integer(value))
            return QString::number(*whole);
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    }
    return std::nullopt;
}

std::optional<QDateTime> time(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    return formatToGeneralDate(value.toString());
}

std::optional<QDateTime> wallTime(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    return generalDateFields(value.toString());
}

QJsonValue arrayEntry(const QJsonObject &object, const QString &key, qsizetype index)
{
    const QJsonValue member = object.value(key);
    if (!member.isArray())
        return QJsonValue(QJsonValue::Undefined);
    const QJsonArray array = member.toArray();
    // A missing member and a position past the end look alike to the caller, and the readers above
    // turn both into nullopt.
    return index < array.size() ? array.at(index) : QJsonValue(QJsonValue::Undefined);
}

QJsonObject objectMember(const QJsonObject &object, const QString &key)
{
    const QJsonValue member = object.value(key);
    return member.isObject() ? member.toObject() : QJsonObject();
}

bool isBlank(const QJsonValue &value)
{
    // Numbers and booleans are not blank, not even 0 or false, and neither is an empty array or
    // object.
    return value.isUndefined() || value.isNull() || (value.isString() && value.toString().trimmed().isEmpty());
}

} // namespace CsfJson
