#include "foundation/dates/DateParsing.h"

#include "foundation/dates/QVDateFormatManager.h"
#include "foundation/dates/RecordingClock.h"

#include <QLocale>

namespace {

const QString generalPattern = QStringLiteral("yyyy-MM-dd'T'HH:mm:ss");
const QString type1Pattern = QStringLiteral("yyyy-MM-dd HH:mm:ss");

std::shared_ptr<const QVDateFormatter> generalFormatter()
{
    return QVDateFormatManager::sharedFactory()->dateFormatterWithFormat(generalPattern, QLocale::c());
}

std::optional<QDateTime> parseLocal(const QString &text, const QString &pattern)
{
    return QVDateFormatManager::sharedFactory()->dateFormatterWithFormat(pattern, QLocale::c())->dateFromString(text);
}

// The fields of the text read as a UTC reading, whatever the computer's zone. The formatter
// reads numeric patterns digit by digit: Qt's own parser takes some ten microseconds a time,
// seconds for a file of a hundred thousand audit entries.
std::optional<QDateTime> parseFields(const QString &text, const QString &qtFormat)
{
    return QVDateFormatManager::sharedFactory()->dateFormatterWithFormat(qtFormat, QLocale::c())->fieldsFromString(text);
}

} // namespace

std::optional<QDateTime> formatToGeneralDate(const QString &text)
{
    const std::optional<QDateTime> fields = generalFormatter()->fieldsFromString(text);
    if (!fields)
        return std::nullopt;
    return RecordingClock::forFirstReading(fields->date(), fields->time()).at(fields->date(), fields->time());
}

std::optional<QDateTime> formatToGeneralDate(const QString &text, LocalOffsets &offsets)
{
    const std::optional<QDateTime> fields = generalFormatter()->fieldsFromString(text);
    if (!fields)
        return std::nullopt;
    return RecordingClock::forFirstReading(fields->date(), fields->time(), offsets).at(fields->date(), fields->time());
}

std::optional<QDateTime> formatToGeneralDate(const QString &text, const RecordingClock &clock)
{
    return generalFormatter()->dateFromString(text, clock);
}

std::optional<QDateTime> generalDateFields(const QString &text)
{
    return generalFormatter()->fieldsFromString(text);
}

std::optional<QDateTime> formatType1ToGeneralDate(const QString &text)
{
    return parseLocal(text, type1Pattern);
}

std::optional<QDateTime> formatCSFDate(const QString &text)
{
    // The wall clock's nineteen characters, then "Z" or a sign, two digits of hours, an
    // optional colon and two digits of minutes: read digit by digit, as the clock's fields.
    constexpr qsizetype kClock = 19;
    if (text.size() < kClock + 1)
        return std::nullopt;
    const auto digit = [&text](qsizetype at) { return text.at(at) >= u'0' && text.at(at) <= u'9'; };
    const auto number = [&text](qsizetype at) {
        return (text.at(at).unicode() - '0') * 10 + (text.at(at + 1).unicode() - '0');
    };
    int offset = 0;
    const QStringView zone = QStringView(text).mid(kClock);
    if (zone != u"Z") {
        const bool colon = zone.size() == 6 && zone.at(3) == u':';
        if ((zone.size() != 5 && !colon) || (zone.at(0) != u'+' && zone.at(0) != u'-'))
            return std::nullopt;
        const qsizetype minutesAt = kClock + (colon ? 4 : 3);
        if (!digit(kClock + 1) || !digit(kClock + 2) || !digit(minutesAt) || !digit(minutesAt + 1))
            return std::nullopt;
        const int hours = number(kClock + 1);
        const int minutes = number(minutesAt);
        if (hours > 18 || minutes > 59)
            return std::nullopt;
        offset = (hours * 3600 + minutes * 60) * (zone.at(0) == u'-' ? -1 : 1);
    }
    const auto reading = parseFields(text.left(kClock), QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
    if (!reading)
        return std::nullopt;
    return reading->addSecs(-offset);
}

// The server writes these in UTC. (Adding eight hours to a local reading gave the same
// instant only on a computer in UTC+8.)
std::optional<QDateTime> formatToGeneralDateUSA(const QString &text)
{
    const auto utc = parseFields(text, QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
    return utc ? std::optional<QDateTime>(utc->toLocalTime()) : std::nullopt;
}

std::optional<QDateTime> formatType1ToGeneralDateUSA(const QString &text)
{
    const auto utc = parseFields(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return utc ? std::optional<QDateTime>(utc->toLocalTime()) : std::nullopt;
}
