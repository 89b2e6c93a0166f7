// The history list over a large store: 5,000 stored readings of 10,000 records each. Prints
// the list load as a ratio to a bare SQLite query of the same summary columns, a filter
// change in 60 Hz frames, and opening 30 readings as a ratio to unarchiving them alone.
// "bench_history <readings>" runs a smaller store.
//
// Before them, the import of a CSF file with 20,000 signatures and 20,000 audit entries (all
// of one second, where the store's indexes narrow nothing) against one with 5,000 of each,
// into a fresh store each time: the larger may take at most 1.5 times four times the
// smaller. Beside them the same 20,000 of each whose every text holds a surrogate standing
// alone (which the store keeps in another form): at most 1.5 times the plain file's import.
// "bench_history imports" runs only this.
//
// Then a file that names no session (one record, one audit entry, some 500 bytes) imported
// into a store where 100,000 one-entry sessions taken over from an earlier file hold that
// same entry, against the same file into an empty store: at most 1.5 times. Beside it, how
// long after Cancel that import stops.

#include "BenchSupport.h"

#include "devices/DataSetSummary.h"
#include "devices/Device.h"
#include "devices/DeviceClasses.h"
#include "devices/DeviceConfig.h"
#include "foundation/store/DeviceLogSummary.h"
#include "foundation/store/LocalStore.h"
#include "pages/history/jobs/HistoryData.h"
#include "pages/history/jobs/HistoryImport.h"
#include "pages/history/list/HistoryFilter.h"
#include "pages/history/list/HistoryTableModel.h"
#include "reports/files/QVCommonFileCreator.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QTimeZone>

#include <atomic>
#include <cstdio>
#include <thread>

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

constexpr int kImportRounds = 4;

// A CSF file of one record with `count` signatures and `count` audit entries, all of one
// second: each signature by a signer of its own, each entry with a detail of its own; with
// `odd`, every signer, full name and detail holds a high surrogate standing alone.
bool writeSignedFile(const QString &path, int count, bool odd = false)
{
    const QString mark = odd ? QString(QChar(0xd800)) : QString();
    const DevicePtr d = DeviceClasses::create(QStringLiteral("KQ51H"));
    d->config->Serial = QStringLiteral("BENCH");
    d->logid = QStringLiteral("bench-import");
    DeviceDataRecord r;
    r.date = QDateTime(QDate(2024, 5, 1), QTime(8, 0));
    r.Temperature = 5.0f;
    r.Humidity = 50.0f;
    d->RecordList.append(r);
    const std::optional<QJsonObject> exported = QVCommonFileCreator().exportDocument(*d);
    if (!exported)
        return false;
    QJsonArray signs, logs;
    for (int i = 0; i < count; ++i) {
        signs.append(QJsonObject{{QStringLiteral("Time"), QStringLiteral("2024-05-01T09:00:00")},
                                 {QStringLiteral("Meaning"), QStringLiteral("审核")},
                                 {QStringLiteral("Username"), QStringLiteral("qa%1%2").arg(mark).arg(i)},
                                 {QStringLiteral("Fullname"), QStringLiteral("QA %1%2").arg(mark).arg(i)},
                                 {QStringLiteral("logid"), QStringLiteral("bench-import")},
                                 {QStringLiteral("Index"), i + 1}});
        logs.append(QJsonObject{{QStringLiteral("CreatedAt"), QStringLiteral("2024-05-01T08:30:00")},
                                {QStringLiteral("TimeZone"), QStringLiteral("UTC +08:00")},
                                {QStringLiteral("Details"), QStringLiteral("entry %1%2").arg(mark).arg(i)},
                                {QStringLiteral("Username"), QStringLiteral("qa")},
                                {QStringLiteral("loginid"), QStringLiteral("session-1")},
                                {QStringLiteral("opttype"), 18},
                                {QStringLiteral("type"), 1}});
    }
    QJsonObject document = *exported;
    QJsonObject parameter = document.value(QStringLiteral("Parameter")).toObject();
    parameter.insert(QStringLiteral("Signs"), signs);
    parameter.insert(QStringLiteral("Logs"), logs);
    document.insert(QStringLiteral("Parameter"), parameter);
    const std::optional<QByteArray> file = QVCommonFileCreator::encodeCSF(document);
    QFile out(path);
    return file && out.open(QIODevice::WriteOnly) && out.write(*file) == file->size() && out.flush();
}

