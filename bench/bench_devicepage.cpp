// The device page at the size the loggers produce: the page shown for one reading of 100,000
// samples (status and parameter columns, graph and table), against the graph and the table
// shown alone; and a filtered PDF export of that reading (narrowing, recomputed statistics,
// the hidden file moved into place), against the PDF writer alone on the same records.
// Baselines are measured in the same run, alternating with the figure, best of several.
// Prints "<figure> <value> <unit>" and "target <figure> <limit> <pass|fail>".

#include "BenchSupport.h"

#include "devices/DeviceConfig.h"
#include "frame/operator/QVCenterContainerViewController.h"
#include "pages/devicepage/QVDeviceInfoViewController.h"
#include "pages/devicepage/export/ExportJob.h"
#include "pages/devicepage/export/ExportRecords.h"
#include "pages/devicepage/graph/QVDeviceInfoDataBoardViewController.h"
#include "pages/devicepage/table/QVDeviceInfoDataTableViewController.h"
#include "reports/pdf/PDFCreator.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

namespace {

std::shared_ptr<Device> recording(int size)
{
    auto d = std::make_shared<Device>();
    d->identifier = QStringLiteral("bench");
    d->setHasHumidity(true);
    d->config->Serial = QStringLiteral("SN-BENCH");
    d->config->TempAlarmHigh1 = 8.0;
    d->config->TempAlarmLow1 = 2.0;
    d->config->HumiAlarmHigh = 70.0;
    d->config->HumiAlarmLow = 30.0;
    d->RecordList.reserve(size);
    const QDateTime start(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    for (int i = 0; i < size; ++i) {
        DeviceDataRecord r;
        r.date = start.addSecs(qint64(i) * 60);
        r.Temperature = float(std::round(50.0 + 40.0 * std::sin(i / 300.0)) / 10.0);
        r.Humidity = float(400 + i % 300) / 10.0f;
        d->RecordList.append(r);
    }
    d->parseShadowDataAgain(false);
    return d;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);

    const auto reading = recording(100000);

    // The page against its two heavy parts side by side at the same size.
    Bench::Timing page;
    Bench::Timing alone;
    for (int run = 0; run < 5; ++run) {
        Bench::time(page, [&] {
            QVDeviceInfoViewController view;
            view.resize(1600, 900);
            view.setDevice(reading);
            view.show();
            (void)view.grab();
            view.centerContainerVC()->pzTabView()->selectAtIndex(1, true);
            (void)view.grab();
        });
        Bench::time(alone, [&] {
            QWidget frame;
            auto *row = new QHBoxLayout(&frame);
            auto *graph = new QVDeviceInfoDataBoardViewController(&frame);
            auto *table = new QVDeviceInfoDataTableViewController(&frame);
            row->addWidget(graph);
            row->addWidget(table);
            frame.resize(1600, 900);
            graph->setDevice(reading);
            graph->setDeviceList({reading});
            table->setDevice(reading);
            frame.show();
            (void)frame.grab();
        });
    }
    Bench::figure("page_100k_shown", page.wallMs, "ms");
    Bench::figure("graph_and_table_100k_shown", alone.wallMs, "ms");
    Bench::figure("page_shown_ratio", page.wallMs / alone.wallMs, "x");
    Bench::target("page_shown_ratio", page.wallMs / alone.wallMs, 1.3);

    // A filter that keeps nine records in ten.
    const std::optional<QDateTime> start = reading->RecordList.at(5000).date;
    const std::optional<QDateTime> end = reading->RecordList.at(94999).date;
    const DeviceDataRecordList narrowed = ExportRecords::narrow(*reading, start, end);
    QTemporaryDir dir;
    Bench::Timing exported;
    Bench::Timing writer;
    // Writing a PDF goes to the disk, which other work on a shared machine slows unevenly:
    // more turns than for the page.
    for (int run = 0; run < 5; ++run) {
        Bench::time(exported, [&] {
            ExportRequest request;
            request.format = ExportFormat::Pdf;
            request.destination = dir.filePath(QStringLiteral("export.pdf"));
            request.device = ExportRecords::workingCopy(*reading);
            request.start = start;
            request.end = end;
            ExportCancel cancel;
            if (ExportJob::run(request, cancel).result != ExportOutcome::Result::Written)
                qFatal("the export failed");
        });
        Bench::time(writer, [&] {
            PDFCreator creator;
            if (!creator.exportPDF(dir.filePath(QStringLiteral("writer.pdf")), true, *reading, QString(), narrowed))
                qFatal("the PDF writer failed: %s", qPrintable(creator.errorString()));
        });
    }
    Bench::figure("filtered_pdf_export_100k", exported.wallMs, "ms");
    Bench::figure("pdf_writer_100k", writer.wallMs, "ms");
    Bench::figure("filtered_pdf_export_ratio", exported.wallMs / writer.wallMs, "x");
    Bench::target("filtered_pdf_export_ratio", exported.wallMs / writer.wallMs, 1.2);
    return 0;
}
