// Writes pictures of the device page's graph, tables and dialogs into a folder:
// devicepage_screenshots <folder>.

#include "toolkit/QVTextField.h"
#include "pages/devicepage/DevicePageFixture.h"
#include "pages/devicepage/dialogs/QVAlertEditWndController.h"
#include "pages/devicepage/dialogs/QVDateFilterWndController.h"
#include "pages/devicepage/graph/GraphHostView.h"
#include "pages/devicepage/graph/QVDeviceInfoDataBoardViewController.h"
#include "pages/devicepage/table/QVDeviceInfoDataTableViewController.h"
#include "pages/devicepage/table/QVDeviceListInfoDataTableViewController.h"
#include "devices/DeviceClasses.h"
#include "devices/statistics/DeviceStatistics.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <cstdio>

using namespace Qt::StringLiterals;
using DevicePageFixture::wave;

namespace {

// Returns whether the picture was written and prints one line for it either way. The result of the
// exposure wait is dropped, so a window that never gets exposed is still grabbed. The suffix in
// name picks the image format.
bool save(QWidget &widget, const QString &folder, const QString &name)
{
    widget.show();
    (void)QTest::qWaitForWindowExposed(&widget);
    // qWait keeps the event loop running, so layouts and repaints still queued after exposure
    // finish before the grab.
    QTest::qWait(200);
    const bool saved = widget.grab().save(QDir(folder).filePath(name));
    std::printf("%s %s\n", qPrintable(name), saved ? "written" : "FAILED");
    return saved;
}

// A day of samples with limits, excursions above and below, two gaps and two marks.
DevicePtr busyLogger()
{
    DevicePtr d = wave(u"A"_s, 1440);
    for (int i = 0; i < d->RecordList.size(); ++i) {
        DeviceDataRecord &r = d->RecordList[i];
        // The bounds are strict, so records 301 to 339 are raised. None of the temperature ranges
        // overlap, so neither adjustment dereferences a value that the reset below has emptied.
        if (i > 300 && i < 340)
            r.Temperature = *r.Temperature + 4.0f; // above the upper limit
        if (i > 900 && i < 930)
            r.Temperature = *r.Temperature - 4.5f; // below the lower limit
        if ((i > 520 && i < 560) || (i > 1100 && i < 1112))
            r.Temperature.reset();
        if (i > 700 && i < 720)
            r.Humidity.reset();
    }
    d->TagRecordList << d->RecordList.at(200) << d->RecordList.at(1000);
    // Set by hand, because the loop edits the records directly. The counts are simply 1, not the
    // 39 raised or 29 lowered samples.
    d->statistics->TH1Count = 1;
    d->statistics->TL1Count = 1;
    return d;
}

} // namespace

