// The PDF data report at the sizes loggers hold (32,000 and 100,000 records), against the
// same record texts drawn bare with QPainter on QPdfWriter in one loop (no layout, no
// protection) in the same run, the sides taking turns, best of each.
// Prints "<figure> <value> <unit>" and "target <figure> <limit> <pass|fail>".

#include "BenchSupport.h"

#include "devices/Device.h"
#include "devices/DeviceClasses.h"
#include "devices/DeviceConfig.h"
#include "devices/statistics/DeviceStatistics.h"
#include "foundation/dates/QVDateFormatManager.h"
#include "reports/pdf/PDFCreator.h"
#include "reports/pdf/PdfDocument.h"
#include "reports/pdf/PdfPageFrame.h"
#include "reports/pdf/PdfPagePlan.h"
#include "reports/pdf/PdfProtection.h"
#include "reports/pdf/PdfRecordPage.h"
#include "reports/pdf/PdfSummaryPage.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

// Each size gets one synthetic reading, and three timed jobs run over it: a bare QPainter loop, a
// full export through PDFCreator, and writeProtectedPdf on a report drawn beforehand. The report
// and protection times are divided by the bare time of the same run, so the limits compare work on
// one machine rather than absolute milliseconds. The exit status follows only failed exports or
// protections; the ratios are handed to Bench::target.
constexpr double kReportRatioTarget = 2.0;
// With a bare drawing of 400 ms, the protection may take up to 200 ms and the whole report up to
// 800 ms.
constexpr double kProtectionRatioTarget = 0.5;

DevicePtr reading(int size)
{
    DevicePtr device = DeviceClasses::create(QStringLiteral("MirEX8TH"));
    DeviceConfig &c = *device->config;
    c.TempAlarmType = 1;
    c.TempAlarmHigh1 = 8.0;
    c.TempAlarmLow1 = 2.0;
    c.HumiAlarmHigh = 80.0;
    c.HumiAlarmLow = 25.0;
    c.TempUnits = 0;
    c.Interval = 60;
    // The fixed seed gives the same values on every run, so the timings of two runs compare the
    // same texts.
    QRandomGenerator rng(7);
    DeviceDataRecordList &records = device->RecordList;
    records.reserve(size);
    const QDateTime start(QDate(2024, 1, 1), QTime(0, 0));
    for (int i = 0; i < size; ++i) {
        DeviceDataRecord r;
        r.date = start.addSecs(qint64(i) * 60);
        // The upper bound of bounded() is exclusive: temperatures run from -5.0 to 14.9 and
        // humidities from 20.0 to 89.9, so both fall below, inside and above the alarm limits set
        // above.
        r.Temperature = float(rng.bounded(-50, 150)) / 10.0f;
        r.Humidity = float(rng.bounded(200, 900)) / 10.0f;
        // Record 0 is the first of these, then 997, 1994 and so on: 33 of 32,000 records.
        if (i % 997 == 0)
            r.Temperature = -100.0f;
        records.append(r);
    }
    // Ten tags evenly spread, for 32,000 records at indexes 0, 3200, up to 28,800. A size below 1
    // would leave at() without a valid index.
    for (int i = 0; i < 10; ++i)
        device->TagRecordList.append(records.at(i * size / 10));
    // Set by hand to the ends of the random range above; the -100 records are left out of the
    // minimum. Change these along with that range.
    device->statistics->MaxTemp = 14.9f;
    device->statistics->MinTemp = -5.0f;
    return device;
}

// The record texts of every record, drawn one after the other: 355 a page, at their rows.
void bareDrawing(const DeviceDataRecordList &records)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // At 72 dots an inch one painter unit is one point, so with the zero margins below the
    // coordinates are points from the page's top left corner.
    writer.setResolution(72);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(), QPageLayout::Point));
    QPainter painter(&writer);
    QFont timeFont(QStringLiteral("Noto Sans CJK SC"));
    timeFont.setPointSizeF(6);
    // As the report draws: without shaping, which these texts do not need.
    timeFont.setStyleStrategy(QFont::PreferNoShaping);
    QFont valueFont = timeFont;
    valueFont.setPointSizeF(5);
    const auto formatter = QVDateFormatManager::sharedFactory()->dateFormatterWithFormat(QStringLiteral("HH:mm:ss"));
    for (qsizetype i = 0; i < records.size(); ++i) {
        // The painter starts on a first page of its own, so a new page at record 0 would leave a
        // blank one in front.
        if (i > 0 && i % 355 == 0)
            writer.newPage();
        const DeviceDataRecord &r = records.at(i);
        // Five columns of 71 rows, filled downwards. Record 100 is in column 1, row 29: x = 67 +
        // 94 = 161 and y = 842 - (757 - 290) = 375. The subtraction from 842, the height of A4 in
        // points, turns a height above the bottom edge into the painter's distance from the top.
        const qreal x = 67 + 94 * int(i % 355 / 71);
        const qreal y = 842 - (757 - 10 * int(i % 71));
        painter.setFont(timeFont);
        painter.drawText(QPointF(x, y), formatter->stringFromDate(*r.date));
        painter.setFont(valueFont);
        painter.drawText(QPointF(x + 52, y), QString::number(double(*r.Temperature), 'f', 1));
        painter.drawText(QPointF(x + 73, y), QString::number(double(*r.Humidity), 'f', 1));
    }
    // Ending the painter completes the PDF in the buffer, so that cost is part of the bare time.
    painter.end();
}

