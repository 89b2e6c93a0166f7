#pragma once

#include "graph/GraphPlotSpace.h"
#include "graph/GraphSeries.h"

#include <QList>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>

// Plot coordinates to pixels of one drawing.
struct GraphMapping
{
    QRectF area;
    GraphRange x;
    GraphRange y;

    double px(double v) const { return area.left() + (v - x.location) / x.length * area.width(); }
    double py(double v) const { return area.bottom() - (v - y.location) / y.length * area.height(); }
    // The pixel columns a drawing clipped to the area (with its one-pixel margin) can show.
    double firstColumn() const;
    double lastColumn() const;
};

// What the renderer strokes of a series, in pixels. Each series is reduced to at most four
// points per pixel column (first, lowest, highest, last), so a peak or an alarm stays
// visible at any zoom. A series with a summary is read from it for the columns in view and
// their neighbours, so the cost follows the drawing's width and not the recording's length;
// one without is read point by point. Both give the same strokes inside the area.
namespace GraphPolylines {

// The polylines of a line series: one per visible run, reduced per column. A gap narrower
// than a pixel column cannot be seen between its neighbours and would only multiply the
// strokes, so a run breaks where the gap spans a column or more.
QList<QPolygonF> runs(const GraphSeries &series, const GraphMapping &m);

// The segments of a fault series (pairs of points between breaks) as one path. A segment
// less than a pixel wide joins two values of neighbouring columns, which the curve's own
// column spans already cover, so it is left out.
QPainterPath segments(const GraphSeries &series, const GraphMapping &m);

// The points of `runs` that fall in the columns in view.
qsizetype pointsInView(const QList<QPolygonF> &runs, const GraphMapping &m);

// The rows each pixel column in view is drawn over by `runs` as straight lines between
// their points, left to right; columns without a line are left out. Where a curve has more
// points than pixels, filling these is the same picture as stroking it, at a fraction of the
// cost.
struct ColumnSpan
{
    double column = 0.0;
    double top = 0.0;
    double bottom = 0.0;
};
QList<ColumnSpan> columnSpans(const QList<QPolygonF> &runs, const GraphMapping &m);

} // namespace GraphPolylines