// Returns 0 when every picture was written, 1 when at least one failed and 2 when no folder was
// given. Each picture is made in its own block, so its widgets are destroyed before the next ones
// are built.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TestSupport::initTestApplication();
    if (argc < 2) {
        std::fprintf(stderr, "usage: devicepage_screenshots <folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    bool ok = true;

    {
        QVDeviceInfoDataBoardViewController graph;
        graph.resize(1280, 720);
        DevicePtr d = busyLogger();
        graph.setDevice(d);
        graph.setDeviceList({d});
        // Shown ahead of save() because the click position below is worked out from the host
        // view's laid-out size.
        graph.show();
        (void)QTest::qWaitForWindowExposed(&graph);
        const GraphScene &scene = graph.scene();
        const QRectF area = GraphRenderer::plotArea(QRectF(graph.hostView()->rect()), scene);
        // Minute 650 in seconds, 39000. It lies between the gaps at 521 to 559 and 1101 to 1111,
        // so the pressed record has a reading.
        const double x = 60.0 * 650;
        const double px = area.left() + (x - scene.space.x.location) / scene.space.x.length * area.width();
        QTest::mouseClick(graph.hostView(), Qt::LeftButton, {}, QPointF(px, area.center().y()).toPoint());
        // The &= always evaluates save(), so one failed picture does not stop the later ones.
        ok &= save(graph, folder, u"devicepage-graph-one-logger.png"_s);
    }
    {
        QVDeviceInfoDataBoardViewController graph;
        graph.resize(1280, 720);
        DevicePtr d = wave(u"D"_s, 1440);
        // With sensor type 21 the graph treats the humidity column as a second temperature, so the
        // humidity values and limits below are temperatures.
        d->config->sensorType = 21;
        for (DeviceDataRecord &r : d->RecordList)
            r.Humidity = *r.Temperature + 6.0f;
        d->config->HumiAlarmHigh = 14.0;
        d->config->HumiAlarmLow = 8.0;
        graph.setDevice(d);
        graph.setDeviceList({d});
        ok &= save(graph, folder, u"devicepage-graph-dual-temperature.png"_s);
    }
    {
        QVDeviceInfoDataBoardViewController graph;
        graph.setFromHistoryPage(true);
        graph.resize(1280, 760);
        QList<DevicePtr> twelve;
        for (int i = 0; i < 12; ++i)
            twelve << wave(QString::number(i), 1440, i * 0.7, false);
        graph.setDevice(twelve.first());
        graph.setDeviceList(twelve);
        ok &= save(graph, folder, u"devicepage-graph-twelve-data-sets.png"_s);
    }
    {
        QVDeviceInfoDataTableViewController table;
        table.resize(1100, 640);
        DevicePtr d = busyLogger();
        d->RecordList[1].Temperature = -100.0f;
        d->RecordList[2].Temperature = -100.5f;
        d->RecordList[3].Temperature = 9.4f;
        // Records 4 and 5 both lack a temperature but only 4 has the low battery flag, which puts
        // the two cases side by side.
        d->RecordList[4].Temperature.reset();
        d->RecordList[4].isLowBattery = true;
        d->RecordList[5].Temperature.reset();
        d->RecordList[6].Temperature = 1.2f;
        d->TagRecordList << d->RecordList.at(7);
        table.setDevice(d);
        ok &= save(table, folder, u"devicepage-table-one-logger.png"_s);
    }
    {
        QVDeviceListInfoDataTableViewController strip;
        strip.resize(1100, 640);
        QList<DevicePtr> list;
        for (const QString &name : {u"KQ5"_s, u"SunVik20H"_s, u"FNB51"_s}) {
            // The created device supplies the class, and the wave only lends it an identifier,
            // settings and records, with humidity only where the class has it.
            DevicePtr d = DeviceClasses::create(name);
            DevicePtr w = wave(name, 300, 0.0, d->hasHumidity());
            d->identifier = w->identifier;
            d->config = w->config;
            // Must follow the config assignment, which would otherwise replace it. The list still
            // lacks this device, so the serials run 230417, 230418, 230419.
            d->config->Serial = u"2304%1"_s.arg(list.size() + 17);
            d->RecordList = w->RecordList;
            list << d;
        }
        strip.setDeviceList(list);
        ok &= save(strip, folder, u"devicepage-table-several.png"_s);
    }
    {
        QVDateFilterWndController dialog(DevicePageFixture::at(0), DevicePageFixture::at(60 * 24), true, {});
        ok &= save(dialog, folder, u"devicepage-date-filter.png"_s);
    }
    {
        DevicePtr d = wave(u"E"_s, 10);
        d->config->TempAlarmHigh2 = 10.0;
        d->config->TempAlarmHigh3 = 300.0;
        d->config->TempAlarmLow2 = 0.0;
        QVAlertEditWndController editor(d, {});
        ok &= save(editor, folder, u"devicepage-threshold-editor.png"_s);
    }
    {
        DevicePtr d = DeviceClasses::create(u"KQ4"_s);
        DevicePtr w = wave(u"S"_s, 10);
        d->config = w->config;
        // Set after the config is taken over, or the assignment would discard it.
        d->config->TempUnits = 49;
        QVAlertEditWndController editor(d, {});
        ok &= save(editor, folder, u"devicepage-threshold-editor-serial.png"_s);
    }
    return ok ? 0 : 1;
}
