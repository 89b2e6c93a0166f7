// The spreadsheet report of one reading of 100,000 records, against libxlsxwriter writing
// the same record cells bare in a loop, and the memory the export needs at its peak.
// Prints "<figure> <value> <unit>" and "target <figure> <limit> <pass|fail>".

#include "BenchSupport.h"

#include "devices/Device.h"
#include "devices/DeviceClasses.h"
#include "devices/DeviceConfig.h"
#include "devices/statistics/DeviceStatistics.h"
#include "foundation/store/LocalStore.h"
#include "reports/xlsx/ExcelCreator.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <cstdio>
#include <ctime>
#include <functional>

namespace {

constexpr int kRecords = 100000;
constexpr double kTargetRatio = 1.5;

DevicePtr recording()
{
    DevicePtr d = DeviceClasses::create(QStringLiteral("PRal10H"));
    DeviceConfig &c = *d->config;
    c.Serial = QStringLiteral("SN-BENCH");
    c.Interval = 60;
    c.TempUnits = 0;
    c.TempAlarmType = 1;
    c.TempAlarmHigh1 = 8.0;
    c.TempAlarmLow1 = 2.0;
    c.HumiAlarmHigh = 80.0;
    c.HumiAlarmLow = 25.0;
    QRandomGenerator rng(7);
    // Without a time zone argument this is local time, matching localtime_r in bare(), so the
    // first row reads 2024-01-01 00:00:00.
    const QDateTime start(QDate(2024, 1, 1), QTime(0, 0));
    d->RecordList.reserve(kRecords);
    for (int i = 0; i < kRecords; ++i) {
        DeviceDataRecord r;
        r.date = start.addSecs(qint64(i) * 60);
        r.Temperature = float(rng.bounded(-50, 150)) / 10.0f;
        r.Humidity = float(rng.bounded(200, 900)) / 10.0f;
        d->RecordList.append(r);
    }
    // Ten tags spread over the recording, at indexes 0, 9973 and so on up to 89,757, which stays
    // below kRecords.
    for (int i = 0; i < 10; ++i)
        d->TagRecordList.append(d->RecordList[i * 9973]);
    // Comes after the limits, records and tags are filled in, so that it works on the finished
    // recording.
    d->parseShadowDataAgain(false);
    return d;
}

// The same record cells written straight to libxlsxwriter in the same streaming mode.
bool bare(const QString &path, const DeviceDataRecordList &records)
{
    lxw_workbook_options options = {};
    // In this mode the library writes a row out once a later one is started, so memory stays flat
    // but rows must be written in ascending order, as the loop does.
    options.constant_memory = LXW_TRUE;
    lxw_workbook *workbook = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, "Data");
    // One format serves all cells; the workbook owns it and frees it on closing.
    lxw_format *format = workbook_add_format(workbook);
    format_set_align(format, LXW_ALIGN_LEFT);
    format_set_font_size(format, 10);
    char when[32], temperature[32], humidity[32];
    lxw_row_t row = 0;
    for (const DeviceDataRecord &r : records) {
        const std::time_t t = std::time_t(r.date->toSecsSinceEpoch());
        std::tm local;
        localtime_r(&t, &local);
        std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
        // The date and both channels are dereferenced without a check, so each record must have
        // all three, as those from recording() do.
        std::snprintf(temperature, sizeof temperature, "%0.1f", double(*r.Temperature));
        std::snprintf(humidity, sizeof humidity, "%0.1f", double(*r.Humidity));
        // Rows count from 0 in the library, while the number shown in the first column starts at
        // 1.
        worksheet_write_number(sheet, row, 0, double(row + 1), format);
        worksheet_write_string(sheet, row, 1, when, format);
        worksheet_write_string(sheet, row, 2, temperature, format);
        worksheet_write_string(sheet, row, 3, humidity, format);
        ++row;
    }
    // Closing assembles the file and frees the workbook, so this cost belongs in the measured
    // time, and its return code tells whether the file was written.
    return workbook_close(workbook) == LXW_NO_ERROR;
}

double bestMs(const std::function<bool()> &work, int runs, bool &ok)
{
    // work() stands left of && so that it runs in each round even after a failure, and one failure
    // keeps ok false.
    return Bench::best(runs, [&] { ok = work() && ok; }).wallMs;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Test mode points the standard locations away from the user's own data, and has to be set
    // before anything asks for such a path.
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;
    if (!LocalStore::shared().open(dir.filePath(QStringLiteral("database.db")))) {
        std::fprintf(stderr, "cannot open a store\n");
        return 1;
    }
    const DevicePtr device = recording();
    const QString report = dir.filePath(QStringLiteral("report.xlsx"));
    const QString plain = dir.filePath(QStringLiteral("bare.xlsx"));
    // A graph picture of the size the device page renders (PNG data named ".jpg").
    const QString picture = dir.filePath(QStringLiteral("temp.jpg"));
    QImage graph(1200, 600, QImage::Format_RGB32);
    graph.fill(Qt::white);
    // The format is named because QImage would otherwise choose it from the file suffix.
    if (!graph.save(picture, "PNG")) {
        std::fprintf(stderr, "cannot write the graph picture\n");
        return 1;
    }

    bool ok = true;
    // The order matters here: reset the peak, note the resident size with the recording already
    // loaded, export once, then read the peak. The difference is what a single export adds;
    // further runs before the reading would blur it.
    const bool peakReset = Bench::resetPeakMemory();
    const double before = Bench::residentMemoryMiB();
    const double exportMs = bestMs([&] { return ExcelCreator().exportXls(report, false, false, *device, picture, device->RecordList); },
                                   1, ok);
    const double peak = Bench::peakMemoryMiB();
    // Two more exports make the best of three, the same number of tries the bare loop gets.
    const double exportBest = std::min(exportMs, bestMs([&] {
        return ExcelCreator().exportXls(report, false, false, *device, picture, device->RecordList);
    }, 2, ok));
    const double bareMs = bestMs([&] { return bare(plain, device->RecordList); }, 3, ok);
    // The store's file lies in the temporary directory, so it is closed before that directory is
    // removed at the end of main.
    LocalStore::shared().close();
    if (!ok) {
        std::fprintf(stderr, "a workbook could not be written\n");
        return 1;
    }

    const double ratio = exportBest / bareMs;
    std::printf("xlsx_report_%d %.1f ms\n", kRecords, exportBest);
    std::printf("xlsx_bare_cells_%d %.1f ms\n", kRecords, bareMs);
    std::printf("xlsx_report_to_bare_%d %.2f ratio\n", kRecords, ratio);
    std::printf("xlsx_report_size_%d %lld bytes\n", kRecords, qint64(QFile(report).size()));
    // Without a reset the peak might stem from the setup, so the figure is left out. The readings
    // are in MiB, hence the factor 1024 to reach kB.
    if (peakReset && peak > 0 && before > 0)
        std::printf("xlsx_report_peak_extra_rss_%d %.0f kB\n", kRecords, (peak - before) * 1024.0);
    // Read again after the remaining exports and the bare runs, so it can exceed the peak used
    // above.
    std::printf("xlsx_process_peak_rss %.0f kB\n", Bench::peakMemoryMiB() * 1024.0);
    // A ratio equal to the limit passes: 900 ms against 600 ms is 1.5. The exit code follows the
    // same test.
    std::printf("target xlsx_report_to_bare_%d %.1f %s\n", kRecords, kTargetRatio, ratio <= kTargetRatio ? "pass" : "fail");
    return ratio <= kTargetRatio ? 0 : 1;
}
