// The history list over a large store: 5,000 stored readings of 10,000 records each. Prints
// the list load as a ratio to a bare SQLite query of the same summary columns, a filter
// change in 60 Hz frames, and opening 30 readings as a ratio to unarchiving them alone.
// "bench_history <readings>" runs a smaller store.

#include "BenchSupport.h"

#include "devices/DataSetSummary.h"
#include "devices/Device.h"
#include "devices/DeviceClasses.h"
#include "devices/DeviceConfig.h"
#include "foundation/store/DeviceLogSummary.h"
#include "foundation/store/LocalStore.h"
#include "pages/history/list/HistoryFilter.h"
#include "pages/history/list/HistoryTableModel.h"
#include "pages/history/jobs/HistoryData.h"

#include <QApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimeZone>

#include <cstdio>

namespace {

constexpr double kFrameMs = 1000.0 / 60.0;
constexpr int kRuns = 5;

QByteArray recordingArchive(int records)
{
    const DevicePtr d = DeviceClasses::create(QStringLiteral("MirEX8TH"));
    d->config->Serial = QStringLiteral("BENCH");
    d->config->TempUnits = 0;
    const QDateTime start(QDate(2024, 1, 1), QTime(0, 0), QTimeZone::utc());
    d->RecordList.reserve(records);
    for (int i = 0; i < records; ++i) {
        DeviceDataRecord r;
        r.date = start.addSecs(qint64(i) * 60);
        r.Temperature = 20.0f + float(i % 100) / 10.0f;
        r.Humidity = 50.0f;
        d->RecordList.append(r);
    }
    return Device::archivedData(*d);
}

// The summary columns read straight from SQLite, values only: the baseline of the load.
qint64 bareSummaryQuery()
{
    qint64 cells = 0;
    LocalStore::shared().read([&](StoreContext &ctx) {
        QSqlQuery q(ctx.database());
        q.setForwardOnly(true);
        QStringList quoted;
        for (const QString &column : DeviceLogSummaries::columns())
            quoted.append(QStringLiteral("d.\"%1\"").arg(column));
        q.exec(QStringLiteral("SELECT d.id, %1, d.\"hasData\", EXISTS (SELECT 1 FROM \"DeviceLabel\" l "
                              "WHERE l.\"logid\" = d.\"logid\") FROM \"DeviceLogSummary\" d ORDER BY d.\"logTime\" DESC, d.id DESC")
                   .arg(quoted.join(QStringLiteral(", "))));
        const int columns = int(DeviceLogSummaries::columns().size()) + 3;
        while (q.next()) {
            for (int c = 0; c < columns; ++c)
                cells += q.value(c).isValid() ? 1 : 0;
        }
    });
    return cells;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int readings = argc > 1 ? std::max(30, QByteArray(argv[1]).toInt()) : 5000;
    const int records = 10000;
    QTemporaryDir dir;
    if (!LocalStore::shared().open(dir.filePath(QStringLiteral("database.db")))) {
        std::fprintf(stderr, "cannot open the store\n");
        return 1;
    }

    const QByteArray archive = recordingArchive(records);
    Bench::figure("archive_size", double(archive.size()) / 1024.0 / 1024.0, "MiB");
    const QDateTime now = QDateTime::currentDateTime();
    const DevicePtr described = Device::unarchive(archive);
    QStringList logids;
    for (int first = 0; first < readings; first += 100) {
        LocalStore::shared().saveAndWait([&](StoreContext &ctx) {
            for (int i = first; i < std::min(readings, first + 100); ++i) {
                DeviceLog log;
                log.logid = QStringLiteral("bench-%1").arg(i);
                log.logName = QStringLiteral("BENCH-%1_20240101").arg(i);
                log.logTime = now.addSecs(-60 * (i + 1));
                log.data = archive;
                log.maxTemp = 29.9f;
                log.minTemp = 20.0f;
                log.maxHumi = 50.0f;
                log.minHumi = 50.0f;
                log.readCount = records;
                log.recordCount = records;
                log.alarmState = qint16(i % 7 == 0);
                log.tempUnit = 0;
                DataSetSummary::describe(log, *described);
                log.sn = QStringLiteral("SN%1").arg(i, 5, 10, QLatin1Char('0'));
                if (!ctx.save(log))
                    return false;
                logids.append(log.logid);
            }
            return true;
        });
    }
    Bench::figure("readings", readings, "data sets");

    // The load and its baseline take turns, best of several.
    Bench::Timing load, bare;
    int rows = 0;
    for (int run = 0; run < kRuns; ++run) {
        Bench::time(bare, [] { bareSummaryQuery(); });
        Bench::time(load, [&] { rows = int(HistoryData::loadRows(LocalStore::shared()).value.size()); });
    }
    Bench::figure("list_load", load.wallMs, "ms");
    Bench::figure("bare_summary_query", bare.wallMs, "ms");
    Bench::figure("list_load_ratio", load.wallMs / bare.wallMs, "x");
    Bench::target("list_load_ratio", load.wallMs / bare.wallMs, 3.0);

    // A filter change: the rows tested, sorted and handed to the table.
    const QList<HistoryRow> all = HistoryData::loadRows(LocalStore::shared()).value;
    HistoryTableModel model;
    HistoryCriteria criteria{now.addMonths(-1), now, false, QString()};
    int variant = 0;
    const Bench::Timing filter = Bench::best(kRuns * 4, [&] {
        criteria.alarmOnly = (variant % 2) == 1;
        criteria.serialPrefix = (variant % 3) == 2 ? QStringLiteral("sn001") : QString();
        ++variant;
        model.setRows(HistoryFilter::apply(all, criteria));
    });
    Bench::figure("filter_change", filter.wallMs, "ms");
    Bench::figure("filter_change_frames", filter.wallMs / kFrameMs, "frames");
    Bench::target("filter_change_frames", filter.wallMs / kFrameMs, 1.0);

    // Opening thirty readings against unarchiving the same thirty archives alone.
    const QStringList thirty = logids.mid(0, 30);
    QList<QByteArray> blobs;
    for (const QString &logid : thirty)
        blobs.append(LocalStore::shared().findFirst<DeviceLog>(QStringLiteral("logid"), logid).value->data);
    Bench::Timing open, unarchive;
    for (int run = 0; run < kRuns; ++run) {
        Bench::time(unarchive, [&] {
            for (const QByteArray &blob : blobs)
                Device::unarchive(blob);
        });
        Bench::time(open, [&] { HistoryData::openRecordings(LocalStore::shared(), thirty); });
    }
    Bench::figure("open_30", open.wallMs, "ms");
    Bench::figure("unarchive_30", unarchive.wallMs, "ms");
    Bench::figure("open_30_ratio", open.wallMs / unarchive.wallMs, "x");
    Bench::target("open_30_ratio", open.wallMs / unarchive.wallMs, 1.5);
    Bench::figure("rows_listed", rows, "rows");
    LocalStore::shared().close();
    return 0;
}
