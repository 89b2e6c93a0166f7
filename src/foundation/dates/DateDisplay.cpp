#include "foundation/dates/DateDisplay.h"

#include "foundation/dates/QVDateFormatManager.h"

#include <QCoreApplication>
#include <QLocale>
#include <QSettings>

#include <atomic>
#include <memory>

namespace {

QString formatWith(const QDateTime &date, const QString &pattern)
{
    return QVDateFormatManager::sharedFactory()->dateFormatterWithFormat(pattern)->stringFromDate(date);
}

QString formatMachine(const QDateTime &date, const QString &pattern)
{
    return QVDateFormatManager::sharedFactory()->dateFormatterWithFormat(pattern, QLocale::c())->stringFromDate(date);
}

// Making a QSettings costs far more than reading from one, and tables format a date per
// row. A QSettings sees at once what any other QSettings of this process writes, so each
// thread keeps one, made again if the application's names change.
int dateFormatSetting()
{
    struct Cached
    {
        QString organization;
        QString application;
        std::unique_ptr<QSettings> settings;
    };
    thread_local Cached cached;
    const QString organization = QCoreApplication::organizationName();
    const QString application = QCoreApplication::applicationName();
    if (!cached.settings || cached.organization != organization || cached.application != application) {
        cached.settings = std::make_unique<QSettings>();
        cached.organization = organization;
        cached.application = application;
    }
    return cached.settings->value(QStringLiteral("dateFormat"), 0).toInt();
}

DatePatternLookup &datePatternLookup()
{
    static DatePatternLookup lookup;
    return lookup;
}

// Counts the look-ups installed, so that a pattern worked out under an earlier one is not
// used again.
std::atomic<int> lookupsInstalled{0};

QString patternOfChoice(int choice)
{
    const DatePatternLookup &lookup = datePatternLookup();
    QString pattern = lookup ? lookup(choice) : QString();
    // A choice the table does not know (a damaged setting, a table from another version)
    // must not drop the date from tables and reports.
    if (pattern.isEmpty() && lookup)
        pattern = lookup(0);
    if (pattern.isEmpty())
        pattern = QStringLiteral("yyyy-MM-dd");
    return pattern;
}

struct ShownPatterns
{
    QString date;
    QString dateAndTime;
};

// The setting is read on every call; the patterns are worked out again only when the
// choice or the table changed, as tables show a date per row.
const ShownPatterns &shownPatterns()
{
    struct Last
    {
        int choice = 0;
        int lookup = -1;
        ShownPatterns patterns;
    };
    thread_local Last last;
    const int choice = dateFormatSetting();
    const int lookup = lookupsInstalled.load(std::memory_order_acquire);
    if (lookup != last.lookup || choice != last.choice) {
        last.patterns.date = patternOfChoice(choice);
        last.patterns.dateAndTime = last.patterns.date + QStringLiteral(" HH:mm:ss");
        last.choice = choice;
        last.lookup = lookup;
    }
    return last.patterns;
}

} // namespace

void setDatePatternLookup(DatePatternLookup lookup)
{
    datePatternLookup() = std::move(lookup);
    lookupsInstalled.fetch_add(1, std::memory_order_release);
}

QString userDatePattern()
{
    return shownPatterns().date;
}

QString format(const QDateTime &date)
{
    return formatWith(date, shownPatterns().dateAndTime);
}

QString formatWithTimeZone(const QDateTime &date, const QTimeZone &)
{
    return format(date);
}

QString formatDate(const QDateTime &date)
{
    return formatWith(date, shownPatterns().date);
}

QString formatTime(const QDateTime &date)
{
    return formatWith(date, QStringLiteral("HH:mm:ss"));
}

QString formatDate(const QDateTime &date, const QString &pattern)
{
    return formatWith(date, pattern);
}

QString formatTime(const QDateTime &date, const QString &pattern)
{
    return formatWith(date, pattern);
}

QString formatyyyyMMdd_HH_mm_ss(const QDateTime &date)
{
    return formatMachine(date, QStringLiteral("yyyy.MM.dd HH:mm:ss"));
}

QString formatGeneralData(const QDateTime &date)
{
    return formatMachine(date, QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
}

QString getTimeZoneString(const QDateTime &date)
{
    if (!date.isValid())
        return QString();
    const int offset = date.toLocalTime().offsetFromUtc();
    const int minutes = qAbs(offset) / 60;
    return QStringLiteral("UTC %1%2:%3")
        .arg(QChar(offset < 0 ? u'-' : u'+'))
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}
