#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QTime>

#include <optional>

class RecordingClock;

// One immutable date formatter: a pattern (or a pair of styles) and a locale. It formats
// and parses in the computer's current time zone, in the Gregorian calendar, and may be
// shared by any number of threads. A date on a recording's clock (RecordingClock) is
// written as that clock shows it.
//
// A pattern made of numbers only ("yyyyMMddHHmmss", "yyyy-MM-dd'T'HH:mm:ss") is written and
// read with the C locale whatever locale was asked for: machine texts in data files, logger
// codecs and cloud records must not change with the user's locale (some locales would
// write their own digits).
class QVDateFormatter
{
public:
    QVDateFormatter(const QString &platformPattern, const QLocale &locale);
    // Styles as the platform numbers them: 0 none, 1 short, 2 medium, 3 long, 4 full.
    QVDateFormatter(int dateStyle, int timeStyle, const QLocale &locale);

    QString pattern() const { return m_pattern; }
    QLocale locale() const { return m_locale; }

    // The date in local time, or on its own clock when it carries one (a recording's
    // times); the empty text for an invalid date.
    QString stringFromDate(const QDateTime &date) const;
    // The local date and time the text shows, or nothing when it does not match the pattern.
    std::optional<QDateTime> dateFromString(const QString &text) const;
    // The instant at which `clock` shows what the text shows, carrying the clock; nothing
    // when the text does not match the pattern.
    std::optional<QDateTime> dateFromString(const QString &text, const RecordingClock &clock) const;
    // The date and time the text shows, no zone applied, held as a UTC date; nothing when
    // the text does not match the pattern.
    std::optional<QDateTime> fieldsFromString(const QString &text) const;

    // The instant whose local wall-clock reading is date and time. A reading that falls in
    // a spring-forward gap is taken with the offset in force before the gap (02:30 on a
    // day that jumps from 02:00 to 03:00 gives 03:30), as a clock that was not moved would
    // show it; in an autumn overlap the first of the two instants is taken.
    static QDateTime localDateTime(const QDate &date, const QTime &time);

private:
    // Fixed-width numeric patterns (yyyy MM dd HH mm ss and literal text) are by far the
    // most common, once per record in a read; they are written and read directly.
    struct Token
    {
        char field = 0; // 'y', 'M', 'd', 'H', 'm', 's', or 0 for literal text
        QString literal;
    };
    bool compileNumeric(const QString &platformPattern);
    QString formatNumeric(const QDateTime &local) const;
    std::optional<QDateTime> parseNumeric(const QString &text) const;

    QList<Token> m_numeric; // empty when the pattern needs QLocale
    bool m_numericParses = false;
    QString m_pattern;   // as given (platform syntax), empty for a style formatter
    QString m_qtFormat;  // what QLocale formats and parses with
    QLocale m_locale;    // as asked for
    QLocale m_textLocale; // what formats and parses
};
