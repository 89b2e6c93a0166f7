#pragma once

#include "graph/GraphEnvelope.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

// How one series is stroked. A dash pattern is on/off lengths in line widths' units of the
// renderer (empty: solid).
struct GraphLineStyle
{
    double width = 1.0;
    QColor color = Qt::black;
    QList<double> dash;
    bool fillBelow = false; // the channel series: a gradient area down to the base value
};

// One entry of the legend strip: a name and its colour.
struct GraphChip
{
    QString name;
    QColor color;

    friend bool operator==(const GraphChip &, const GraphChip &) = default;
};

// One series of the graph with its points already computed: x and y in plot coordinates,
// NaN for "no point" (the line breaks there). The marked-record series has five values per
// record (x, open, high, low, close) and a label per bar.
struct GraphSeries
{
    enum class Kind { Scatter, Bars };

    QString identifier;
    Kind kind = Kind::Scatter;
    GraphLineStyle style;
    QString title; // only the channel and marked-record series carry one
    std::vector<double> x;
    std::vector<double> y;
    // Bars only.
    std::vector<double> open, high, low, close;
    QStringList labels;
    // The summary a drawing reads the part in view from, built with the points (lines
    // only). Whoever changes x or y afterwards must build it again or drop it.
    std::shared_ptr<const GraphEnvelope> envelope;

    qsizetype count() const { return qsizetype(x.size()); }

    static constexpr double none() { return std::numeric_limits<double>::quiet_NaN(); }
    static bool isNone(double v) { return std::isnan(v); }
};

// The library-style questions of the series, answered from the computed points: field 0 is
// x; for a line field 1 is y; for the bars 1 open, 2 high, 3 low, 4 close. Nothing for an
// index or field outside the series or a gap.
std::optional<double> numberForPlot(const GraphSeries &series, int field, qsizetype index);
inline qsizetype numberOfRecordsForPlot(const GraphSeries &series) { return series.count(); }
