#include "graph/GraphCanvas.h"
#include "graph/GraphSceneBuilder.h"
#include "GraphFixture.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;
using GraphFixture::N;
using GraphFixture::recording;

namespace {

// Half a day every minute with a run of faults, an excursion over the upper limit and a mark.
std::shared_ptr<Device> builderRecording(const QString &id, double offset = 0.0)
{
    QList<double> temps, humis;
    for (int i = 0; i < 720; ++i) {
        temps << 5.0 + offset + 2.0 * std::sin(i / 60.0) + (i > 400 && i < 430 ? 4.0 : 0.0);
        humis << 45.0 + 10.0 * std::cos(i / 90.0);
    }
    for (int i = 200; i < 215; ++i)
        temps[i] = N;
    auto d = recording(id, temps, humis);
    d->TagRecordList.append(d->RecordList.at(500));
    return d;
}

// A model set up as the view hands it to the builder: loggers, channels, axis and filter,
// nothing computed yet.
std::shared_ptr<GraphModel> builtModelOf(const QList<std::shared_ptr<Device>> &devices, GraphChannels channels,
                                    GraphAxisType axis = GraphAxisType::Time,
                                    std::optional<QDateTime> start = std::nullopt)
{
    auto model = std::make_shared<GraphModel>();
    model->setDevice(devices.first());
    model->setDeviceList(devices);
    model->setTempUnits(u"℃"_s);
    model->setChannels(channels);
    model->setAxisType(axis);
    model->setFilter(start, std::nullopt);
    return model;
}

bool sameNumbers(const std::vector<double> &a, const std::vector<double> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (!(a[i] == b[i] || (std::isnan(a[i]) && std::isnan(b[i]))))
            return false;
    }
    return true;
}

// What a build hands over, kept by the test.
struct Handed
{
    int count = 0;
    std::optional<GraphScene> scene;
    QImage curves;
};

} // namespace

