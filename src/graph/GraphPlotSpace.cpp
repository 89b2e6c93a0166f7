/*
 * Computes the visible x and y ranges, by zooming or by fitting to the finite values of the
 * series. A fit gathers one extent per axis, turns each into a range and widens both through
 * scaleBy().
 */
#include "graph/GraphPlotSpace.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

void scaleRange(GraphRange &range, double factor)
{
    // The negated test also turns away NaN.
    if (!(factor > 0.0))
        return;
    const double centre = range.location + range.length / 2.0;
    range.length /= factor;
    range.location = centre - range.length / 2.0;
}

struct Extent
{
    // Inverted infinities let the first finite value set both bounds; with none, lo stays above hi
    // and valid() is false.
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    void add(double v)
    {
        if (std::isfinite(v)) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    bool valid() const { return lo <= hi; }
    GraphRange range(double minimumLength) const
    {
        double length = hi - lo;
        double location = lo;
        // The shortfall is split evenly: a flat line at 20 with minimum 1 gives 19.5 to 20.5.
        if (length < minimumLength) {
            location -= (minimumLength - length) / 2.0;
            length = minimumLength;
        }
        return {location, length};
    }
};

} // namespace

void GraphPlotSpace::scaleBy(double factor)
{
    scaleRange(x, factor);
    scaleRange(y, factor);
}

void GraphPlotSpace::fit(const QList<GraphSeries> &plots)
{
    Extent ex, ey;
    for (const GraphSeries &s : plots) {
        for (double v : s.x)
            ex.add(v);
        if (s.kind == GraphSeries::Kind::Bars) {
            for (double v : s.high)
                ey.add(v);
            for (double v : s.low)
                ey.add(v);
        } else {
            for (size_t i = 0; i < s.y.size(); ++i) {
                // A y whose x is not finite does not count; x needs at least as many entries as y.
                if (std::isfinite(s.x[i]))
                    ey.add(s.y[i]);
            }
        }
    }
    // Without a finite value the axis keeps its earlier range, which is still scaled below.
    if (ex.valid())
        x = ex.range(1.0);
    if (ey.valid())
        y = ey.range(1.0);
    // Dividing by 0.98 turns a length of 100 into about 102.04, roughly 1.02 more on each side.
    scaleBy(0.98);
}
