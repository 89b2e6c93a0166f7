/*
 * Decides what kind a loosely typed JSON or variant value is, whether it holds anything usable,
 * and how a number is written as text. The variant tests compare the exact stored type and not
 * what QVariant could convert, so a number is not taken for text. The range checks work as a pair:
 * checkValidRange rejects the marker and empty ranges, and rangeFits compares the range with a
 * real element count. All functions depend on their arguments alone.
 */
#include "foundation/collections/TRWSafeMethod.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QStringList>

#include <cmath>

namespace {

// Lists the built-in arithmetic types one by one. Plain char and QChar are not among them, so they
// do not count as numbers.
bool isNumberType(const QMetaType &type)
{
    switch (type.id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// Whole values are printed through an integer, so 3.0 gives "3" and large ones avoid exponent
// form. The bound keeps the cast inside the qint64 range, beyond which it would be undefined; 1e20
// therefore takes the last line, as do fractions, with the shortest digits that read back as the
// same double.
QString doubleText(double v)
{
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9.2e18)
        return QString::number(static_cast<qint64>(v));
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

} // namespace

bool TRWSafeMethod::isString(const QJsonValue &value) { return value.isString(); }
bool TRWSafeMethod::isString(const QVariant &value) { return value.metaType().id() == QMetaType::QString; }

bool TRWSafeMethod::isArray(const QJsonValue &value) { return value.isArray(); }
bool TRWSafeMethod::isArray(const QVariant &value)
{
    const int id = value.metaType().id();
    // A QStringList counts too, since QVariant::toList can turn it into a list of variants.
    return id == QMetaType::QVariantList || id == QMetaType::QStringList;
}

bool TRWSafeMethod::isDictionary(const QJsonValue &value) { return value.isObject(); }
// Only QVariantMap matches; a QVariantHash does not.
bool TRWSafeMethod::isDictionary(const QVariant &value) { return value.metaType().id() == QMetaType::QVariantMap; }

bool TRWSafeMethod::isNumber(const QJsonValue &value) { return value.isDouble() || value.isBool(); }
bool TRWSafeMethod::isNumber(const QVariant &value) { return isNumberType(value.metaType()); }

bool TRWSafeMethod::checkValidString(const QString &value)
{
    // The text is not trimmed, so a single space or " null" passes as valid.
    return !value.isEmpty() && value.compare(QLatin1String("null"), Qt::CaseInsensitive) != 0;
}
bool TRWSafeMethod::checkValidString(const QJsonValue &value) { return value.isString() && checkValidString(value.toString()); }
bool TRWSafeMethod::checkValidString(const QVariant &value) { return isString(value) && checkValidString(value.toString()); }

bool TRWSafeMethod::checkValidArray(const QJsonValue &value) { return value.isArray() && !value.toArray().isEmpty(); }
bool TRWSafeMethod::checkValidArray(const QVariant &value) { return isArray(value) && !value.toList().isEmpty(); }

bool TRWSafeMethod::checkValidDictionary(const QJsonValue &value) { return value.isObject() && !value.toObject().isEmpty(); }
bool TRWSafeMethod::checkValidDictionary(const QVariant &value) { return isDictionary(value) && !value.toMap().isEmpty(); }

bool TRWSafeMethod::checkNonzeroNumber(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool();
    return value.isDouble() && value.toDouble() != 0.0;
}
bool TRWSafeMethod::checkNonzeroNumber(const QVariant &value) { return isNumber(value) && value.toDouble() != 0.0; }

bool TRWSafeMethod::checkValidData(const QByteArray &value) { return !value.isEmpty(); }
bool TRWSafeMethod::checkValidData(const QVariant &value)
{
    return value.metaType().id() == QMetaType::QByteArray && !value.toByteArray().isEmpty();
}

bool TRWSafeMethod::checkValidURL(const QUrl &url)
{
    return url.isValid() && checkValidString(url.scheme()) && checkValidString(url.host());
}

bool TRWSafeMethod::checkValidRange(TRWRange range)
{
    // Says nothing about whether the range fits a list; callers also need rangeFits for that.
    return range.location != TRWNotFound && range.length != 0;
}

std::optional<QString> TRWSafeMethod::initStringWithString(const QString &value)
{
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

std::optional<QByteArray> TRWSafeMethod::initDataWithData(const QByteArray &value)
{
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

bool TRWSafeMethod::rangeFits(TRWRange range, quint64 count)
{
    // Testing the length first keeps the subtraction from wrapping below zero. Adding instead
    // could wrap: location 4 with length 2^64 - 1 sums to 3 and would seem to fit 5 elements.
    return range.length <= count && range.location <= count - range.length;
}

QString TRWSafeMethod::numberText(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    // Integers keep all their digits; Qt holds them as 64-bit integers, not doubles.
    const QVariant v = value.toVariant();
    // 9007199254740993 keeps its last digit here; as a double it would become 9007199254740992.
    if (v.metaType().id() == QMetaType::LongLong)
        return QString::number(v.toLongLong());
    return doubleText(value.toDouble());
}

// Expects a value that isNumber accepts; a type not listed falls to the default branch, which
// reads it as a signed integer.
QString TRWSafeMethod::numberText(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
    case QMetaType::Float:
        return doubleText(value.toDouble());
    // Unsigned types are read as unsigned, since the largest 64-bit value would not fit a signed
    // integer.
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UInt:
        return QString::number(value.toULongLong());
    default:
        return QString::number(value.toLongLong());
    }
}