// The report drawn as the writer draws it, unprotected.
QByteArray drawnReport(const Device &device)
{
    const PdfPagePlan plan = PdfPagePlan::forCounts(device.RecordList.size(), 0, 0);
    PdfPageContext context;
    context.fileName = QStringLiteral("bench.pdf");
    context.creationTime = QDateTime::currentDateTime();
    context.totalPages = plan.total();
    PdfDocument document;
    document.beginPage();
    PdfSummaryPage::draw(document.canvas(), context, {device, device.RecordList, false, QString()});
    document.endPage();
    const PdfRecordPage page(device);
    // A view into the device's own list, not a copy: the list must not change while pages are
    // drawn.
    const std::span<const DeviceDataRecord> all(device.RecordList.constData(), size_t(device.RecordList.size()));
    for (qsizetype p = 0; p < plan.recordPages; ++p) {
        const qsizetype first = p * PdfPagePlan::kRecordsPerPage;
        // The last page takes what is left when the records do not fill it.
        const qsizetype count = std::min(PdfPagePlan::kRecordsPerPage, device.RecordList.size() - first);
        // The summary is page 1, so record page 0 is numbered 2.
        page.draw(document, context, int(p + 2), all.subspan(size_t(first), size_t(count)));
    }
    document.end();
    return document.data();
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before the application object, which picks its platform plug-in when constructed.
    // A platform set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Sends the standard paths to test locations, away from the user's own settings and data.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setApplicationName(QStringLiteral("CorvaneLog"));
    QTemporaryDir dir;
    bool ok = true;

    for (int size : {32000, 100000}) {
        const DevicePtr device = reading(size);
        const int runs = size > 50000 ? 3 : 5;
        const QString path = dir.filePath(QStringLiteral("report.pdf"));

        // Drawn once outside the timers, so the protection figure holds no drawing time.
        const QByteArray drawn = drawnReport(*device);
        // The three take turns, best of each.
        Bench::Timing bareRun, reportRun, protectionRun;
        Bench::alternate(runs, {
            {&bareRun, [&] { bareDrawing(device->RecordList); }},
            {&reportRun, [&] {
                 PDFCreator creator;
                 if (!creator.exportPDF(path, false, *device, QString(), device->RecordList)) {
                     std::fprintf(stderr, "export failed: %s\n", qPrintable(creator.errorString()));
                     // A failure does not stop the rounds; it is remembered for the exit status.
                     ok = false;
                 }
             }},
            {&protectionRun, [&] {
                 PdfProtection p;
                 p.userPassword = QStringLiteral("1234");
                 QString error;
                 if (!writeProtectedPdf(drawn, p, path, &error)) {
                     std::fprintf(stderr, "protection failed: %s\n", qPrintable(error));
                     ok = false;
                 }
             }},
        });
        const double bare = bareRun.wallMs;
        const double report = reportRun.wallMs;
        const double protection = protectionRun.wallMs;

        std::printf("pdf_bare_drawing_%d %.1f ms\n", size, bare);
        std::printf("pdf_report_%d %.1f ms\n", size, report);
        std::printf("pdf_protection_%d %.1f ms\n", size, protection);
        std::printf("pdf_report_size_%d %.1f MB\n", size, QFileInfo(path).size() / 1e6);
        const double reportRatio = report / bare;
        const double protectionRatio = protection / bare;
        std::printf("pdf_report_ratio_%d %.2f x\n", size, reportRatio);
        std::printf("pdf_protection_ratio_%d %.2f x\n", size, protectionRatio);
        // The size is part of the name, as in pdf_report_ratio_32000, matching the figure printed
        // above. The named arrays keep the text alive while Bench::target reads it.
        const QByteArray reportFigure = QByteArray("pdf_report_ratio_") + QByteArray::number(size);
        const QByteArray protectionFigure = QByteArray("pdf_protection_ratio_") + QByteArray::number(size);
        Bench::target(reportFigure.constData(), reportRatio, kReportRatioTarget);
        Bench::target(protectionFigure.constData(), protectionRatio, kProtectionRatioTarget);
    }
    return ok ? 0 : 1;
}
