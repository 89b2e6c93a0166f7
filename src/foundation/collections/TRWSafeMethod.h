#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <optional>

// A range in a text or list, as the callers count it: a start and a length.
struct TRWRange
{
    quint64 location = 0;
    quint64 length = 0;
};

// The location that marks "no range": the largest signed 64-bit value.
inline constexpr quint64 TRWNotFound = 0x7FFFFFFFFFFFFFFFULL;

// The kinds a loosely typed value can be asked for.
enum class TRWValueKind { String, Number, Array, Dictionary, Date, Data };

// Shared type and validity tests for values that come from outside the program's control
// (decoded JSON, property lists, table selections). Nothing here fails or logs.
// A JSON boolean counts as a number (0 or 1), as decoded JSON numbers do elsewhere.
class TRWSafeMethod
{
public:
    static bool isString(const QJsonValue &value);
    static bool isString(const QVariant &value);
    static bool isArray(const QJsonValue &value);
    static bool isArray(const QVariant &value);
    static bool isDictionary(const QJsonValue &value);
    static bool isDictionary(const QVariant &value);
    static bool isNumber(const QJsonValue &value);
    static bool isNumber(const QVariant &value);

    // Non-empty and not the word "null" in any letter case.
    static bool checkValidString(const QString &value);
    static bool checkValidString(const QJsonValue &value);
    static bool checkValidString(const QVariant &value);
    // A list or dictionary holding at least one element.
    static bool checkValidArray(const QJsonValue &value);
    static bool checkValidArray(const QVariant &value);
    static bool checkValidDictionary(const QJsonValue &value);
    static bool checkValidDictionary(const QVariant &value);
    static bool checkNonzeroNumber(const QJsonValue &value);
    static bool checkNonzeroNumber(const QVariant &value);
    static bool checkValidData(const QByteArray &value);
    static bool checkValidData(const QVariant &value);
    // Scheme and host are both valid texts.
    static bool checkValidURL(const QUrl &url);
    static bool checkValidRange(TRWRange range);

    // A copy of a non-empty argument, else nothing.
    static std::optional<QString> initStringWithString(const QString &value);
    static std::optional<QByteArray> initDataWithData(const QByteArray &value);

    // Whether the range lies within n elements (location + length <= n, without overflow).
    static bool rangeFits(TRWRange range, quint64 count);

    // The decimal text of a number value (12 → "12", 1.5 → "1.5", true → "1").
    static QString numberText(const QJsonValue &value);
    static QString numberText(const QVariant &value);
};
