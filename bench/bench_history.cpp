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
// Then a file that names no session (one record, four audit entries, some 500 bytes) imported
// into a store where 100,000 one-entry sessions taken over from an earlier file hold its first
// entry and none of the others, so that the search for its earlier import looks at every one
// of them: at most 1.5 times ten times the same after 10,000 sessions, and at most five times
// the import of a valid 100,000-record file. Beside it, how long after Cancel that import
// stops. "bench_history idless" runs only this.

#include "BenchSupport.h"

#include "devices/DataSetSummary.h"
#include "devices/Device.h"
#include "devices/DeviceClasses.h"
#include "devices/DeviceConfig.h"
#include "foundation/store/DeviceLogSummary.h"
#include "foundation/store/LocalStore.h"
#include "foundation/model/DeviceLabelModel.h"
#include "frame/progress/QVProgressWndController.h"
#include "pages/compliance/signing/QVSignListViewController.h"
#include "pages/compliance/signing/SignatureListModel.h"
#include "pages/history/QVHistoryViewController.h"
#include "pages/history/jobs/HistoryData.h"
#include "pages/history/jobs/HistoryImport.h"
#include "pages/history/list/HistoryFilter.h"
#include "pages/history/list/HistoryTableModel.h"
#include "pages/history/list/QVHistoryCenterViewController.h"
#include "reports/files/DataSetEntries.h"
#include "reports/files/QVCommonFileCreator.h"
#include "toolkit/QVTableView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QSettings>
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
constexpr int kFewerSessions = 10000;
constexpr int kValidRecords = 100000;

// A CSF file of one record that names neither its session nor its data set, as an earlier
// build wrote a file from an archive, with an audit entry of each of `details`, a second
// apart.
bool writeIdlessFile(const QString &path, const QStringList &details)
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
    QJsonArray logs;
    for (qsizetype i = 0; i < details.size(); ++i) {
        const QString created = QTime(8, 30).addSecs(int(i)).toString(u"2024-05-01THH:mm:ss");
        logs.append(QJsonObject{{QStringLiteral("CreatedAt"), created},
                                {QStringLiteral("TimeZone"), QStringLiteral("UTC +08:00")},
                                {QStringLiteral("Details"), details.at(i)},
                                {QStringLiteral("Username"), QStringLiteral("qa")},
                                {QStringLiteral("opttype"), 18},
                                {QStringLiteral("type"), 1}});
    }
    QJsonObject document = *exported;
    QJsonObject parameter = document.value(QStringLiteral("Parameter")).toObject();
    parameter.remove(QStringLiteral("logid"));
    parameter.remove(QStringLiteral("loginid"));
    parameter.insert(QStringLiteral("Logs"), logs);
    document.insert(QStringLiteral("Parameter"), parameter);
    const std::optional<QByteArray> file = QVCommonFileCreator::encodeCSF(document);
    QFile out(path);
    return file && out.open(QIODevice::WriteOnly) && out.write(*file) == file->size() && out.flush();
}

// A closed store at `path` where `sessions` sessions taken over from earlier files each hold
// the first entry of `file` (as an import of a file of that one entry stores it) and nothing
// else: every one of them is a candidate the search must look at and turn down.
bool writeCrowdedStore(const QString &path, const QString &oneEntryFile, int sessions)
{
    LocalStore::shared().close();
    if (!LocalStore::shared().open(path))
        return false;
    const HistoryImport::Outcome first = HistoryImport::read(oneEntryFile);
    const StoreFetch<QList<UserLog>> held =
        LocalStore::shared().findAll<UserLog>(StoreQuery::byAttribute(QStringLiteral("imported"), true));
    bool ready = first.device && held && held.value.size() == 1;
    for (int from = 1; ready && from < sessions; from += 10000) {
        const UserLog entry = held.value.first();
        ready = bool(LocalStore::shared().saveAndWait([&entry, from, sessions](StoreContext &ctx) {
            for (int i = from; i < std::min(sessions, from + 10000); ++i) {
                UserLog copy = entry;
                copy.rowId.reset();
                copy.loginid = QStringLiteral("session-%1").arg(i, 6, 10, QLatin1Char('0'));
                if (!ctx.save(copy))
                    return false;
            }
            return true;
        }));
    }
    LocalStore::shared().close();
    return ready;
}

