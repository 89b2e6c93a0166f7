/*
 * Turns dates into text and back with one Qt format string, built either from a platform pattern
 * or from a date style and a time style. Output is in local time, and parsed fields are read as
 * local wall-clock time through localDateTime(), which also settles times that daylight saving
 * skips.
 */
#include "foundation/QVDateFormatter.h"

#include "foundation/DatePattern.h"

namespace {

QString styleFormat(int style, bool date, const QLocale &locale)
{
    if (style <= 0)
        return QString();
    const QLocale::FormatType type = style == 1 ? QLocale::ShortFormat : QLocale::LongFormat;
    return date ? locale.dateFormat(type) : locale.timeFormat(type);
}

} // namespace

// A pattern without text fields uses the C locale, so its digits stay ASCII whatever the given
// locale.
QVDateFormatter::QVDateFormatter(const QString &platformPattern, const QLocale &locale)
    : m_pattern(platformPattern)
    , m_qtFormat(DatePattern::toQtFormat(platformPattern))
    , m_locale(locale)
    , m_textLocale(DatePattern::hasTextFields(platformPattern) ? locale : QLocale::c())
{
}

QVDateFormatter::QVDateFormatter(int dateStyle, int timeStyle, const QLocale &locale)
    : m_locale(locale)
    , m_textLocale(locale)
{
    const QString datePart = styleFormat(dateStyle, true, locale);
    const QString timePart = styleFormat(timeStyle, false, locale);
    // The space is added only when both parts exist.
    m_qtFormat = datePart.isEmpty() || timePart.isEmpty() ? datePart + timePart : datePart + u' ' + timePart;
}

QString QVDateFormatter::stringFromDate(const QDateTime &date) const
{
    if (!date.isValid())
        return QString();
    return m_textLocale.toString(date.toLocalTime(), m_qtFormat);
}

std::optional<QDateTime> QVDateFormatter::dateFromString(const QString &text) const
{
    if (text.isEmpty() || m_qtFormat.isEmpty())
        return std::nullopt;
    // Read the fields as a UTC reading first: a local reading inside a daylight-saving gap
    // would come back invalid and lose the fields.
    const QDateTime fields = m_textLocale.toDateTime(text + QStringLiteral(" UTC"), m_qtFormat + QStringLiteral(" t"));
    if (!fields.isValid())
        return std::nullopt;
    return localDateTime(fields.date(), fields.time());
}

QDateTime QVDateFormatter::localDateTime(const QDate &date, const QTime &time)
{
    const QDateTime local(date, time, Qt::LocalTime);
    if (local.isValid())
        return local;
    const QDateTime reading(date, time, Qt::UTC);
    if (!reading.isValid())
        return QDateTime();
    // For a time inside the gap, the offset of a day earlier is applied. If clocks jump from 02:00
    // to 03:00 and the offset was +1 h, 02:30 becomes 01:30 UTC, which is 03:30 local.
    const int offsetBeforeGap = reading.addSecs(-86400).toLocalTime().offsetFromUtc();
    return reading.addSecs(-offsetBeforeGap).toLocalTime();
}
