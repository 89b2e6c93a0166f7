#include "graph/GraphPolylines.h"
#include "graph/GraphPicture.h"
#include "GraphFixture.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <map>

using GraphFixture::N;
using GraphFixture::recording;

namespace {

constexpr int kSpike = 2777;
constexpr int kDip = 4100;
const QSize kSize(900, 500);

// Six thousand noisy samples, several to a pixel column when fitted, with missing runs of
// one, three and twenty samples, a lone sample between gaps, a one-sample spike above the
// high limit and a one-sample dip below the low one.
std::shared_ptr<Device> noisyRecording()
{
    QRandomGenerator rng(5);
    QList<double> temps, humis;
    for (int i = 0; i < 6000; ++i) {
        temps << 5.0 + 2.0 * std::sin(i / 300.0) + double(rng.bounded(20)) / 10.0;
        humis << 50.0 + 10.0 * std::cos(i / 400.0) + double(rng.bounded(30)) / 10.0;
    }
    for (int i = 1000; i < 1020; ++i)
        temps[i] = N;
    temps[3000] = N;
    for (int i = 5000; i < 5003; ++i)
        temps[i] = humis[i] = N;
    temps[5004] = humis[5004] = N;
    temps[kSpike] = 30.0;
    temps[kDip] = -20.0;
    return recording("A", temps, humis);
}

struct View
{
    double zoom = 1.0;   // x magnification against the fitted view
    double centre = 0.5; // the x shown in the middle, as a share of the fitted range
};

// The scene of the recording with the x range zoomed and panned as `view` says; the
// summaries dropped when `summaries` is false.
GraphScene sceneFor(const GraphModel &model, View view, bool summaries = true)
{
    GraphScene scene = GraphScene::fromModel(model);
    GraphRange &x = scene.space.x;
    const double centre = x.location + view.centre * x.length;
    x.length /= view.zoom;
    x.location = centre - x.length / 2.0;
    if (!summaries) {
        for (GraphSeries &s : scene.plots)
            s.envelope.reset();
    }
    return scene;
}

GraphMapping mappingOf(const GraphScene &scene)
{
    return {GraphRenderer::plotArea(QRectF(QPointF(0, 0), QSizeF(kSize)), scene), scene.space.x, scene.space.y};
}

void addViews()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("centre");
    QTest::newRow("fitted") << 1.0 << 0.5;
    QTest::newRow("zoomed out") << 0.4 << 0.5;
    QTest::newRow("zoom 3") << 3.0 << 0.5;
    QTest::newRow("zoom 16 at the spike") << 16.0 << kSpike / 6000.0;
    QTest::newRow("zoom 60 at the dip") << 60.0 << kDip / 6000.0;
    QTest::newRow("samples far apart") << 400.0 << 0.31;
    QTest::newRow("gaps a few pixels wide") << 40.0 << 0.835;
    QTest::newRow("half out on the left") << 2.0 << 0.0;
    QTest::newRow("half out on the right") << 2.0 << 1.0;
    QTest::newRow("past the end") << 4.0 << 1.5;
}

} // namespace