// The history page's import of a signed file, each run into a fresh store: the work grows
// with the entries, not with their square.
bool importFigures()
{
    QTemporaryDir dir;
    int stores = 0;
    const auto freshStore = [&] {
        LocalStore::shared().close();
        return bool(LocalStore::shared().open(dir.filePath(QStringLiteral("import-%1.db").arg(stores++))));
    };
    if (!freshStore())
        return false;
    const QString small = dir.filePath(QStringLiteral("5000.csf"));
    const QString large = dir.filePath(QStringLiteral("20000.csf"));
    const QString odd = dir.filePath(QStringLiteral("20000-lone-surrogates.csf"));
    if (!writeSignedFile(small, 5000) || !writeSignedFile(large, 20000) || !writeSignedFile(odd, 20000, true)) {
        std::fprintf(stderr, "cannot write the signed files\n");
        return false;
    }
    bool whole = true;
    const auto importOf = [&](const QString &path, qint64 entries) {
        return [&whole, path, entries] {
            const HistoryImport::Outcome outcome = HistoryImport::read(path);
            const StoreQuery imported = StoreQuery::byAttribute(QStringLiteral("imported"), true);
            whole = whole && outcome.device && LocalStore::shared().count<DeviceLabel>(imported).value == entries
                    && LocalStore::shared().count<UserLog>(imported).value == entries;
        };
    };
    Bench::Timing smallImport, largeImport, oddImport;
    Bench::alternate(kImportRounds, {
        {&smallImport, importOf(small, 5000), [&] { whole = freshStore() && whole; }},
        {&largeImport, importOf(large, 20000), [&] { whole = freshStore() && whole; }},
        {&oddImport, importOf(odd, 20000), [&] { whole = freshStore() && whole; }},
    });
    LocalStore::shared().close();
    if (!whole)
        std::fprintf(stderr, "an import did not store every entry of its file\n");
    Bench::figure("csf_file_20000_signatures_20000_audit_entries_size", double(QFileInfo(large).size()) / 1024.0,
                  "KiB");
    Bench::figure("import_5000_signatures_5000_audit_entries", smallImport.wallMs, "ms");
    Bench::figure("import_20000_signatures_20000_audit_entries", largeImport.wallMs, "ms");
    const double growth = largeImport.wallMs / (4.0 * smallImport.wallMs);
    Bench::figure("import_entries_20000_to_4x5000", growth, "x");
    const bool grows = Bench::target("import_entries_20000_to_4x5000", growth, 1.5);
    Bench::figure("import_20000_lone_surrogate_signatures_and_audit_entries", oddImport.wallMs, "ms");
    const double odds = oddImport.wallMs / largeImport.wallMs;
    Bench::figure("import_entries_lone_surrogates_to_plain", odds, "x");
    return Bench::target("import_entries_lone_surrogates_to_plain", odds, 1.5) && grows && whole;
}

constexpr int kSessions = 100000;

// A CSF file of one record and one audit entry that names neither its session nor its data
// set, as an earlier build wrote a file from an archive.
bool writeIdlessFile(const QString &path)
{
    const DevicePtr d = DeviceClasses::create(QStringLiteral("KQ51H"));
    d->config->Serial = QStringLiteral("BENCH");
    DeviceDataRecord r;
    r.date = QDateTime(QDate(2024, 5, 1), QTime(8, 0));
    r.Temperature = 5.0f;
    r.Humidity = 50.0f;
    d->RecordList.append(r);
    d->logid = QStringLiteral("bench-idless");
    QString error;
    const std::optional<QJsonObject> exported = QVCommonFileCreator().exportDocument(*d, &error);
    if (!exported) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    QJsonObject document = *exported;
    QJsonObject parameter = document.value(QStringLiteral("Parameter")).toObject();
    parameter.remove(QStringLiteral("logid"));
    parameter.remove(QStringLiteral("loginid"));
    parameter.insert(QStringLiteral("Logs"), QJsonArray{QJsonObject{{QStringLiteral("CreatedAt"), QStringLiteral("2024-05-01T08:30:00")},
                                                                    {QStringLiteral("TimeZone"), QStringLiteral("UTC +08:00")},
                                                                    {QStringLiteral("Details"), QStringLiteral("entry")},
                                                                    {QStringLiteral("Username"), QStringLiteral("qa")},
                                                                    {QStringLiteral("opttype"), 18},
                                                                    {QStringLiteral("type"), 1}}});
    document.insert(QStringLiteral("Parameter"), parameter);
    const std::optional<QByteArray> file = QVCommonFileCreator::encodeCSF(document);
    QFile out(path);
    return file && out.open(QIODevice::WriteOnly) && out.write(*file) == file->size() && out.flush();
}

