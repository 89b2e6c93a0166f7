#pragma once

#include <QString>
#include <QVariant>

// Text validators and time-stamp conversions.
class QVTool
{
public:
    // True for no value, the JSON null, and text that is empty once white space and line
    // breaks are trimmed from both ends.
    static bool isBlankString(const QVariant &value);
    static bool isBlankString(const QString &text);

    // Whether the whole text matches the pattern; false for an invalid pattern.
    static bool isValidateByRegex(const QString &pattern, const QString &text);
    static bool isValidPhoneNumber(const QString &text);
    static bool isEmailAddress(const QString &text);
    static bool checkUsername(const QString &text);
    static bool isValidCloundUserName(const QString &text);

    // Whole seconds since 1970.
    static qint64 getNowTimestamp();
    // The seconds since 1970 of `text` read with the Qt date format `format`; 0 when the
    // text does not parse.
    static qint64 timeSwitchTimestamp(const QString &text, const QString &format);
    static QString timestampSwitchTime(qint64 seconds, const QString &format);
    // In the computer's time zone; "#" for 0.
    static QString getTimeFromTimestamp(qint64 seconds, const QString &format);
};
