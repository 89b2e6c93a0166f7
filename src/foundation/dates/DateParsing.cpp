#include "foundation/dates/DateParsing.h"

#include "foundation/dates/QVDateFormatManager.h"
#include "foundation/dates/RecordingClock.h"

#include <QLocale>
#include <QRegularExpression>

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
    static const QRegularExpression form(
        QStringLiteral("^(\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2})(?:([+-])(\\d{2}):?(\\d{2})|Z)$"));
    const auto match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const auto reading = parseFields(match.captured(1), QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
    if (!reading)
        return std::nullopt;
    int offset = 0;
    if (!match.captured(2).isEmpty()) {
        const int hours = match.captured(3).toInt();
        const int minutes = match.captured(4).toInt();
        if (hours > 18 || minutes > 59)
            return std::nullopt;
        offset = (hours * 3600 + minutes * 60) * (match.captured(2) == u'-' ? -1 : 1);
    }
    return reading->addSecs(-offset).toLocalTime();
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
