// Figures for the date helpers that run once per record: a logger read decodes up to
// 100 000 records, each asking the formatter cache for its formatter.
#include "BenchSupport.h"

#include "foundation/dates/DateDisplay.h"
#include "foundation/dates/QVDateFormatManager.h"
#include "foundation/Digests.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStandardPaths>

#include <cstdio>

namespace {

constexpr int records = 100000;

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

    QElapsedTimer timer;
    timer.start();
    qsizetype sink = 0;
    for (int i = 0; i < records; ++i)
        sink += manager->dateFormatterWithFormat(QStringLiteral("yyyyMMddHHmmss"))->pattern().size();
    const double lookupNs = double(timer.nsecsElapsed()) / records;
    figure("dateformatter_lookup", lookupNs, "ns");
    target("dateformatter_lookup", lookupNs, 2000);

    // Decoding the record dates of one full read: formatter request, then parse.
    QStringList texts;
    texts.reserve(records);
    const auto codec = manager->dateFormatterWithFormat(QStringLiteral("yyyyMMddHHmmss"));
    for (int i = 0; i < records; ++i)
        texts.append(codec->stringFromDate(start.addSecs(qint64(i) * 60)));
    timer.restart();
    for (const QString &text : texts) {
        const auto date = manager->dateFormatterWithFormat(QStringLiteral("yyyyMMddHHmmss"))->dateFromString(text);
        sink += date ? 1 : 0;
    }
    const double parseMs = double(timer.nsecsElapsed()) / 1e6;
    figure("record_dates_parse_100k", parseMs, "ms");
    target("record_dates_parse_100k", parseMs, 500);

    // Showing the dates of one full read in a table or report.
    timer.restart();
    for (int i = 0; i < records; ++i)
        sink += format(start.addSecs(qint64(i) * 60)).size();
    const double formatMs = double(timer.nsecsElapsed()) / 1e6;
    figure("record_dates_format_100k", formatMs, "ms");
    target("record_dates_format_100k", formatMs, 1000);

    QByteArray block(1024 * 1024, 'x');
    timer.restart();
    quint32 crc = 0;
    for (int i = 0; i < 64; ++i)
        crc ^= crc32ToInt(block);
    figure("crc32_throughput", 64.0 / (double(timer.nsecsElapsed()) / 1e9), "MiB/s");

    return (sink > 0 && crc != 1) ? 0 : 1;
}