// The id-less file of several entries, whose first entry 100,000 one-entry sessions hold,
// imported after them (the search looks at every one of those sessions and finds none that
// holds the others), after 10,000 of them and into an empty store, beside the import of a
// valid 100,000-record file; the sides take turns, each into a fresh copy of its store. The
// work must grow linearly with the sessions (100,000 at most 1.5 times ten times 10,000) and,
// as every accepted file, stay within five times the valid import. Then how soon a cancel is
// seen there.
bool idlessFigures()
{
    QTemporaryDir dir;
    const QString oneEntry = dir.filePath(QStringLiteral("idless-one.csf"));
    const QString file = dir.filePath(QStringLiteral("idless.csf"));
    const QString valid = dir.filePath(QStringLiteral("valid.csf"));
    const QStringList details{QStringLiteral("entry"), QStringLiteral("entry 2"), QStringLiteral("entry 3"),
                              QStringLiteral("entry 4")};
    // Files are written from a reading as an export writes them, with the store it reads.
    LocalStore::shared().close();
    if (!LocalStore::shared().open(dir.filePath(QStringLiteral("export.db")))
        || !writeIdlessFile(oneEntry, details.mid(0, 1)) || !writeIdlessFile(file, details)) {
        std::fprintf(stderr, "cannot write the id-less files\n");
        return false;
    }
    const QString crowded = dir.filePath(QStringLiteral("crowded.db"));
    const QString fewer = dir.filePath(QStringLiteral("fewer.db"));
    if (!writeCrowdedStore(crowded, oneEntry, kSessions) || !writeCrowdedStore(fewer, oneEntry, kFewerSessions)) {
        std::fprintf(stderr, "cannot make the stores of one-entry sessions\n");
        return false;
    }
    {
        const DevicePtr reading = DeviceClasses::create(QStringLiteral("KQ51H"));
        reading->config->Serial = QStringLiteral("BENCH");
        reading->config->Interval = 60;
        reading->logid = QStringLiteral("bench-valid");
        const QDateTime start(QDate(2024, 5, 1), QTime(8, 0));
        for (int i = 0; i < kValidRecords; ++i) {
            DeviceDataRecord r;
            r.date = start.addSecs(60LL * i);
            r.Temperature = 2.0f + float(i % 61) / 10.0f;
            r.Humidity = 40.0f + float(i % 200) / 10.0f;
            reading->RecordList.append(r);
        }
        const bool opened = bool(LocalStore::shared().open(dir.filePath(QStringLiteral("export.db"))));
        const bool written = opened && QVCommonFileCreator().exportCommonFile(valid, *reading);
        LocalStore::shared().close();
        if (!written) {
            std::fprintf(stderr, "cannot write the valid file\n");
            return false;
        }
    }
    int runs = 0;
    bool whole = true;
    // Each run into a fresh copy of its store, made and opened outside the clock.
    const auto storeFrom = [&](const QString &from) {
        return [&, from] {
            LocalStore::shared().close();
            const QString run = dir.filePath(QStringLiteral("run-%1.db").arg(runs++));
            whole = (from.isEmpty() || QFile::copy(from, run)) && LocalStore::shared().open(run) && whole;
        };
    };
    const auto import = [&whole](const QString &path) {
        return [&whole, path] { whole = HistoryImport::read(path).device && whole; };
    };
    Bench::Timing empty, afterFewer, afterSessions, validImport;
    storeFrom(QString())();
    Bench::alternate(kImportRounds, {
        {&empty, import(file), storeFrom(fewer)},
        {&afterFewer, import(file), storeFrom(crowded)},
        {&afterSessions, import(file), storeFrom(QString())},
        {&validImport, import(valid), storeFrom(QString())},
    });
    // Cancel pressed while the import searches the crowded store: how long until it stops.
    double cancelSeenMs = 1e300;
    for (int run = 0; run < kImportRounds; ++run) {
        storeFrom(crowded)();
        std::atomic<bool> cancel{false};
        QElapsedTimer pressed;
        HistoryImport::Outcome outcome;
        std::thread worker([&] { outcome = HistoryImport::read(file, {}, &cancel); });
        QThread::msleep(20);
        pressed.start();
        cancel = true;
        worker.join();
        cancelSeenMs = std::min(cancelSeenMs, double(pressed.nsecsElapsed()) / 1e6);
        whole = outcome.cancelled && whole;
    }
    LocalStore::shared().close();
    if (!whole)
        std::fprintf(stderr, "an import of the id-less or valid file failed, or a cancel was not seen\n");
    Bench::figure("csf_file_idless_size", double(QFileInfo(file).size()), "bytes");
    Bench::figure("import_idless_file_empty_store", empty.wallMs, "ms");
    Bench::figure("import_idless_file_after_10000_sessions", afterFewer.wallMs, "ms");
    Bench::figure("import_idless_file_after_100000_sessions", afterSessions.wallMs, "ms");
    Bench::figure("import_idless_file_after_100000_sessions_cpu", afterSessions.cpuMs, "ms");
    Bench::figure("import_100000_records", validImport.wallMs, "ms");
    Bench::figure("import_idless_file_after_100000_sessions_to_empty", afterSessions.wallMs / empty.wallMs, "x");
    const double growth = afterSessions.wallMs / (10.0 * afterFewer.wallMs);
    Bench::figure("import_idless_file_100000_sessions_to_10x_10000", growth, "x");
    const double toValid = afterSessions.wallMs / validImport.wallMs;
    Bench::figure("import_idless_file_after_100000_sessions_to_valid_import", toValid, "x");
    Bench::figure("import_idless_file_cancel_seen_after", cancelSeenMs, "ms");
    bool pass = Bench::target("import_idless_file_100000_sessions_to_10x_10000", growth, 1.5);
    pass = Bench::target("import_idless_file_after_100000_sessions_to_valid_import", toValid, 5.0) && pass;
    return pass && whole;
}

