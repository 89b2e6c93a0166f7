/*
 * Drives the device page's graph controller through its methods, simulated clicks and posted
 * notifications, then checks what it exposes: plotted series, chips, axis range, marker and
 * written pictures. Small helpers turn that state into lists and numbers that compare directly,
 * and the fixture supplies readings a minute apart. Each test builds its own controller, but the
 * notification center, save path chooser, modal runner and interface language reach beyond it, so
 * tests set them up locally. Tests that click in the plot or measure the layout first wait for an
 * exposed window, because positions depend on the laid-out host view.
 */
#include "toolkit/QVAlertWndController.h"
#include "pages/devicepage/DevicePageFixture.h"
#include "pages/devicepage/dialogs/QVAlertEditWndController.h"
#include "pages/devicepage/graph/GraphHostView.h"
#include "pages/devicepage/graph/QVDeviceInfoDataBoardViewController.h"
#include "pages/devicepage/graph/QVMarkView.h"
#include "toolkit/QVCustomButton.h"
#include "toolkit/QVTextField.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "support/InterfaceLanguage.h"
#include "support/LayoutFit.h"
#include "support/Waits.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QFontMetricsF>
#include <QImageReader>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;
using DevicePageFixture::at;
using DevicePageFixture::kMissing;
using DevicePageFixture::recording;
using LayoutFit::within;

namespace {

// Keeps the plotting order, so first() is the first series drawn. An identifier is the logger's
// own followed by ":temp" or ":humi".
QStringList identifiers(const QList<GraphSeries> &plots)
{
    QStringList ids;
    for (const GraphSeries &s : plots)
        ids << s.identifier;
    return ids;
}

// Reads the chips in the order chipViews() gives them, which the chip test below checks to be left
// to right.
QStringList chipNames(const QVDeviceInfoDataBoardViewController &graph)
{
    QStringList names;
    for (const QVMarkView *chip : graph.chipViews())
        names << chip->nameLabel()->text();
    return names;
}

// Counts the records of d that pass the time filter, which is how the tests see whether a filter
// is in force.
qsizetype shownCount(const QVDeviceInfoDataBoardViewController &graph, const Device &d)
{
    return qsizetype(graph.model().shownIndexes(d).size());
}

// The host view's horizontal position of a plot x.
double pixelOf(const QVDeviceInfoDataBoardViewController &graph, double x)
{
    // Takes the scene and widget size as they are now, so call it after the last zoom or resize
    // and just before the click. With a range starting at -20 and 200 long, x = 30 lies (30 + 20)
    // / 200, a quarter of the way across the plot area.
    const GraphScene &scene = graph.scene();
    const QRectF area = GraphRenderer::plotArea(QRectF(graph.hostView()->rect()), scene);
    return area.left() + (x - scene.space.x.location) / scene.space.x.length * area.width();
}

QByteArray headOf(const QString &path)
{
    // A file that cannot be opened gives empty bytes, so the comparison with the signature fails
    // the test instead of needing its own check.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(4) : QByteArray();
}

// The bytes a JPEG file starts with. They show what was really written, which the file's suffix
// does not.
const QByteArray kJpegMagic("\xFF\xD8\xFF", 3);

// A day of a humidity logger with excursions both ways, a fault and two marks: every kind of
// chip.
DevicePtr readingWithEveryChip()
{
    DevicePtr d = DevicePageFixture::wave(u"A"_s, 1440);
    // The ranges are half open, here records 300 to 339, and do not overlap, so no emptied
    // temperature is dereferenced. Records 200 and 1000, copied as marks below, lie outside all of
    // them.
    for (int i = 300; i < 340; ++i)
        d->RecordList[i].Temperature = *d->RecordList[i].Temperature + 4.0f;
    for (int i = 900; i < 930; ++i)
        d->RecordList[i].Temperature = *d->RecordList[i].Temperature - 4.5f;
    for (int i = 520; i < 560; ++i)
        d->RecordList[i].Temperature.reset();
    d->TagRecordList << d->RecordList.at(200) << d->RecordList.at(1000);
    // The records are edited directly, so the counts for the two alarm chips are set by hand.
    d->statistics->TH1Count = 1;
    d->statistics->TL1Count = 1;
    return d;
}

} // namespace

