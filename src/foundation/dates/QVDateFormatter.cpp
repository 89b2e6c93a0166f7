/*
 * Turns dates into text and back by one of two routes settled at construction. Fixed-width numeric
 * patterns are compiled into tokens, which are walked directly; other patterns and the style
 * formatters go through QLocale with a Qt format. Writing first asks RecordingClock for the wall
 * clock that shows the date. Reading goes from text to bare fields held as UTC, and only then to
 * an instant, in the computer's zone or on a given recording clock.
 */
#include "foundation/dates/QVDateFormatter.h"

#include "foundation/dates/DatePattern.h"
#include "foundation/dates/RecordingClock.h"

namespace {

QString styleFormat(int style, bool date, const QLocale &locale)
{
    if (style <= 0)
        return QString();
    // Medium, long and full all become Qt's long format; only style 1 is short.
    const QLocale::FormatType type = style == 1 ? QLocale::ShortFormat : QLocale::LongFormat;
    return date ? locale.dateFormat(type) : locale.timeFormat(type);
}

} // namespace

QVDateFormatter::QVDateFormatter(const QString &platformPattern, const QLocale &locale)
    : m_pattern(platformPattern)
    , m_qtFormat(DatePattern::toQtFormat(platformPattern))
    , m_locale(locale)
    , m_textLocale(DatePattern::hasTextFields(platformPattern) ? locale : QLocale::c())
{
    // The result can be ignored: on failure m_numeric stays empty, which sends formatting to
    // QLocale, and m_numericParses stays false, which does the same for parsing.
    compileNumeric(platformPattern);
}

bool QVDateFormatter::compileNumeric(const QString &pattern)
{
    QList<Token> tokens;
    QString literal;
    // Neighbouring literal pieces, quoted or not, gather into one token that is closed when a
    // field or the end comes.
    auto flushLiteral = [&] {
        if (!literal.isEmpty())
            tokens.append(Token{0, literal});
        literal.clear();
    };
    bool year = false, month = false, day = false;
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern.at(i);
        if (c == u'\'') {
            const qsizetype end = pattern.indexOf(u'\'', i + 1);
            if (end < 0)
                return false;
            literal += end == i + 1 ? QStringLiteral("'") : pattern.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) {
            qsizetype run = 1;
            while (i + run < pattern.size() && pattern.at(i + run) == c)
                ++run;
            const char field = char(c.unicode());
            const bool fourDigitYear = field == 'y' && run == 4;
            const bool twoDigits = (field == 'M' || field == 'd' || field == 'H' || field == 'm' || field == 's') && run == 2;
            // Any other letter or width gives up the direct route: "d.M.yyyy" fails at its single
            // d. The members are assigned only after the whole pattern has passed, so nothing
            // half-built remains.
            if (!fourDigitYear && !twoDigits)
                return false;
            year |= field == 'y';
            month |= field == 'M';
            day |= field == 'd';
            flushLiteral();
            tokens.append(Token{field, QString()});
            i += run;
            continue;
        }
        literal += c;
        ++i;
    }
    flushLiteral();
    m_numeric = tokens;
    // parseNumeric() needs a complete date. "HH:mm" is therefore written from tokens but read
    // through QLocale, since month 0 and day 0 would make every text invalid.
    m_numericParses = year && month && day;
    return true;
}

QString QVDateFormatter::formatNumeric(const QDateTime &local) const
{
    const QDate d = local.date();
    const QTime t = local.time();
    QString out;
    out.reserve(24);
    // Fills the buffer from the right, which pads with zeros: 7 at width 2 gives "07". The width
    // must not exceed the buffer's 8 characters.
    auto digits = [&out](int value, int width) {
        char buffer[8];
        for (int k = width - 1; k >= 0; --k) {
            buffer[k] = char('0' + value % 10);
            value /= 10;
        }
        out.append(QLatin1String(buffer, width));
    };
    for (const Token &token : m_numeric) {
        switch (token.field) {
        case 'y': digits(d.year(), 4); break;
        case 'M': digits(d.month(), 2); break;
        case 'd': digits(d.day(), 2); break;
        case 'H': digits(t.hour(), 2); break;
        case 'm': digits(t.minute(), 2); break;
        case 's': digits(t.second(), 2); break;
        default: out.append(token.literal); break;
        }
    }
    return out;
}

