#pragma once

#include "graph/GraphSeries.h"

#include <QList>

// A visible range on one axis.
struct GraphRange
{
    double location = 0.0;
    double length = 1.0;

    double end() const { return location + length; }
    bool contains(double v) const { return v >= location && v <= end(); }
};

// The visible part of the plot: x and y ranges, with the graph's zoom operations. A scale
// factor above 1 magnifies, below 1 shows more, always about the centre.
class GraphPlotSpace
{
public:
    GraphRange x{-100.0, 300.0};
    GraphRange y{-100.0, 200.0};

    void scaleBy(double factor);
    // The tool-bar's horizontal zoom: 10 % more or less of the x axis, left edge in place.
    void xZoomIn() { x.length += x.length * 0.1; }
    void xZoomOut() { x.length -= x.length * 0.1; }
    // Fits both ranges to every point of the series, then leaves a 2 % margin. Ranges that
    // would be empty (one point, a flat line) get a minimal extent instead of collapsing.
    void fit(const QList<GraphSeries> &plots);
};