// Scenes built on the worker are those built in place, and only the newest one is shown.
class TestGraphSceneBuilder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void workerBuildsWhatIsBuiltInPlace_data()
    {
        QTest::addColumn<int>("loggers");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("axis");
        QTest::addColumn<bool>("filtered");
        QTest::newRow("one logger, both channels") << 1 << int(GraphChannels::Both) << int(GraphAxisType::Time) << false;
        QTest::newRow("record numbers, filtered") << 1 << int(GraphChannels::Temperature)
                                                  << int(GraphAxisType::RecordNumber) << true;
        QTest::newRow("three loggers") << 3 << int(GraphChannels::Temperature) << int(GraphAxisType::Time) << false;
    }
    void workerBuildsWhatIsBuiltInPlace()
    {
        QFETCH(int, loggers);
        QFETCH(int, channels);
        QFETCH(int, axis);
        QFETCH(bool, filtered);
        QList<std::shared_ptr<Device>> devices;
        for (int i = 0; i < loggers; ++i)
            devices << builderRecording(QString::number(i), i * 1.5);
        const std::optional<QDateTime> start =
            filtered ? std::optional<QDateTime>(GraphFixture::start().addSecs(100 * 60)) : std::nullopt;
        const auto request = [&] {
            return builtModelOf(devices, GraphChannels(channels), GraphAxisType(axis), start);
        };

        const std::shared_ptr<GraphModel> inPlace = request();
        inPlace->rebuild();
        GraphScene expected = GraphScene::fromModel(std::shared_ptr<const GraphModel>(inPlace));

        Handed handed;
        GraphSceneBuilder builder([&](GraphScene scene, QImage curves) {
            ++handed.count;
            handed.scene = std::move(scene);
            handed.curves = std::move(curves);
        });
        builder.setBackgroundRecords(0);
        const QSizeF size(900, 480);
        builder.build(request(), GraphSceneBuilder::View{size, 1.0});
        QVERIFY(builder.isBuilding());
        QTRY_VERIFY_WITH_TIMEOUT(!builder.isBuilding(), TestSupport::kPatienceMs);
        QCOMPARE(handed.count, 1);
        const GraphScene &built = *handed.scene;

        QCOMPARE(built.plots.size(), expected.plots.size());
        for (qsizetype i = 0; i < expected.plots.size(); ++i) {
            const GraphSeries &a = built.plots.at(i);
            const GraphSeries &b = expected.plots.at(i);
            QCOMPARE(a.identifier, b.identifier);
            QCOMPARE(a.title, b.title);
            QVERIFY2(sameNumbers(a.x, b.x) && sameNumbers(a.y, b.y), qPrintable(a.identifier));
            QCOMPARE(bool(a.envelope), bool(b.envelope));
        }
        QCOMPARE(built.chips, expected.chips);
        QCOMPARE(built.axes.xMajorInterval, expected.axes.xMajorInterval);
        QCOMPARE(built.axes.timePattern, expected.axes.timePattern);
        QCOMPARE(built.space.x.location, expected.space.x.location);
        QCOMPARE(built.space.x.length, expected.space.x.length);
        QCOMPARE(built.space.y.location, expected.space.y.location);
        QCOMPARE(built.space.y.length, expected.space.y.length);
        QCOMPARE(built.model->minDate(), expected.model->minDate());

        // The curves drawn on the worker are those the view would draw, the chips left out.
        expected.chips.clear();
        QCOMPARE(handed.curves, GraphCanvas::drawCurves(expected, size, 1.0));
    }

    void newerBuildReplacesAnEarlierOne()
    {
        const auto device = builderRecording(u"A"_s);
        QList<GraphChannels> handed;
        GraphSceneBuilder builder([&](GraphScene scene, QImage) { handed << scene.model->channels(); });
        builder.setBackgroundRecords(0);
        builder.build(builtModelOf({device}, GraphChannels::Temperature));
        builder.build(builtModelOf({device}, GraphChannels::Humidity));
        builder.build(builtModelOf({device}, GraphChannels::Both));
        QTRY_VERIFY_WITH_TIMEOUT(!builder.isBuilding(), TestSupport::kPatienceMs);
        // Whatever the worker finished of the earlier ones, they were stale when it did.
        QCOMPARE(handed, QList<GraphChannels>{GraphChannels::Both});

        // A build in place makes a build still on the worker stale as well.
        builder.build(builtModelOf({device}, GraphChannels::Temperature));
        builder.setBackgroundRecords(GraphSceneBuilder::kBackgroundRecords);
        builder.build(builtModelOf({device}, GraphChannels::Humidity));
        QCOMPARE(handed.last(), GraphChannels::Humidity);
        QVERIFY(!builder.isBuilding());
        // The worker takes builds in turn: once a later one is finished, the stale one has
        // ended too, and whatever it posted is delivered by the next turns of the loop.
        builder.setBackgroundRecords(0);
        builder.build(builtModelOf({device}, GraphChannels::Both));
        builder.finish();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(handed, (QList<GraphChannels>{GraphChannels::Both, GraphChannels::Humidity, GraphChannels::Both}));
    }

    // The picture and the fault queries must see what was asked for last.
    void finishHandsOverBeforeReturning()
    {
        const auto device = builderRecording(u"A"_s);
        int handed = 0;
        GraphSceneBuilder builder([&](GraphScene, QImage) { ++handed; });
        builder.setBackgroundRecords(0);
        builder.build(builtModelOf({device}, GraphChannels::Both));
        builder.finish();
        QCOMPARE(handed, 1);
        QVERIFY(!builder.isBuilding());
        builder.finish();
        QTest::qWait(0);
        QCOMPARE(handed, 1);
    }

    // The worker reads the records as they were when the build was asked for, whatever the
    // window does with the logger meanwhile (a read hands it its records on the main thread).
    void buildShowsTheRecordsAskedFor()
    {
        const auto device = builderRecording(u"A"_s);
        std::optional<GraphScene> handed;
        GraphSceneBuilder builder([&](GraphScene scene, QImage) { handed = std::move(scene); });
        builder.setBackgroundRecords(0);
        builder.build(builtModelOf({device}, GraphChannels::Temperature));
        device->RecordList = builderRecording(u"B"_s)->RecordList.mid(0, 10);
        device->config->TempAlarmHigh1 = 20.0;
        QTRY_VERIFY_WITH_TIMEOUT(handed.has_value(), TestSupport::kPatienceMs);
        const GraphModel &model = *handed->model;
        QCOMPARE(model.shownIndexes(*model.deviceList().first()).size(), size_t(720));
        QCOMPARE(handed->plots.first().count(), qsizetype(720));
        QCOMPARE(model.deviceList().first()->config->TempAlarmHigh1, std::optional<double>(8.0));
    }

    // A scene's first paint without an image of the view's size draws on the view itself
    // (a fresh image costs a page fault per page); the same scene painted again, and a
    // scene drawn into an image, show the same picture.
    void firstPaintDrawsOnTheView()
    {
        const auto model = builtModelOf({recording(u"A"_s, {1.0, 4.0, 2.0, 3.0}, {40.0, 45.0, 50.0, 42.0})},
                                        GraphChannels::Both);
        model->rebuild();
        const GraphScene scene = GraphScene::fromModel(std::shared_ptr<const GraphModel>(model));
        const QSize size(640, 400);
        const auto paintOnce = [&](GraphCanvas &canvas) {
            QImage view(size, QImage::Format_ARGB32_Premultiplied);
            view.fill(Qt::black);
            QPainter painter(&view);
            canvas.paint(painter, QRectF(QPointF(0, 0), QSizeF(size)));
            return view;
        };
        GraphCanvas canvas;
        canvas.setScene(scene);
        const QImage first = paintOnce(canvas);
        const QImage second = paintOnce(canvas);
        GraphCanvas drawnAhead;
        drawnAhead.setScene(scene, GraphCanvas::drawCurves(scene, QSizeF(size), 1.0));
        const QImage ahead = paintOnce(drawnAhead);
        QCOMPARE(first.pixel(0, 0), qRgb(255, 255, 255));
        QCOMPARE(first, second);
        QCOMPARE(first, ahead);
    }

    void smallGraphIsBuiltAtOnce()
    {
        const auto device = recording(u"A"_s, {1.0, 2.0, 3.0});
        int handed = 0;
        GraphSceneBuilder builder([&](GraphScene scene, QImage curves) {
            ++handed;
            QVERIFY(curves.isNull());
            QCOMPARE(scene.model->deviceList().first(), device); // no snapshot needed
        });
        builder.build(builtModelOf({device}, GraphChannels::Temperature), GraphSceneBuilder::View{QSizeF(400, 300), 1.0});
        QCOMPARE(handed, 1);
        QVERIFY(!builder.isBuilding());
    }
};

CORVANE_TEST_MAIN(TestGraphSceneBuilder)
#include "tst_graphscenebuilder.moc"
