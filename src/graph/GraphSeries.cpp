/*
 * Reads one value of a series, starting from NaN so that gaps and unknown bar fields leave through
 * the same check at the end.
 */
#include "graph/GraphSeries.h"

std::optional<double> numberForPlot(const GraphSeries &series, int field, qsizetype index)
{
    // Checked before the cast, which would turn a negative index into a huge one.
    if (index < 0 || index >= series.count())
        return std::nullopt;
    const size_t i = size_t(index);
    double v = GraphSeries::none();
    if (field == 0) {
        v = series.x[i];
    } else if (series.kind == GraphSeries::Kind::Scatter) {
        v = series.y[i];
    } else {
        switch (field) {
        case 1: v = series.open[i]; break;
        case 2: v = series.high[i]; break;
        case 3: v = series.low[i]; break;
        case 4: v = series.close[i]; break;
        default: break;
        }
    }
    if (GraphSeries::isNone(v))
        return std::nullopt;
    return v;
}
