/*
 * Checks GraphEnvelope against plain scans over pseudo-random points that hold gaps and repeated
 * values. The envelope counts only drawable points, those with both x and y present, so the ranges
 * and results here are positions in the list from drawable, not indexes into x and y. The expected
 * answers are found by walking that list, then compared with extremes and forEachStep. Fixed seeds
 * make a failing range come back on the next run.
 */
#include "GraphFixture.h"
#include "graph/GraphEnvelope.h"
#include "support/SuiteMain.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <limits>

using GraphFixture::N;

namespace {

// Values from a small set, so equal lowest and highest values are common, with single
// missing points and missing runs; x ascends with repeats.
struct Points
{
    std::vector<double> x, y;
};

// x grows by 0, 1 or 2 a point, even where it is stored as missing, so the present values never
// descend. In each 500 points the last 19 (481 to 499) have no y, which gives the long gaps.
Points randomPoints(std::size_t n, quint32 seed)
{
    QRandomGenerator rng(seed);
    Points p;
    double x = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        x += double(rng.bounded(3));
        const bool missing = rng.bounded(20) == 0 || (i % 500 > 480);
        p.x.push_back(rng.bounded(50) == 0 ? N : x);
        p.y.push_back(missing ? N : double(rng.bounded(7)));
    }
    return p;
}

std::vector<std::size_t> drawable(const Points &p)
{
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < p.x.size(); ++i) {
        if (!std::isnan(p.x[i]) && !std::isnan(p.y[i]))
            out.push_back(i);
    }
    return out;
}

} // namespace

class TestGraphEnvelope : public QObject
{
    Q_OBJECT

private slots:
    void refusesWhatItCannotIndex_data()
    {
        QTest::addColumn<std::vector<double>>("x");
        QTest::addColumn<std::vector<double>>("y");
        QTest::addColumn<bool>("built");
        QTest::newRow("ascending with repeats") << std::vector<double>{0, 1, 1, 2} << std::vector<double>{5, 6, 7, 8} << true;
        // Order is judged over the drawable points: here x runs 0, 3, 2 once the missing one is
        // skipped, and the build is refused. In the next row the 3 has no y, which leaves 0, 2 and
        // is accepted.
        QTest::newRow("backwards after a gap") << std::vector<double>{0, 3, N, 2} << std::vector<double>{5, 6, 7, 8} << false;
        QTest::newRow("backwards behind a missing y") << std::vector<double>{0, 3, 2} << std::vector<double>{5, N, 8} << true;
        QTest::newRow("lengths differ") << std::vector<double>{0, 1} << std::vector<double>{5} << false;
        QTest::newRow("empty") << std::vector<double>{} << std::vector<double>{} << true;
    }

    void refusesWhatItCannotIndex()
    {
        QFETCH(std::vector<double>, x);
        QFETCH(std::vector<double>, y);
        QFETCH(bool, built);
        QCOMPARE(GraphEnvelope::build(x, y) != nullptr, built);
    }

    // Every range, aligned or not, of several lengths around the bucket sizes, against a
    // plain scan: the first of equal lowest and highest values.
    void extremesOfAnyRange()
    {
        for (const std::size_t n : {std::size_t(1), std::size_t(7), std::size_t(8), std::size_t(9), std::size_t(100),
                                    std::size_t(4099)}) {
            const Points p = randomPoints(n, quint32(n));
            const auto e = GraphEnvelope::build(p.x, p.y);
            QVERIFY(e);
            const std::vector<std::size_t> points = drawable(p);
            QCOMPARE(e->size(), points.size());
            QRandomGenerator rng(7);
            // With n = 1 the only point may be missing; the empty check then keeps the scan from
            // reading an empty list.
            for (int trial = 0; trial < 3000 && !points.empty(); ++trial) {
                const std::size_t from = rng.bounded(quint32(points.size()));
                // The range is half open and holds at least one point: to lies between from + 1
                // and the number of points.
                const std::size_t to = from + 1 + rng.bounded(quint32(points.size() - from));
                std::size_t lowest = from, highest = from;
                for (std::size_t k = from; k < to; ++k) {
                    lowest = p.y[points[k]] < p.y[points[lowest]] ? k : lowest;
                    highest = p.y[points[k]] > p.y[points[highest]] ? k : highest;
                }
                const GraphEnvelope::Extremes got = e->extremes(from, to);
                QVERIFY2(got.lowest == lowest && got.highest == highest,
                         qPrintable(QStringLiteral("n %1 range %2..%3").arg(n).arg(from).arg(to)));
            }
        }
    }

    // Steps join neighbours without a missing point between them; the wide ones are found
    // wherever they lie.
    void wideStepsOfAnyRange()
    {
        const Points p = randomPoints(3000, 3);
        const auto e = GraphEnvelope::build(p.x, p.y);
        QVERIFY(e);
        const std::vector<std::size_t> points = drawable(p);
        QRandomGenerator rng(9);
        for (int trial = 0; trial < 500; ++trial) {
            const std::size_t from = rng.bounded(quint32(points.size()));
            // Unlike the extremes test, to may equal from here, and an empty range must report no
            // step.
            const std::size_t to = from + rng.bounded(quint32(points.size() - from + 1));
            // Neighbours differ by at most 2 in x, so a minimum of 3 expects nothing, while 0
            // expects every joined step.
            const double minStep = double(rng.bounded(4));
            std::vector<std::size_t> expected;
            for (std::size_t k = from; k < to; ++k) {
                // A step belongs to its left point, so the one from to - 1 to to counts although
                // its right end is outside the range. Consecutive original indexes mean no missing
                // point lies between.
                if (k + 1 < points.size() && points[k + 1] == points[k] + 1 && p.x[points[k + 1]] - p.x[points[k]] >= minStep)
                    expected.push_back(k);
            }
            std::vector<std::size_t> got;
            e->forEachStep(from, to, minStep, [&](std::size_t k) { got.push_back(k); });
            QCOMPARE(got, expected);
        }
    }
};

CORVANE_TEST_GUILESS_MAIN(TestGraphEnvelope)
#include "tst_graphenvelope.moc"