// A file of 200,000 records with 45,000 signatures and 45,000 audit entries imported through
// the history page as a user does it, its progress window shown: how long the window stands
// still (its percentage and count as last drawn) before it closes, against one frame. The
// import's end used to come long after the last change the window showed: at "100 %" while
// the entries were committed, the import's audit entry waited for the store to copy its log,
// and the parsed text was freed, with nothing left that Cancel could stop.
constexpr int kWindowRecords = 200000;
constexpr int kWindowEntries = 45000;

bool writeLargeSignedFile(const QString &path)
{
    const DevicePtr d = DeviceClasses::create(QStringLiteral("KQ51H"));
    d->config->Serial = QStringLiteral("BENCH");
    d->config->Interval = 60;
    d->logid = QStringLiteral("bench-window");
    const QDateTime start(QDate(2024, 5, 1), QTime(8, 0));
    d->RecordList.reserve(kWindowRecords);
    for (int i = 0; i < kWindowRecords; ++i) {
        DeviceDataRecord r;
        r.date = start.addSecs(60LL * i);
        r.Temperature = 2.0f + float(i % 61) / 10.0f;
        r.Humidity = 50.0f;
        d->RecordList.append(r);
    }
    const std::optional<QJsonObject> exported = QVCommonFileCreator().exportDocument(*d);
    if (!exported)
        return false;
    QJsonArray signs, logs;
    for (int i = 0; i < kWindowEntries; ++i) {
        const QString signedAt = start.addDays(200).addSecs(i).toString(u"yyyy-MM-ddTHH:mm:ss");
        signs.append(QJsonObject{{QStringLiteral("Time"), signedAt},
                                 {QStringLiteral("Meaning"), QStringLiteral("审核")},
                                 {QStringLiteral("Username"), QStringLiteral("qa%1").arg(i % 50)},
                                 {QStringLiteral("Fullname"), QStringLiteral("QA")},
                                 {QStringLiteral("logid"), QStringLiteral("bench-window")}});
        logs.append(QJsonObject{{QStringLiteral("CreatedAt"), start.addSecs(i).toString(u"yyyy-MM-ddTHH:mm:ss")},
                                {QStringLiteral("TimeZone"), QStringLiteral("UTC +01:00")},
                                {QStringLiteral("Details"), QStringLiteral("entry %1").arg(i)},
                                {QStringLiteral("Username"), QStringLiteral("qa")},
                                {QStringLiteral("loginid"), QStringLiteral("bench-session")},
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

// Watches the import's progress window: when its percentage or count was last drawn, and
// when it is hidden.
class WindowWatch : public QObject
{
public:
    void watch(QVProgressWndController *window)
    {
        m_window = window;
        window->installEventFilter(this);
        window->progressLabel()->installEventFilter(this);
        window->countLabel()->installEventFilter(this);
    }
    double lastDrawnMs = -1;
    double hiddenMs = -1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_window && (watched == m_window->progressLabel() || watched == m_window->countLabel())
            && event->type() == QEvent::Paint && hiddenMs < 0)
            lastDrawnMs = Bench::wallMs();
        if (watched == m_window && event->type() == QEvent::Hide && hiddenMs < 0)
            hiddenMs = Bench::wallMs();
        return false;
    }

private:
    QPointer<QVProgressWndController> m_window;
};

bool windowFigures()
{
    QTemporaryDir dir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath(QStringLiteral("settings")));
    QSettings().setValue(QStringLiteral("fda"), true);
    LocalStore::shared().close();
    const QString file = dir.filePath(QStringLiteral("signed-200000.csf"));
    if (!LocalStore::shared().open(dir.filePath(QStringLiteral("export.db"))) || !writeLargeSignedFile(file)) {
        std::fprintf(stderr, "cannot write the signed file of 200,000 records\n");
        return false;
    }
    double best = 1e300;
    bool whole = true;
    for (int run = 0; run < kImportRounds; ++run) {
        LocalStore::shared().close();
        whole = LocalStore::shared().open(dir.filePath(QStringLiteral("window-%1.db").arg(run))) && whole;
        WindowWatch watch;
        const ScopedModalRunner runner([&watch](QVBaseWindowController &window) {
            if (auto *progress = qobject_cast<QVProgressWndController *>(&window))
                watch.watch(progress);
            // As the window runs itself: application-modal until it closes.
            window.setWindowModality(Qt::ApplicationModal);
            return window.exec();
        });
        QVHistoryViewController page;
        page.resize(1200, 800);
        page.show();
        page.centerVC()->setFileChooser([file] { return file; });
        page.centerVC()->importCommonFiles();
        whole = watch.lastDrawnMs > 0 && watch.hiddenMs > 0 && whole;
        if (watch.lastDrawnMs > 0 && watch.hiddenMs > 0)
            best = std::min(best, watch.hiddenMs - watch.lastDrawnMs);
    }
    LocalStore::shared().close();
    if (!whole) {
        std::fprintf(stderr, "the import's window never showed its progress or never closed\n");
        return false;
    }
    Bench::figure("import_window_still_before_closing", best, "ms");
    Bench::figure("import_window_still_before_closing_frames", best / kFrameMs, "frames");
    return Bench::target("import_window_still_before_closing_frames", best / kFrameMs, 3.0);
}

// The device page's signature list of a reading that carries 90,000 signatures, as the page
// shows it after an import. The list used to measure the text of every cell of every row to
// size its columns, seconds with the import's window standing at 100 %; then it read the rows
// on the main thread. The reading is a file's, imported into the store: what it carries is
// listed, and the rows under its id not bound to it are read from the store, on a thread of
// their own, while the list says it is loading. Two figures: what the user waits for, from
// the reading given to the list until the list is painted whole (wall time to the last
// effect); and of it, what the main thread does (the list emptied and told it is loading, the
// rows handed to the model when they arrive, its columns sized from what it shows, one paint),
// against one 60 Hz frame, its target. Beside them the same list of 100 signatures (listed at
// once), the rows read alone, and what the list does alone with its 90,000 rows (its columns
// sized again and a paint), also against one frame.
constexpr int kListSignatures = 90000;

bool signatureListFigures()
{
    QTemporaryDir dir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath(QStringLiteral("settings")));
    QSettings().setValue(QStringLiteral("fda"), true);
    LocalStore::shared().close();
    if (!LocalStore::shared().open(dir.filePath(QStringLiteral("signatures.db")))) {
        std::fprintf(stderr, "cannot open the store\n");
        return false;
    }
    // Imported as the history page imports them: the signatures stored under the reading's
    // id, which the list reads back.
    const auto imported = [&dir](int count) -> DevicePtr {
        const QString file = dir.filePath(QStringLiteral("signed-%1.csf").arg(count));
        if (!writeSignedFile(file, count))
            return nullptr;
        return QVCommonFileCreator().importFile(file, nullptr);
    };
    const DevicePtr large = imported(kListSignatures);
    const DevicePtr small = imported(100);
    if (!large || !small) {
        std::fprintf(stderr, "the signed files were not written or imported\n");
        return false;
    }
    QVSignListViewController list;
    list.resize(1000, 700);
    list.show();
    QApplication::processEvents();
    // The reading given to the list, the events run until it lists the rows whole, then a
    // paint. The main thread's share: the call giving the reading, the runs of the event loop
    // that did anything of the list's (the one that handed it the rows), and the paint; the
    // waits between them (the rows read on their thread) are the user's but not the main
    // thread's.
    bool listed = false;
    QObject::connect(&list, &QVSignListViewController::rowsListed, &list, [&listed] { listed = true; });
    double mainThreadMs = 0;
    const auto shown = [&](const DevicePtr &reading) {
        listed = false;
        double at = Bench::wallMs();
        list.setDevice(reading);
        mainThreadMs = Bench::wallMs() - at;
        while (!listed) {
            at = Bench::wallMs();
            QCoreApplication::processEvents();
            if (listed)
                mainThreadMs += Bench::wallMs() - at;
            else
                QThread::yieldCurrentThread();
        }
        at = Bench::wallMs();
        list.tableView()->viewport()->repaint();
        mainThreadMs += Bench::wallMs() - at;
    };
    Bench::Timing large90k, small100;
    double largeMainMs = 1e300;
    Bench::alternate(kRuns, {{&large90k, [&] { shown(large); }, [&] { largeMainMs = std::min(largeMainMs, mainThreadMs); }},
                             {&small100, [&] { shown(small); }}});
    shown(large);
    const bool whole = list.model()->rowCount() == kListSignatures && !list.isLoading();
    // Of which the rows read (from the store, and what the reading carries).
    const Bench::Timing read = Bench::best(kRuns, [&] { DataSetEntries::signatureRows(*large); });
    // The store's read of every row under the reading's id, as a stored reading's list and
    // its exports read theirs: 90,000 rows, each with a date in local time.
    qsizetype storedRows = 0;
    const Bench::Timing storedRead = Bench::best(kRuns, [&] {
        storedRows = LocalStore::shared().findAll<DeviceLabel>(QStringLiteral("logid"), *large->logid).value.size();
    });
    // And what the list itself does with its 90,000 rows: its columns sized again (as a
    // resize does) and a paint.
    int width = 1000;
    const Bench::Timing sized = Bench::best(kRuns, [&] {
        list.resize(++width, 700);
        list.tableView()->viewport()->repaint();
    });
    LocalStore::shared().close();
    Bench::figure("signature_list_90000_rows_shown", large90k.wallMs, "ms");
    Bench::figure("signature_list_90000_rows_main_thread", largeMainMs, "ms");
    Bench::figure("signature_list_100_rows_shown", small100.wallMs, "ms");
    Bench::figure("signature_list_90000_rows_read", read.wallMs, "ms");
    Bench::figure("signature_list_90000_rows_sized_and_painted", sized.wallMs, "ms");
    Bench::figure("signature_rows_90000_stored_read", storedRead.wallMs, "ms");
    Bench::figure("signature_list_90000_rows_shown_frames", large90k.wallMs / kFrameMs, "frames");
    Bench::figure("signature_list_90000_rows_main_thread_frames", largeMainMs / kFrameMs, "frames");
    Bench::figure("signature_list_90000_rows_sized_and_painted_frames", sized.wallMs / kFrameMs, "frames");
    if (!whole)
        std::fprintf(stderr, "the list does not show the reading's signatures whole\n");
    if (storedRows != kListSignatures)
        std::fprintf(stderr, "the store does not read the reading's 90,000 signature rows back\n");
    const bool sizedInAFrame =
        Bench::target("signature_list_90000_rows_sized_and_painted_frames", sized.wallMs / kFrameMs, 1.0);
    return Bench::target("signature_list_90000_rows_main_thread_frames", largeMainMs / kFrameMs, 1.0) && sizedInAFrame
           && whole && storedRows == kListSignatures;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const bool importsOnly = argc > 1 && QByteArray(argv[1]) == "imports";
    const bool idlessOnly = argc > 1 && QByteArray(argv[1]) == "idless";
    if (idlessOnly)
        return idlessFigures() ? 0 : 1;
    if (argc > 1 && QByteArray(argv[1]) == "window")
        return windowFigures() ? 0 : 1;
    if (argc > 1 && QByteArray(argv[1]) == "signlist")
        return signatureListFigures() ? 0 : 1;
    const bool importsPass = importFigures() & idlessFigures() & windowFigures() & signatureListFigures();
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