class TestGraphPolylines : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    // The summary only saves work: the picture read from it is the one read point by point,
    // at every zoom and wherever the view stands.
    void summaryDrawsWhatEveryPointDraws_data() { addViews(); }
    void summaryDrawsWhatEveryPointDraws()
    {
        QFETCH(double, zoom);
        QFETCH(double, centre);
        auto d = noisyRecording();
        GraphModel model;
        model.setDevice(d);
        model.setDeviceList({d});
        model.filterData(std::nullopt, std::nullopt);
        const GraphScene summarised = sceneFor(model, {zoom, centre});
        QVERIFY(std::any_of(summarised.plots.cbegin(), summarised.plots.cend(),
                            [](const GraphSeries &s) { return s.identifier.endsWith("fault") && s.envelope; }));
        const QImage fast = GraphPicture::render(summarised, kSize);
        const QImage plain = GraphPicture::render(sceneFor(model, {zoom, centre}, false), kSize);
        QCOMPARE(fast, plain);
    }

    // Each pixel column in view reaches exactly from the lowest to the highest sample in it,
    // so a spike or dip of one sample stays visible at any zoom.
    void columnsSpanTheirSamples_data() { addViews(); }
    void columnsSpanTheirSamples()
    {
        QFETCH(double, zoom);
        QFETCH(double, centre);
        auto d = noisyRecording();
        GraphModel model;
        model.setDevice(d);
        model.setDeviceList({d});
        model.filterData(std::nullopt, std::nullopt);
        const GraphScene scene = sceneFor(model, {zoom, centre});
        const GraphMapping m = mappingOf(scene);
        const double first = std::floor(m.area.left());
        const double last = std::floor(m.area.right());
        int checked = 0;
        for (const GraphSeries &s : scene.plots) {
            if (s.kind != GraphSeries::Kind::Scatter || s.identifier.contains("fault") || !s.envelope)
                continue;
            std::map<double, std::pair<double, double>> expected, drawn;
            const auto widen = [](std::map<double, std::pair<double, double>> &columns, double x, double y) {
                const auto [it, added] = columns.try_emplace(std::floor(x), y, y);
                if (!added)
                    it->second = {std::min(it->second.first, y), std::max(it->second.second, y)};
            };
            for (std::size_t i = 0; i < s.x.size(); ++i) {
                const double x = m.px(s.x[i]);
                if (!std::isnan(s.x[i]) && !std::isnan(s.y[i]) && std::floor(x) >= first && std::floor(x) <= last)
                    widen(expected, x, m.py(s.y[i]));
            }
            for (const QPolygonF &run : GraphPolylines::runs(s, m)) {
                for (const QPointF &p : run) {
                    if (std::floor(p.x()) >= first && std::floor(p.x()) <= last)
                        widen(drawn, p.x(), p.y());
                }
            }
            QCOMPARE(drawn, expected);
            checked += int(expected.size());
        }
        const bool dataInView = centre - 0.5 / zoom < 1.0;
        QCOMPARE(checked > 0, dataInView);

        // The spike and the dip, where they are in view, are drawn in the picture too.
        const QImage picture = GraphPicture::render(scene, kSize);
        for (const int i : {kSpike, kDip}) {
            const double x = m.px(scene.plots.first().x[size_t(i)]);
            if (x < m.area.left() || x > m.area.right())
                continue;
            const QPoint tip(int(std::floor(x)), int(std::floor(m.py(scene.plots.first().y[size_t(i)]))));
            bool inked = false;
            for (int dx = -1; dx <= 1; ++dx) {
                for (int dy = -1; dy <= 1; ++dy)
                    inked = inked || qGray(picture.pixel(tip + QPoint(dx, dy))) < 128;
            }
            QVERIFY2(inked, qPrintable(QStringLiteral("sample %1 at %2,%3").arg(i).arg(tip.x()).arg(tip.y())));
        }
    }

    // A missing sample breaks the line where the gap spans a pixel, whether the line before
    // it has one column or several; within one column it cannot be seen and does not.
    void gapsBreakWhereTheySpanAPixel_data()
    {
        QTest::addColumn<std::vector<double>>("x");
        QTest::addColumn<int>("runs");
        QTest::newRow("after one column") << std::vector<double>{0, 0.01, N, 5, 6} << 2;
        QTest::newRow("after two columns") << std::vector<double>{0, 1, N, 5, 6} << 2;
        QTest::newRow("inside a column") << std::vector<double>{0, 0.01, N, 0.05, 6} << 1;
        QTest::newRow("no gap") << std::vector<double>{0, 1, 2, 5, 6} << 1;
    }
    void gapsBreakWhereTheySpanAPixel()
    {
        QFETCH(std::vector<double>, x);
        QFETCH(int, runs);
        GraphSeries s;
        s.x = x;
        s.y = {1, 2, N, 3, 4};
        if (std::isnan(x[2]))
            s.y[2] = N;
        else
            s.y[2] = 2.5;
        const GraphMapping m{QRectF(0, 0, 100, 100), {0, 10}, {0, 10}};
        QCOMPARE(GraphPolylines::runs(s, m).size(), runs);
        s.envelope = GraphEnvelope::build(s.x, s.y);
        QVERIFY(s.envelope);
        QCOMPARE(GraphPolylines::runs(s, m).size(), runs);
    }
};

CORVANE_TEST_MAIN(TestGraphPolylines)
#include "tst_graphpolylines.moc"
