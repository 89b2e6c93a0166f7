#pragma once

#include "graph/GraphAxes.h"
#include "graph/GraphModel.h"
#include "graph/GraphPlotSpace.h"

#include <QList>
#include <QPainter>
#include <QRectF>

#include <memory>
#include <optional>
#include <utility>

// Everything one drawing of the graph needs: the series, axes and visible ranges, the
// legend chips above it, and the marker of the last press.
struct GraphScene
{
    // The model the series were built from, kept with them: the legend and the time labels
    // read it, and a scene built on a worker must not point into a model that has changed.
    std::shared_ptr<const GraphModel> model;
    QList<GraphSeries> plots;
    GraphAxes axes;
    GraphPlotSpace space;
    QList<GraphChip> chips;
    std::optional<GraphMarkerHit> marker;

    // Builds the scene of the model's current state, fitted to its curves.
    static GraphScene fromModel(std::shared_ptr<const GraphModel> model);
    // The same of a copy of the model as it stands.
    static GraphScene fromModel(const GraphModel &model);
};

// One QPainter renderer for the screen, the picture and the report. Each series is reduced
// to at most four points per pixel column (first, lowest, highest, last), so a peak or an
// alarm stays visible at any zoom, and read from its summary for the columns in view, so a
// pan or zoom of a long recording draws in time that follows the width, not the length.
class GraphRenderer
{
public:
    static constexpr double kChipStripHeight = 32.0;

    static void paint(QPainter &painter, const QRectF &bounds, const GraphScene &scene);
    // Everything but the press marker.
    static void paintCurves(QPainter &painter, const QRectF &bounds, const GraphScene &scene);
    // The press marker alone, over curves drawn before.
    static void paintMarker(QPainter &painter, const QRectF &bounds, const GraphScene &scene);
    // The plot area inside `bounds` (without chips, paddings, axes and legend).
    static QRectF plotArea(const QRectF &bounds, const GraphScene &scene);
    // The x in plot coordinates of a horizontal position in the plot area.
    static double xAt(const QRectF &bounds, const GraphScene &scene, double pixelX);

    // The height of the chips' strip at a width: one row of kChipStripHeight for every row
    // the chips wrap onto (none without chips).
    static double chipStripHeight(double width, const QList<GraphChip> &chips);
    // The legend of several recordings: the columns and rows its titles take at a width
    // (ten columns where the widest title fits them, fewer and more rows where it would
    // not); none for one recording.
    static std::pair<int, int> legendColumnsAndRows(const GraphScene &scene, double width);
    // The distinct chips, the first colour of each name winning.
    static QList<GraphChip> uniqueChips(const QList<GraphChip> &chips);
};
