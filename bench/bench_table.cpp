// The data tables at the sizes the loggers produce, in 60 Hz frames (16.7 ms): one logger of
// 100,000 samples shown, thirty of 64,000 side by side, and scrolling one page, measured on
// the device page's own table widgets. Prints "<figure> <value> <unit>" and
// "target <figure> <limit> <pass|fail>".

#include "BenchSupport.h"

#include "toolkit/QVTableView.h"
#include "pages/devicepage/table/QVDataTableView.h"
#include "pages/devicepage/table/QVDeviceInfoDataTableViewController.h"
#include "pages/devicepage/table/QVDeviceListInfoDataTableViewController.h"
#include "devices/DeviceConfig.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>
#include <functional>
#include <memory>

namespace {

constexpr double kFrameMs = 1000.0 / 60.0;

std::shared_ptr<Device> recording(int size)
{
    auto d = std::make_shared<Device>();
    d->setHasHumidity(true);
    d->config->TempAlarmHigh1 = 8.0;
    d->config->TempAlarmLow1 = 2.0;
    d->RecordList.reserve(size);
    const QDateTime start(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    for (int i = 0; i < size; ++i) {
        DeviceDataRecord r;
        r.date = start.addSecs(qint64(i) * 60);
        r.Temperature = float(std::round(50.0 + 40.0 * std::sin(i / 300.0)) / 10.0);
        r.Humidity = float(400 + i % 300) / 10.0f;
        d->RecordList.append(r);
    }
    return d;
}

double bestMs(int runs, const std::function<void()> &work)
{
    return Bench::best(runs, work).wallMs;
}

void report(const char *name, double ms, double limitFrames)
{
    const QByteArray frames = QByteArray(name) + "_frames";
    Bench::figure(name, ms, "ms");
    Bench::figure(frames.constData(), ms / kFrameMs, "frames");
    Bench::target(frames.constData(), ms / kFrameMs, limitFrames);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const auto one = recording(100000);
    QVDeviceInfoDataTableViewController table;
    table.resize(1000, 700);
    table.show();
    const double shown = bestMs(3, [&] {
        table.setDevice(nullptr);
        table.setDevice(one);
        (void)table.grab();
    });
    report("table_100k_shown", shown, 12);

    int page = 0;
    const double scroll = bestMs(5, [&] {
        QScrollBar *bar = table.tableView()->verticalScrollBar();
        bar->setValue(bar->value() + bar->pageStep() * (++page));
        (void)table.grab();
    });
    report("table_scroll_page", scroll, 1);

    // The strip makes its tables when it is first shown; thirty data sets, each table as
    // the user sees it when the strip is scrolled to it.
    QList<DevicePtr> devices;
    for (int i = 0; i < 30; ++i)
        devices.append(recording(64000));
    const double thirty = bestMs(2, [&] {
        QVDeviceListInfoDataTableViewController strip;
        strip.setDeviceList(devices);
        strip.resize(1000, 700);
        strip.show();
        for (QVDataTableView *view : strip.QVDataTableViewArray()) {
            strip.contentScrollView()->ensureWidgetVisible(view);
            (void)strip.grab();
        }
    });
    report("tables_30x64k_shown", thirty, 120);
    return 0;
}
