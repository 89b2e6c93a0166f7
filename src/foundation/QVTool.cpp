/*
 * Checks typed text against fixed patterns and converts between seconds since 1970 and formatted
 * text. The pattern checks go through isValidateByRegex(), and parsing and formatting use the C
 * locale, so month and day names are English on every computer. The two switch conversions share
 * conversionZone(), while getTimeFromTimestamp() uses the system zone.
 */
#include "foundation/QVTool.h"

#include <QDateTime>
#include <QJsonValue>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

namespace {

// The conversions were written for a zone named "Asia/Beijing", which time-zone databases
// do not know; the other program then fell back to the computer's zone, and so do we.
QTimeZone conversionZone()
{
    const QTimeZone named(QByteArrayLiteral("Asia/Beijing"));
    return named.isValid() ? named : QTimeZone::systemTimeZone();
}

} // namespace

bool QVTool::isBlankString(const QString &text)
{
    return text.trimmed().isEmpty();
}

bool QVTool::isBlankString(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return true;
    if (value.metaType() == QMetaType::fromType<std::nullptr_t>())
        return true;
    // A JSON value is unwrapped first: null, undefined and a blank string count as blank, whereas
    // the number 0 does not.
    if (value.metaType() == QMetaType::fromType<QJsonValue>()) {
        const QJsonValue json = value.toJsonValue();
        return json.isNull() || json.isUndefined() || (json.isString() && isBlankString(json.toString()));
    }
    if (value.metaType() == QMetaType::fromType<QString>())
        return isBlankString(value.toString());
    return false;
}

bool QVTool::isValidateByRegex(const QString &pattern, const QString &text)
{
    // The anchors wrap the pattern as a group, so either alternative of a|b has to match the whole
    // text.
    const QRegularExpression regex(QRegularExpression::anchoredPattern(pattern));
    return regex.isValid() && regex.match(text).hasMatch();
}

bool QVTool::isValidPhoneNumber(const QString &text)
{
    // The pattern has no end mark of its own; the anchors added by isValidateByRegex() make twelve
    // digits fail.
    return isValidateByRegex(QStringLiteral("^[0-9]{11}"), text);
}

bool QVTool::isEmailAddress(const QString &text)
{
    return isValidateByRegex(QStringLiteral("[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,4}"), text);
}

bool QVTool::checkUsername(const QString &text)
{
    return isValidateByRegex(QStringLiteral("^[A-Za-z0-9]{1,15}$"), text);
}

bool QVTool::isValidCloundUserName(const QString &text)
{
    return isValidPhoneNumber(text) || isEmailAddress(text) || checkUsername(text);
}

qint64 QVTool::getNowTimestamp()
{
    return QDateTime::currentSecsSinceEpoch();
}

qint64 QVTool::timeSwitchTimestamp(const QString &text, const QString &format)
{
    QDateTime moment = QLocale::c().toDateTime(text, format);
    if (!moment.isValid())
        return 0;
    // setTimeZone() keeps the date and clock time and changes the instant: 1970-01-02 00:00 in a
    // zone at UTC+8 gives 86400 - 28800 = 57600.
    moment.setTimeZone(conversionZone());
    return moment.toSecsSinceEpoch();
}

QString QVTool::timestampSwitchTime(qint64 seconds, const QString &format)
{
    return QLocale::c().toString(QDateTime::fromSecsSinceEpoch(seconds, conversionZone()), format);
}

QString QVTool::getTimeFromTimestamp(qint64 seconds, const QString &format)
{
    if (seconds == 0)
        return QStringLiteral("#");
    return QLocale::c().toString(QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::systemTimeZone()), format);
}