// The id-less file's import after 100,000 one-entry sessions, against an empty store; and
// how soon a cancel is seen there.
bool idlessFigures()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("idless.csf"));
    const QString crowded = dir.filePath(QStringLiteral("crowded.db"));
    // The entry as an import of the file stores it, in sessions of their own.
    LocalStore::shared().close();
    bool ready = bool(LocalStore::shared().open(crowded));
    if (!ready || !writeIdlessFile(file)) {
        std::fprintf(stderr, "cannot write the id-less file\n");
        return false;
    }
    const HistoryImport::Outcome first = HistoryImport::read(file);
    const StoreFetch<QList<UserLog>> held =
        LocalStore::shared().findAll<UserLog>(StoreQuery::byAttribute(QStringLiteral("imported"), true));
    ready = ready && first.device && held && held.value.size() == 1;
    if (ready) {
        const UserLog entry = held.value.first();
        ready = bool(LocalStore::shared().saveAndWait([&entry](StoreContext &ctx) {
            for (int i = 1; i < kSessions; ++i) {
                UserLog copy = entry;
                copy.rowId.reset();
                copy.loginid = QStringLiteral("session-%1").arg(i, 6, 10, QLatin1Char('0'));
                if (!ctx.save(copy))
                    return false;
            }
            return true;
        }));
    }
    if (!ready) {
        std::fprintf(stderr, "cannot make the store of 100,000 sessions\n");
        return false;
    }
    int stores = 0;
    bool whole = true;
    const auto open = [&](const QString &path) { LocalStore::shared().close(); whole = LocalStore::shared().open(path) && whole; };
    const auto import = [&whole, &file] { whole = HistoryImport::read(file).device && whole; };
    Bench::Timing empty, afterSessions;
    open(dir.filePath(QStringLiteral("empty-%1.db").arg(stores++)));
    Bench::alternate(kImportRounds, {
        {&empty, import, [&] { open(crowded); }},
        {&afterSessions, import, [&] { open(dir.filePath(QStringLiteral("empty-%1.db").arg(stores++))); }},
    });
    // Cancel pressed while the import searches the crowded store: how long until it stops.
    open(crowded);
    double cancelSeenMs = 1e300;
    for (int run = 0; run < kImportRounds; ++run) {
        std::atomic<bool> cancel{false};
        QElapsedTimer pressed;
        std::thread worker([&] { HistoryImport::read(file, {}, &cancel); });
        QThread::msleep(5);
        pressed.start();
        cancel = true;
        worker.join();
        cancelSeenMs = std::min(cancelSeenMs, double(pressed.nsecsElapsed()) / 1e6);
    }
    LocalStore::shared().close();
    if (!whole)
        std::fprintf(stderr, "an import of the id-less file failed\n");
    Bench::figure("import_idless_file_empty_store", empty.wallMs, "ms");
    Bench::figure("import_idless_file_after_100000_sessions", afterSessions.wallMs, "ms");
    const double ratio = afterSessions.wallMs / empty.wallMs;
    Bench::figure("import_idless_file_after_100000_sessions_to_empty", ratio, "x");
    Bench::figure("import_idless_file_cancel_seen_after", cancelSeenMs, "ms");
    return Bench::target("import_idless_file_after_100000_sessions_to_empty", ratio, 1.5) && whole;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const bool importsOnly = argc > 1 && QByteArray(argv[1]) == "imports";
    const bool idlessOnly = argc > 1 && QByteArray(argv[1]) == "idless";
    if (idlessOnly)
        return idlessFigures() ? 0 : 1;
    const bool importsPass = importFigures() & idlessFigures();
    if (importsOnly)
        return importsPass ? 0 : 1;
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