std::optional<QDateTime> QVDateFormatter::parseNumeric(const QString &text) const
{
    // Indexed by the field letter's character code. Time fields the pattern lacks stay 0, so a
    // date-only pattern reads as midnight.
    int values[128] = {};
    qsizetype pos = 0;
    for (const Token &token : m_numeric) {
        if (token.field == 0) {
            // Near the end of the text mid() returns a shorter piece, so a cut-off literal fails
            // the comparison instead of reading past the end.
            if (QStringView(text).mid(pos, token.literal.size()) != token.literal)
                return std::nullopt;
            pos += token.literal.size();
            continue;
        }
        const int width = token.field == 'y' ? 4 : 2;
        if (pos + width > text.size())
            return std::nullopt;
        int value = 0;
        for (int k = 0; k < width; ++k) {
            const char16_t c = text.at(pos + k).unicode();
            if (c < u'0' || c > u'9')
                return std::nullopt;
            value = value * 10 + (c - u'0');
        }
        values[int(token.field)] = value;
        pos += width;
    }
    // Leftover characters refuse the text: "2024-01-05x" does not match yyyy-MM-dd.
    if (pos != text.size())
        return std::nullopt;
    const QDate date(values['y'], values['M'], values['d']);
    const QTime time(values['H'], values['m'], values['s']);
    // Catches digits that fit the pattern but name no real day or time, such as 2023-02-29.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

QVDateFormatter::QVDateFormatter(int dateStyle, int timeStyle, const QLocale &locale)
    : m_locale(locale)
    , m_textLocale(locale)
{
    const QString datePart = styleFormat(dateStyle, true, locale);
    const QString timePart = styleFormat(timeStyle, false, locale);
    // The space goes in only between two parts that are both present; with both styles 0 the
    // format stays empty and fieldsFromString() returns nothing.
    m_qtFormat = datePart.isEmpty() || timePart.isEmpty() ? datePart + timePart : datePart + u' ' + timePart;
}

QString QVDateFormatter::stringFromDate(const QDateTime &date) const
{
    if (!date.isValid())
        return QString();
    const QDateTime shown = RecordingClock::wallClockOf(date);
    if (!m_numeric.isEmpty())
        return formatNumeric(shown);
    return m_textLocale.toString(shown, m_qtFormat);
}

std::optional<QDateTime> QVDateFormatter::fieldsFromString(const QString &text) const
{
    if (text.isEmpty() || m_qtFormat.isEmpty())
        return std::nullopt;
    if (m_numericParses)
        return parseNumeric(text);
    // Read the fields as a UTC reading: a local reading inside a daylight-saving gap would
    // come back invalid and lose the fields.
    const QDateTime fields = m_textLocale.toDateTime(text + QStringLiteral(" UTC"), m_qtFormat + QStringLiteral(" t"));
    if (!fields.isValid())
        return std::nullopt;
    return fields;
}

std::optional<QDateTime> QVDateFormatter::dateFromString(const QString &text) const
{
    const std::optional<QDateTime> fields = fieldsFromString(text);
    if (!fields)
        return std::nullopt;
    const QDateTime result = localDateTime(fields->date(), fields->time());
    if (!result.isValid())
        return std::nullopt;
    return result;
}

std::optional<QDateTime> QVDateFormatter::dateFromString(const QString &text, const RecordingClock &clock) const
{
    const std::optional<QDateTime> fields = fieldsFromString(text);
    if (!fields)
        return std::nullopt;
    // The clock runs at one fixed offset, so unlike the local route there is no skipped or
    // repeated hour to settle here.
    const QDateTime result = clock.at(fields->date(), fields->time());
    if (!result.isValid())
        return std::nullopt;
    return result;
}

QDateTime QVDateFormatter::localDateTime(const QDate &date, const QTime &time)
{
    const QDateTime local(date, time, Qt::LocalTime);
    if (local.isValid())
        return local;
    const QDateTime reading(date, time, Qt::UTC);
    // A UTC reading has no gaps, so being invalid here means the date or time itself is
    // impossible, not merely skipped.
    if (!reading.isValid())
        return QDateTime();
    // A day earlier the old offset is still in force. For 02:30 skipped by a change from +1 to +2
    // hours, it gives 3600, hence 01:30 UTC, which local time shows as 03:30.
    const int offsetBeforeGap = reading.addSecs(-86400).toLocalTime().offsetFromUtc();
    return reading.addSecs(-offsetBeforeGap).toLocalTime();
}
