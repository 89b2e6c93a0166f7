// Figures for the date helpers that run once per record: a logger read decodes up to
// 100 000 records, each asking the formatter cache for its formatter; tables and reports
// show a date per record. Each is measured against a baseline in the same run, the two
// taking turns, best of several:
//  - the cache lookup against the least a shared cache can do: the same key made and found
//    in a plain hash under a mutex;
//  - parsing the dates of a full read against Qt's own QDateTime::fromString() with the same
//    pattern (at most half of it), and showing them in the user's pattern, the setting read
//    each time, against QDateTime::toString() (at most a quarter more).
#include "BenchSupport.h"

#include "foundation/dates/DateDisplay.h"
#include "foundation/dates/QVDateFormatManager.h"
#include "foundation/dates/QVDateFormatter.h"
#include "foundation/Digests.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QStandardPaths>

#include <cstdio>

namespace {

constexpr int records = 100000;
constexpr int rounds = 5;
const QString recordPattern = QStringLiteral("yyyyMMddHHmmss");

} // namespace

using Bench::figure;
using Bench::target;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("Corvane"));
    QCoreApplication::setApplicationName(QStringLiteral("CorvaneLog"));

    QVDateFormatManager *manager = QVDateFormatManager::sharedFactory();
    const QDateTime start(QDate(2024, 1, 1), QTime(0, 0));
    qsizetype sink = 0;

    // The cache, and a plain hash under a mutex holding the same formatter.
    QMutex lock;
    QHash<QString, QVDateFormatterPtr> plain;
    plain.insert(recordPattern + u'|' + QLocale().name(), manager->dateFormatterWithFormat(recordPattern));
    Bench::Timing lookup, bareLookup;
    Bench::alternate(rounds, {
        {&lookup, [&] {
             for (int i = 0; i < records; ++i)
                 sink += manager->dateFormatterWithFormat(recordPattern)->pattern().size();
         }},
        {&bareLookup, [&] {
             for (int i = 0; i < records; ++i) {
                 const QString key = recordPattern + u'|' + QLocale().name();
                 QMutexLocker locker(&lock);
                 sink += plain.value(key)->pattern().size();
             }
         }},
    });
    figure("dateformatter_lookup", lookup.wallMs * 1e6 / records, "ns");
    figure("bare_cache_lookup", bareLookup.wallMs * 1e6 / records, "ns");
    figure("dateformatter_lookup_to_bare", lookup.wallMs / bareLookup.wallMs, "ratio");
    bool pass = target("dateformatter_lookup_to_bare", lookup.wallMs / bareLookup.wallMs, 2.0);

    // Decoding the record dates of one full read: formatter request, then parse.
    QList<QDateTime> dates;
    QStringList texts;
    dates.reserve(records);
    texts.reserve(records);
    const auto codec = manager->dateFormatterWithFormat(recordPattern);
    for (int i = 0; i < records; ++i) {
        dates.append(start.addSecs(qint64(i) * 60));
        texts.append(codec->stringFromDate(dates.constLast()));
    }
    Bench::Timing parse, qtParse;
    Bench::alternate(rounds, {
        {&parse, [&] {
             for (const QString &text : std::as_const(texts))
                 sink += manager->dateFormatterWithFormat(recordPattern)->dateFromString(text) ? 1 : 0;
         }},
        {&qtParse, [&] {
             for (const QString &text : std::as_const(texts))
                 sink += QDateTime::fromString(text, recordPattern).isValid() ? 1 : 0;
         }},
    });
    figure("record_dates_parse_100k", parse.wallMs, "ms");
    figure("qt_dates_parse_100k", qtParse.wallMs, "ms");
    figure("record_dates_parse_to_qt", parse.wallMs / qtParse.wallMs, "ratio");
    pass = target("record_dates_parse_to_qt", parse.wallMs / qtParse.wallMs, 0.5) && pass;

    // Showing the dates of one full read in a table or report, in the user's pattern.
    const QString shownPattern = userDatePattern() + QStringLiteral(" HH:mm:ss");
    Bench::Timing shown, qtShown;
    Bench::alternate(rounds, {
        {&shown, [&] {
             for (const QDateTime &date : std::as_const(dates))
                 sink += format(date).size();
         }},
        {&qtShown, [&] {
             for (const QDateTime &date : std::as_const(dates))
                 sink += date.toString(shownPattern).size();
         }},
    });
    figure("record_dates_format_100k", shown.wallMs, "ms");
    figure("qt_dates_format_100k", qtShown.wallMs, "ms");
    figure("record_dates_format_to_qt", shown.wallMs / qtShown.wallMs, "ratio");
    pass = target("record_dates_format_to_qt", shown.wallMs / qtShown.wallMs, 1.25) && pass;

    QByteArray block(1024 * 1024, 'x');
    QElapsedTimer timer;
    timer.start();
    quint32 crc = 0;
    for (int i = 0; i < 64; ++i)
        crc ^= crc32ToInt(block);
    figure("crc32_throughput", 64.0 / (double(timer.nsecsElapsed()) / 1e9), "MiB/s");

    return (pass && sink > 0 && crc != 1) ? 0 : 1;
}