// Qt Test runs the private slots as tests in the order they are declared. initTestCase runs once
// before them, and a slot ending in _data supplies the rows for the test it is named after.
class TestDataBoardView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void radioRules_data()
    {
        QTest::addColumn<QList<DevicePtr>>("loggers");
        QTest::addColumn<bool>("humiShown");
        QTest::addColumn<bool>("bothShown");
        QTest::addColumn<QString>("checked");
        // Each call builds a fresh logger, so the identifiers that radioRules writes into one
        // row's loggers do not reach another row.
        auto humidity = [] { return recording(u"H"_s, {5, 6}, {40, 41}); };
        auto plain = [] { return recording(u"T"_s, {5, 6}); };
        auto dual = [] {
            auto d = recording(u"D"_s, {5, 6}, {20, 21});
            d->config->sensorType = 21;
            return d;
        };
        QTest::newRow("humidity logger") << QList<DevicePtr>{humidity()} << true << true << u"both"_s;
        QTest::newRow("dual temperature") << QList<DevicePtr>{dual()} << false << false << u"temp"_s;
        QTest::newRow("temperature only") << QList<DevicePtr>{plain()} << false << false << u"temp"_s;
        // The first logger has no humidity, yet the second is enough to offer the humidity radio.
        // The combined radio stays hidden because there are several loggers.
        QTest::newRow("several, one with humidity") << QList<DevicePtr>{plain(), humidity()} << true << false
                                                    << u"temp"_s;
        QTest::newRow("several without humidity") << QList<DevicePtr>{plain(), plain()} << false << false << u"temp"_s;
    }

    void radioRules()
    {
        QFETCH(QList<DevicePtr>, loggers);
        QFETCH(bool, humiShown);
        QFETCH(bool, bothShown);
        QFETCH(QString, checked);
        // Two loggers from plain() share the identifier T. Numbering them gives distinct series,
        // such as "0:temp" and "1:temp", so the loop at the end really looks for each one.
        for (qsizetype i = 0; i < loggers.size(); ++i)
            loggers[i]->identifier = QString::number(i);
        QVDeviceInfoDataBoardViewController graph;
        graph.setDevice(loggers.first());
        graph.setDeviceList(loggers);
        // The graph is never shown, so isVisible() would be false for every radio. isHidden()
        // tells only whether the radio itself was hidden.
        QVERIFY(!graph.tempRadio()->isHidden());
        QCOMPARE(!graph.humiRadio()->isHidden(), humiShown);
        QCOMPARE(!graph.tempAndHumiRadio()->isHidden(), bothShown);
        QCOMPARE(graph.tempRadio()->isChecked(), checked == u"temp"_s);
        QCOMPARE(graph.tempAndHumiRadio()->isChecked(), checked == u"both"_s);
        // The list is drawn whichever order the page hands logger and list in.
        for (const DevicePtr &d : std::as_const(loggers))
            QVERIFY(identifiers(graph.plotArr()).contains(*d->identifier + u":temp"_s));
    }

    void dualTemperatureTitlesFollowTheLogger()
    {
        auto dual = recording(u"D"_s, {5, 6}, {20, 21});
        dual->config->sensorType = 21;
        QVDeviceInfoDataBoardViewController graph;
        graph.setDevice(dual);
        QCOMPARE(graph.humiRadio()->text(), u"温度2"_s);
        QCOMPARE(graph.tempAndHumiRadio()->text(), u"双温度"_s);
        // Alone it offers the temperature radio, which shows both of its probes.
        QVERIFY(graph.tempRadio()->isChecked());
        QVERIFY(identifiers(graph.plotArr()).contains(u"D:temp"_s));
        QVERIFY(identifiers(graph.plotArr()).contains(u"D:humi"_s));
        // The same controller then gets a humidity logger, which shows that the titles are set
        // again for each logger and do not stay at the dual wording.
        graph.setDevice(recording(u"H"_s, {5, 6}, {40, 41}));
        QCOMPARE(graph.humiRadio()->text(), u"湿度"_s);
        QCOMPARE(graph.tempAndHumiRadio()->text(), u"温湿度"_s);
    }

    void filterStates()
    {
        auto d = recording(u"A"_s, {1, 2, 3, 4, 5, 6});
        QVDeviceInfoDataBoardViewController graph;
        graph.setDevice(d);
        QCOMPARE(shownCount(graph, *d), 6);
        // Both ends are inclusive: of the records at minutes 0 to 5, those at 1, 2 and 3 remain.
        graph.filterData(at(1), at(3));
        QCOMPARE(shownCount(graph, *d), 3);

        // Cancelling with no filter in force changes nothing, not even the zoom.
        graph.cancelFilter(false);
        // With both ends empty there is no filter, so the cancel below must leave the zoomed range
        // alone.
        graph.filterData(std::nullopt, std::nullopt);
        graph.zoomOut();
        const GraphRange zoomed = graph.scene().space.x;
        graph.cancelFilter(false);
        QCOMPARE(graph.scene().space.x.length, zoomed.length);

        // A filter with only an end is still a filter, and clearing clears it.
        graph.filterData(std::nullopt, at(2));
        QCOMPARE(shownCount(graph, *d), 3);
        graph.cancelFilter(false);
        QCOMPARE(shownCount(graph, *d), 6);

        // A new logger starts unfiltered.
        graph.filterData(at(4), std::nullopt);
        QCOMPARE(shownCount(graph, *d), 2);
        // Its records lie at minutes 0 to 2, all before the old start at minute 4. If that filter
        // survived, none would be shown instead of 3.
        auto other = recording(u"B"_s, {1, 2, 3});
        graph.setDevice(other);
        graph.setDeviceList({other});
        QCOMPARE(graph.startTime(), std::nullopt);
        QCOMPARE(shownCount(graph, *other), 3);
    }

    void zoomSteps()
    {
        auto d = recording(u"A"_s, {1, 2, 3, 4});
        QVDeviceInfoDataBoardViewController graph;
        graph.setDevice(d);
        // A copy, not a reference, since every zoom step below is measured against the fitted
        // range.
        const GraphRange fitted = graph.scene().space.x;
        graph.xZoomIn();
        graph.xZoomIn();
        graph.xZoomIn();
        QCOMPARE(graph.scene().space.x.location, fitted.location);
        // Each xZoomIn makes the range 1.1 times as long with its left edge fixed, and three steps
        // give 1.1 * 1.1 * 1.1 = 1.331. The fuzzy comparison allows for rounding in the repeated
        // products.
        QVERIFY(qFuzzyCompare(graph.scene().space.x.length, fitted.length * 1.331));
        graph.sizeFit();
        QCOMPARE(graph.scene().space.x.length, fitted.length);
        graph.zoomOut();
        graph.zoomIn();
        // The two steps do not cancel out: 1 / (1.1 * 0.9) is 1 / 0.99, so a range of 180 s ends
        // at about 181.8 s. Unlike xZoomIn, the pair keeps the middle of the range in place.
        QVERIFY(qFuzzyCompare(graph.scene().space.x.length, fitted.length / 0.99));
        const double centre = fitted.location + fitted.length / 2;
        QVERIFY(qFuzzyCompare(graph.scene().space.x.location + graph.scene().space.x.length / 2, centre));
    }

    void chipsAreUniqueAndFirstColourWins()
    {
        // The middle record lacks both values, so temperature and humidity each add a fault entry,
        // while 9 exceeds the fixture's first upper limit of 8.
        auto d = recording(u"A"_s, {5, kMissing, 9}, {40, kMissing, 45});
        d->TagRecordList.append(d->RecordList.at(0));
        d->statistics->TH1Count = 1;
        QVDeviceInfoDataBoardViewController graph;
        // Wide enough for all seven chips in one row, which the geometry check below relies on.
        graph.resize(1400, 700);
        graph.setDevice(d);
        graph.show();
        QVERIFY(QTest::qWaitForWindowExposed(&graph, TestSupport::kPatienceMs));
        QApplication::processEvents();
        // The extra parentheses keep the commas inside the braces from being read as further macro
        // arguments.
        QCOMPARE(chipNames(graph), (QStringList{u"温度"_s, u"故障"_s, u"温度告警上限"_s, u"温度上下限"_s, u"湿度"_s,
                                                u"湿度上下限"_s, u"标记"_s}));
        // Two fault entries make one chip.
        QCOMPARE(graph.markMArray().count(GraphChip{u"故障"_s, graph.markMArray().at(1).color}), 2);
        // Where they fit, the chips form one row from the left.
        int x = 0;
        // Each chip must start where the one before it ends, with no gap, at the top of the strip
        // and 32 high.
        for (const QVMarkView *chip : graph.chipViews()) {
            QCOMPARE(chip->geometry(), QRect(x, 0, QVMarkView::widthForName(chip->nameLabel()->text()), 32));
            x += chip->width();
        }
        // The chips follow each render, in the same widgets: fewer chips leave the rest
        // hidden and out of the row, more chips take them back.
        const QList<QVMarkView *> before = graph.chipViews();
        graph.plotTypeChange(graph.tempRadio());
        QVERIFY(!chipNames(graph).contains(u"湿度"_s));
        const QList<QVMarkView *> fewer = graph.chipViews();
        QVERIFY(fewer.size() < before.size());
        // This compares widget pointers, so it passes only if the remaining chips reuse the
        // leading widgets rather than new ones with the same text.
        QCOMPARE(fewer, before.mid(0, fewer.size()));
        for (const QVMarkView *left : before.mid(fewer.size()))
            QVERIFY(left->isHidden());
        graph.plotTypeChange(graph.tempAndHumiRadio());
        QCOMPARE(graph.chipViews(), before);
        QCOMPARE(chipNames(graph), (QStringList{u"温度"_s, u"故障"_s, u"温度告警上限"_s, u"温度上下限"_s, u"湿度"_s,
                                                u"湿度上下限"_s, u"标记"_s}));
    }

    void pressShowsTheNearestRecord_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<qsizetype>("index");
        QTest::addColumn<double>("markerX");
        // The records lie at 0, 60, 120 and 180 s, so the press changes from record 1 to record 2
        // at 90 s. The rows test one second on either side.
        QTest::newRow("89 s is record 1") << 89.0 << qsizetype(1) << 60.0;
        QTest::newRow("91 s is record 2") << 91.0 << qsizetype(2) << 120.0;
        // An index of -1 is this table's sign for no marker, and markerX is not read for that row.
        QTest::newRow("left of the data") << -5.0 << qsizetype(-1) << 0.0;
    }

    void pressShowsTheNearestRecord()
    {
        QFETCH(double, x);
        QFETCH(qsizetype, index);
        QFETCH(double, markerX);
        auto d = recording(u"A"_s, {1, 2, 3, 4});
        QVDeviceInfoDataBoardViewController graph;
        graph.resize(1000, 600);
        graph.setDevice(d);
        graph.show();
        QVERIFY(QTest::qWaitForWindowExposed(&graph, TestSupport::kPatienceMs));
        graph.xZoomIn(); // room left of 0
        graph.xZoomIn();
        // xZoomIn extends the range only to the right. This step widens it about the middle, which
        // brings -5 s into view.
        graph.zoomIn();
        // The range is a few minutes over a window 1000 wide, so one pixel is a fraction of a
        // second, and rounding cannot carry 89 s or 91 s across the 90 s boundary.
        QTest::mouseClick(graph.hostView(), Qt::LeftButton, {}, QPointF(pixelOf(graph, x), 200).toPoint());
        if (index < 0) {
            QVERIFY(!graph.marker());
            return;
        }
        // A failed QVERIFY returns from the test, so the marker is not dereferenced when it is
        // empty.
        QVERIFY(graph.marker());
        QCOMPARE(graph.marker()->index, index);
        QCOMPARE(graph.marker()->x, markerX);
    }

    void pressWithSeveralLoggersChangesNothing()
    {
        auto a = recording(u"A"_s, {1, 2, 3});
        auto b = recording(u"B"_s, {1, 2, 3});
        QVDeviceInfoDataBoardViewController graph;
        graph.resize(1000, 600);
        graph.setDevice(a);
        graph.setDeviceList({a, b});
        graph.show();
        QVERIFY(QTest::qWaitForWindowExposed(&graph, TestSupport::kPatienceMs));
        // 60 s is exactly a record of both loggers, so a missing marker comes from there being two
        // loggers, not from a press beside the data.
        QTest::mouseClick(graph.hostView(), Qt::LeftButton, {}, QPointF(pixelOf(graph, 60), 200).toPoint());
        QVERIFY(!graph.marker());
    }

    void historyModeAndSettingChanges()
    {
        auto d = recording(u"H"_s, {5, 6}, {40, 41});
        QVDeviceInfoDataBoardViewController graph;
        graph.setFromHistoryPage(true);
        graph.setDevice(d);
        QVERIFY(graph.editButton()->isHidden());
        // Leaves one of the two records. Together with the switch to temperature only, this gives
        // the notification one state to reset and one to keep.
        graph.filterData(at(1), std::nullopt);
        graph.plotTypeChange(graph.tempRadio());
        QVERIFY(!identifiers(graph.plotArr()).contains(u"H:humi"_s));
        // A changed setting redraws with the radio rules applied again and the filter kept.
        NotificationCenter::sharedInstance().post(NotificationName::SystemSettingChange);
        QVERIFY(graph.tempAndHumiRadio()->isChecked());
        QVERIFY(identifiers(graph.plotArr()).contains(u"H:humi"_s));
        QCOMPARE(shownCount(graph, *d), 1);
    }

    void axisType()
    {
        auto d = recording(u"A"_s, {1, 2, 3});
        QVDeviceInfoDataBoardViewController graph;
        graph.setDevice(d);
        // The radio is passed as the source of the change, without a click, so the handler itself
        // must clear the other radio.
        graph.axisTypeChange(graph.snRadio());
        QCOMPARE(graph.xType(), GraphAxisType::RecordNumber);
        QVERIFY(!graph.timeRadio()->isChecked());
        // Record numbers count from 0, while the time axis below uses seconds since the first
        // record, 60 apart.
        QCOMPARE(graph.plotArr().first().x, (std::vector<double>{0, 1, 2}));
        graph.axisTypeChange(graph.timeRadio());
        QCOMPARE(graph.xType(), GraphAxisType::Time);
        QCOMPARE(graph.plotArr().first().x, (std::vector<double>{0, 60, 120}));
    }

    void narrowLayoutShowsEveryText_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("width");
        // The graph tab's width in a 1024 x 768 window and at scale 2 on 1920 x 1080.
        for (const QString &locale : {u"zh"_s, u"en-US"_s, u"es-ES"_s, u"pt-BR"_s}) {
            QTest::addRow("%s, 1024x768", qPrintable(locale)) << locale << 406;
            QTest::addRow("%s, scale 2", qPrintable(locale)) << locale << 342;
        }
    }

    // In a narrow graph tab, in every language: the radios, tools and buttons keep the width
    // their titles need and stay inside the tab, and every chip is shown whole inside the
    // chip rows, the humidity, limit and mark chips included.
    void narrowLayoutShowsEveryText()
    {
        QFETCH(QString, locale);
        QFETCH(int, width);
        // Declared before the graph, so it is destroyed after it and the chosen language outlasts
        // the widgets built under it.
        std::optional<ScopedInterfaceLanguage> language;
        useInterfaceLanguage(language, locale);
        QVDeviceInfoDataBoardViewController graph;
        graph.resize(width, 640);
        DevicePtr d = readingWithEveryChip();
        graph.setDevice(d);
        graph.setDeviceList({d});
        graph.show();
        QVERIFY(QTest::qWaitForWindowExposed(&graph, TestSupport::kPatienceMs));
        QApplication::processEvents();

        // These controls are held to their own size hint. The custom buttons further down are
        // measured by their title font instead, with 10 pixels to spare.
        const QList<QAbstractButton *> controls{graph.timeRadio(), graph.snRadio(), graph.tempRadio(),
                                                graph.humiRadio(), graph.tempAndHumiRadio(), graph.saveImageButton(),
                                                graph.editButton()};
        for (QAbstractButton *control : controls) {
            QVERIFY2(control->width() >= control->sizeHint().width(), qPrintable(control->text()));
            QVERIFY2(within(control, &graph), qPrintable(control->text()));
        }
        for (QVCustomButton *button : {graph.filterButton(), graph.exportButton(), graph.signButton()}) {
            const double title = QFontMetricsF(button->titleFont()).horizontalAdvance(button->text());
            QVERIFY2(title <= button->width() - 10, qPrintable(button->text()));
            QVERIFY2(within(button, &graph), qPrintable(button->text()));
        }

        // Worked out from the raw marks, separately from the widgets, so a chip dropped for lack
        // of room shows up as a difference in count.
        const QList<GraphChip> expected = GraphRenderer::uniqueChips(graph.markMArray());
        const QList<QVMarkView *> chips = graph.chipViews();
        QCOMPARE(chips.size(), expected.size());
        QVERIFY(expected.size() >= 8); // temperature, fault, two alarms, limits, humidity, its limits, marks
        for (const QVMarkView *chip : chips) {
            const QString name = chip->nameLabel()->text();
            QVERIFY2(within(chip, graph.markView()), qPrintable(name));
            // A label clips text wider than itself, so being inside the strip does not yet prove
            // that the name can be read.
            QVERIFY2(QFontMetricsF(chip->nameLabel()->font()).horizontalAdvance(name) <= chip->nameLabel()->width(),
                     qPrintable(name));
        }
        // The graph keeps room below the chips, and the picture grows by their rows.
        QVERIFY(graph.hostView()->height() >= 160);
        const QSize picture = graph.pictureSize();
        const double strip = GraphRenderer::chipStripHeight(picture.width(), graph.markMArray());
        QVERIFY(strip >= GraphRenderer::kChipStripHeight);
        // What is left after the chip rows, rounded up, and a further 40 pixels must still be 200
        // high. With rows of 64, the picture has to be at least 304 high.
        QVERIFY(picture.height() - 40 - int(std::ceil(strip)) >= 200);
    }

    void plotKeepsItsHeight_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("recordings");
        // The graph tab in a 1024 x 768 window and at scale 2 on 1920 x 1080.
        for (const QString &locale : {u"zh"_s, u"en-US"_s, u"es-ES"_s, u"pt-BR"_s}) {
            QTest::addRow("%s, 1024x768", qPrintable(locale)) << locale << QSize(406, 508) << 1;
            QTest::addRow("%s, scale 2", qPrintable(locale)) << locale << QSize(342, 350) << 1;
        }
        // The legend of several recordings is drawn under the plot.
        QTest::newRow("en-US, scale 2, twelve recordings") << u"en-US"_s << QSize(342, 350) << 12;
    }

    // However much the rows above take, the plot keeps a usable height between its axes and
    // the tab scrolls to it instead; the page's buttons stay in sight under the scrolling part.
    void plotKeepsItsHeight()
    {
        QFETCH(QString, locale);
        QFETCH(QSize, size);
        QFETCH(int, recordings);
        std::optional<ScopedInterfaceLanguage> language;
        useInterfaceLanguage(language, locale);
        // The graph sits in a frame instead of being the window itself, because Qt can enlarge a
        // window to its layout's minimum size, and the small tab would not be tested.
        LayoutFit::FixedFrame tab(size);
        QVDeviceInfoDataBoardViewController &graph = *tab.hold(new QVDeviceInfoDataBoardViewController);
        QList<DevicePtr> list{readingWithEveryChip()};
        // Starts at 1 because the list already holds the logger with every chip. A count of 1 adds
        // nothing, and 12 adds R1 to R11.
        for (int i = 1; i < recordings; ++i)
            list << DevicePageFixture::wave(u"R%1"_s.arg(i), 200, i * 0.5);
        graph.setDevice(list.first());
        graph.setDeviceList(list);
        tab.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tab, TestSupport::kPatienceMs));
        QApplication::processEvents();

        constexpr double kUsablePlotHeight = 200;
        const GraphHostView *host = graph.hostView();
        // Measures the area between the axes, not the host view, which could be tall enough while
        // axes and legend leave little for the curves.
        const QRectF plot = GraphRenderer::plotArea(QRectF(host->rect()), host->scene());
        QVERIFY2(plot.height() >= kUsablePlotHeight, qPrintable(u"plot %1 high"_s.arg(plot.height())));
        auto *scroll = graph.findChild<QScrollArea *>();
        QVERIFY(scroll);
        for (QVCustomButton *button : {graph.filterButton(), graph.exportButton(), graph.signButton()}) {
            QVERIFY2(button->isVisible() && within(button, &graph), qPrintable(button->text()));
            // Being inside the graph is not enough: a button within the scroll area could still be
            // scrolled out of sight.
            QVERIFY2(!scroll->isAncestorOf(button), qPrintable(button->text()));
        }
    }

    void pictureFileIsWhatItsNameSays()
    {
        auto d = recording(u"A"_s, {1, 5, 9, 3});
        QVDeviceInfoDataBoardViewController graph;
        graph.resize(1000, 600);
        graph.setDevice(d);
        graph.show();
        QVERIFY(QTest::qWaitForWindowExposed(&graph, TestSupport::kPatienceMs));
        // Sets a marker and then zooms, so that the checks after saving can tell a cleared marker
        // and a fitted range from an untouched graph.
        QTest::mouseClick(graph.hostView(), Qt::LeftButton, {}, QPointF(pixelOf(graph, 60), 200).toPoint());
        QVERIFY(graph.marker());
        graph.zoomOut();
        QTemporaryDir dir;
        const QString path = dir.filePath(u"graph.jpg"_s);
        QString error;
        QVERIFY2(graph.saveToFile(path, &error), qPrintable(error));
        QCOMPARE(headOf(path).left(3), kJpegMagic);
        const QSize host = graph.hostView()->size();
        // The picture is the host view plus one chip row of 32 and another 40 pixels, so a view
        // 450 high gives a picture 522 high.
        QCOMPARE(QImageReader(path).size(), QSize(host.width(), host.height() + 32 + 40));
        // The marker is not in the picture and stays hidden; the graph stays fitted.
        QVERIFY(!graph.marker());
        GraphPlotSpace fitted;
        fitted.fit(graph.plotArr());
        QCOMPARE(graph.scene().space.x.length, fitted.x.length);

        // The folder does not exist, so saving must fail and the error must name the path.
        QVERIFY(!graph.saveToFile(dir.filePath(u"missing/graph.jpg"_s), &error));
        QVERIFY(error.contains(u"missing/graph.jpg"_s));
    }

    // A long recording is built on a worker, so the window goes on answering meanwhile; the
    // graph then shows the logger handed in last, never one handed in before it.
    void longRecordingIsShownOnceBuilt()
    {
        QVDeviceInfoDataBoardViewController graph;
        graph.resize(1000, 600);
        graph.show();
        QVERIFY(QTest::qWaitForWindowExposed(&graph, TestSupport::kPatienceMs));
        const DevicePtr first = DevicePageFixture::wave(u"A"_s, 6000);
        const DevicePtr second = DevicePageFixture::wave(u"B"_s, 5000, 2.0);
        // Only the second logger has missing temperatures, so the fault query at the end cannot be
        // answered from the first one's data.
        for (int i = 100; i < 110; ++i)
            second->RecordList[i].Temperature.reset();
        graph.setLiveDevice(first);
        QVERIFY(graph.isBuilding());
        // Handed in while the first build is still running, whose result must therefore not end up
        // on screen.
        graph.setLiveDevice(second);
        // The macro keeps processing events while it waits, which lets the finished build reach
        // the graph. A blocking wait would hold up the event loop.
        QTRY_VERIFY_WITH_TIMEOUT(!graph.isBuilding(), TestSupport::kPatienceMs);
        QCOMPARE(identifiers(graph.plotArr()).first(), u"B:temp"_s);
        QCOMPARE(shownCount(graph, *graph.model().deviceList().first()), qsizetype(5000));
        QCOMPARE(chipNames(graph).first(), u"温度"_s);
        // The fault query answers for the logger handed in, built on the worker or not.
        QVERIFY(graph.hasFaultData(*second, true));
        QVERIFY(!graph.hasFaultData(*second, false));
    }

    // The picture is of the logger asked for last, also while its graph is still being built.
    void pictureOfAGraphStillBeingBuilt()
    {
        QVDeviceInfoDataBoardViewController graph;
        graph.resize(1000, 600);
        graph.show();
        QVERIFY(QTest::qWaitForWindowExposed(&graph, TestSupport::kPatienceMs));
        QTemporaryDir dir;
        QString error;
        graph.setLiveDevice(DevicePageFixture::wave(u"A"_s, 6000));
        QVERIFY2(graph.saveToFile(dir.filePath(u"a.png"_s), &error), qPrintable(error));
        graph.setLiveDevice(DevicePageFixture::wave(u"B"_s, 6000, 6.0));
        // Makes sure the next save really happens during the build. Afterwards nothing is building
        // any more, so saving has waited for the graph of B.
        QVERIFY(graph.isBuilding());
        QVERIFY2(graph.saveToFile(dir.filePath(u"b-building.png"_s), &error), qPrintable(error));
        QVERIFY(!graph.isBuilding());
        QVERIFY2(graph.saveToFile(dir.filePath(u"b-built.png"_s), &error), qPrintable(error));
        const QImage building(dir.filePath(u"b-building.png"_s));
        // PNG is lossless, so equal images mean equal drawn pixels. The comparison with a.png
        // rules out that both show the earlier logger.
        QCOMPARE(building, QImage(dir.filePath(u"b-built.png"_s)));
        QVERIFY(building != QImage(dir.filePath(u"a.png"_s)));
    }

    void eachExportGetsItsOwnPicture()
    {
        auto d = recording(u"A"_s, {1, 5, 9, 3});
        QVDeviceInfoDataBoardViewController graph;
        graph.setDevice(d);
        // Never shown: the picture still has the size of a graph tab.
        std::unique_ptr<QTemporaryFile> first = graph.savePNG();
        std::unique_ptr<QTemporaryFile> second = graph.savePNG();
        QVERIFY(first && second);
        // Copied because the file object is destroyed further down, while the path is still needed
        // to check that the file went with it.
        const QString path = first->fileName();
        QVERIFY(path != second->fileName());
        QVERIFY(path.endsWith(u".jpg"_s));
        QCOMPARE(headOf(path).left(3), kJpegMagic);
        // The mask picks out group read, other read and other write, and none of them may be set
        // on the file.
        QCOMPARE(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
                 QFileDevice::Permissions());
        QCOMPARE(QImageReader(path).size(), graph.pictureSize());
        first.reset();
        QVERIFY(!QFile::exists(path));
    }

    void saveButtonAsksForTheFile()
    {
        auto d = recording(u"A"_s, {1, 5, 9, 3});
        QVDeviceInfoDataBoardViewController graph;
        graph.setDevice(d);
        QTemporaryDir dir;
        std::optional<QString> answer;
        // The chooser belongs to the class, not to this graph, and captures answer by reference.
        // Later changes to answer therefore take effect, and the chooser must be removed before
        // this function's locals go away.
        QVDeviceInfoDataBoardViewController::setSavePathChooser([&](QWidget *) { return answer; });
        graph.savePNG(graph.saveImageButton());
        // An empty answer stands for a cancelled dialog, and nothing may be written.
        QVERIFY(QDir(dir.path()).isEmpty());
        // Given without a suffix, to show that .jpg is added to the chosen name.
        answer = dir.filePath(u"chosen"_s);
        QTest::mouseClick(graph.saveImageButton(), Qt::LeftButton);
        QCOMPARE(headOf(dir.filePath(u"chosen.jpg"_s)).left(3), kJpegMagic);
        QVDeviceInfoDataBoardViewController::setSavePathChooser({});
    }

    void thresholdEditPostsTheEditedCopy()
    {
        auto d = recording(u"A"_s, {5, 9});
        QVDeviceInfoDataBoardViewController graph;
        graph.setDevice(d);
        QList<DevicePtr> posted;
        // Declared after posted, so it is destroyed before the list that the handler appends to.
        QObject receiver;
        NotificationCenter::sharedInstance().observe(NotificationName::ReloadDeviceInfo, &receiver,
                                                     [&](const Notification &n) {
                                                         posted << n.userInfo.value(u"device"_s).value<DevicePtr>();
                                                     });
        // Must be in place before the click, which opens the editor as a modal window. The handler
        // plays the user: it types a new first upper limit and confirms, and it closes any other
        // window so that the test can go on.
        ScopedModalRunner runner([](QVBaseWindowController &window) {
            auto *editor = qobject_cast<QVAlertEditWndController *>(&window);
            if (!editor) {
                window.windowModelClose();
                return 0;
            }
            editor->open();
            editor->valueField(QVAlertEditWndController::H1)->setText(u"9.5"_s);
            editor->defineButtonClick();
            return 0;
        });
        QTest::mouseClick(graph.editButton(), Qt::LeftButton);
        QCOMPARE(posted.size(), 1);
        // The posted device must be a different object with the same identifier. A value of the
        // wrong type would come out of the variant as null and fail here too.
        QVERIFY(posted.first() && posted.first() != d);
        QCOMPARE(posted.first()->identifier, d->identifier);
        QCOMPARE(posted.first()->config->TempAlarmHigh1, std::optional(9.5));
        // The logger in the graph keeps its limit of 8.0, and the edit to 9.5 exists only in the
        // posted copy.
        QCOMPARE(d->config->TempAlarmHigh1, std::optional(8.0));
    }
};

CORVANE_TEST_MAIN(TestDataBoardView)
#include "tst_databoardview.moc"
