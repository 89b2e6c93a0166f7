// The audit-trail tab over a long trail: 100,000 entries in the listed range. Prints the
// tab's filtering and showing them (the list set up, the first screen and the last screen
// painted) as a ratio to a bare SQLite query of the same entries, and the export of them as
// a PDF as a ratio to the PDF writer called directly with the entries already in hand.
// "bench_audit <entries>" runs a smaller trail.

#include "BenchSupport.h"

#include "foundation/store/LocalStore.h"
#include "pages/compliance/audit/AuditTrailExport.h"
#include "pages/compliance/audit/AuditTrailModel.h"
#include "pages/compliance/audit/QVCFRLogViewController.h"
#include "pages/compliance/audit/QVCRFLogRightVC.h"
#include "reports/pdf/PDFCreator.h"
#include "toolkit/QVTableView.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QFile>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kShowRuns = 7;
constexpr int kExportRuns = 5;

// The entries of the range read straight from SQLite, every column of every row: the
// baseline of filtering and showing.
qint64 bareAuditQuery(qint64 from, qint64 to)
{
    qint64 cells = 0;
    LocalStore::shared().read([&](StoreContext &ctx) {
        QSqlQuery q(ctx.database());
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT id, \"username\", \"opttype\", \"type\", \"detail\", \"createTime\", "
                                 "\"loginid\", \"logid\", \"opt\", \"imported\" FROM \"UserLog\" "
                                 "WHERE \"createTime\" >= ? AND \"createTime\" <= ? ORDER BY \"createTime\" DESC"));
        q.addBindValue(from);
        q.addBindValue(to);
        q.exec();
        while (q.next()) {
            for (int c = 0; c < 10; ++c)
                cells += q.value(c).isValid() ? 1 : 0;
        }
    });
    return cells;
}

// Paints what the table shows now, as the window system would.
void paintTable(QVTableView *table)
{
    table->viewport()->grab();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int entries = argc > 1 ? std::max(1000, QByteArray(argv[1]).toInt()) : 100000;
    QTemporaryDir dir;
    if (!LocalStore::shared().open(dir.filePath(QStringLiteral("database.db")))) {
        std::fprintf(stderr, "cannot open the store\n");
        return 1;
    }

    // A month of entries, newest a minute ago, of every category, several users and operations.
    const QDateTime now = QDateTime::currentDateTime();
    const qint64 spacingMs = qint64(29) * 86400 * 1000 / entries;
    const QStringList users{QStringLiteral("admin001"), QStringLiteral("operator1"), QStringLiteral("operator2"),
                            QStringLiteral("System")};
    for (int first = 0; first < entries; first += 5000) {
        const StoreResult saved = LocalStore::shared().saveAndWait([&](StoreContext &ctx) {
            for (int i = first; i < std::min(entries, first + 5000); ++i) {
                UserLog entry;
                entry.username = users.at(i % users.size());
                entry.type = qint16(i % 3);
                entry.opttype = qint16(1 + i % 22);
                entry.detail = QStringLiteral("用户%1读取数据成功,数据名称BENCH-%2_20240101").arg(entry.username).arg(i);
                entry.createTime = now.addMSecs(-60000 - qint64(i) * spacingMs);
                entry.loginid = QStringLiteral("5F0C7C2E-2E0B-4C8B-9C52-%1").arg(i / 500, 12, 10, QLatin1Char('0'));
                if (!ctx.save(entry))
                    return false;
            }
            return true;
        });
        if (!saved) {
            std::fprintf(stderr, "cannot store the entries\n");
            return 1;
        }
    }
    Bench::figure("entries", entries, "entries");

    QVCRFLogRightVC panel;
    QVCFRLogViewController tab;
    tab.setRightVC(&panel);
    tab.resize(1000, 700);
    tab.show();
    QCoreApplication::processEvents();
    const QDateTime start = now.addDays(-30);
    const QDateTime end = now;
    panel.setRange(start, end);
    QVTableView *table = tab.tableView();

    // Filtering and showing: a filter change lists the range, then the first screen and
    // the last screen are painted. The bare query and the tab take turns, best of several.
    Bench::Timing show, bare;
    int listed = 0;
    for (int run = 0; run < kShowRuns; ++run) {
        Bench::time(bare, [&] { bareAuditQuery(start.toMSecsSinceEpoch(), end.toMSecsSinceEpoch()); });
        Bench::time(show, [&] {
            panel.refresh(); // what every filter control sends when changed
            table->scrollToTop();
            paintTable(table);
            table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum());
            paintTable(table);
            listed = tab.model()->rowCount();
        });
    }
    Bench::figure("listed", listed, "entries");
    Bench::figure("filter_and_show", show.wallMs, "ms");
    Bench::figure("bare_audit_query", bare.wallMs, "ms");
    Bench::figure("filter_and_show_ratio", show.wallMs / bare.wallMs, "x");
    Bench::target("filter_and_show_ratio", show.wallMs / bare.wallMs, 3.0);

    // The export as the tab runs it on its worker (read, write beside, put in place)
    // against the PDF writer given the entries already read.
    const QList<UserLog> list = LocalStore::shared().findAll<UserLog>(tab.model()->query()).value;
    AuditTrailExport::Request request;
    request.query = tab.model()->query();
    request.destination = dir.filePath(QStringLiteral("tab.pdf"));
    request.date = now;
    Bench::Timing exported, direct, read;
    bool allWritten = true;
    for (int run = 0; run < kExportRuns; ++run) {
        Bench::time(direct, [&] {
            PDFCreator creator;
            allWritten = creator.exportPDFLogWithDevice(nullptr, dir.filePath(QStringLiteral("direct.pdf")), now,
                                                        list)
                         && allWritten;
        });
        Bench::time(read, [&] { LocalStore::shared().findAll<UserLog>(request.query); });
        Bench::time(exported, [&] {
            AuditTrailExport::Cancel cancel;
            allWritten = AuditTrailExport::run(request, cancel).result == AuditTrailExport::Outcome::Result::Written
                         && allWritten;
        });
    }
    if (!allWritten) {
        std::fprintf(stderr, "an export failed\n");
        return 1;
    }
    Bench::figure("export_pdf", exported.wallMs, "ms");
    Bench::figure("pdf_writer_direct", direct.wallMs, "ms");
    Bench::figure("export_read_entries", read.wallMs, "ms");
    Bench::figure("export_pdf_size", double(QFile(request.destination).size()) / 1024.0 / 1024.0, "MiB");
    Bench::figure("export_pdf_ratio", exported.wallMs / direct.wallMs, "x");
    Bench::target("export_pdf_ratio", exported.wallMs / direct.wallMs, 1.2);
    LocalStore::shared().close();
    return 0;
}
