#pragma once

#include "graph/GraphModel.h"

#include <QString>

// The value-axis labels: the value plus an offset (the right axis reads the second channel
// that is drawn shifted down), one decimal and the unit.
class HumiAxisFormatter
{
public:
    HumiAxisFormatter(float diffHumi = 0.0f, QString unit = {}) : m_diffHumi(diffHumi), m_unit(std::move(unit)) {}

    QString stringForObjectValue(double value) const;
    float diffHumi() const { return m_diffHumi; }
    const QString &unit() const { return m_unit; }

private:
    float m_diffHumi;
    QString m_unit;
};

// The four axes of a graph: time or record number below, the first channel on the left,
// the second on the right, and the hidden marker line of a click.
struct GraphAxes
{
    // Seconds between labelled ticks on the time axis, at least 1; 0 on the record-number
    // axis, which picks its own steps.
    qint64 xMajorInterval = 1;
    bool timeLabels = true;
    // Display pattern of the time labels (platform syntax), date above time.
    QString timePattern;
    HumiAxisFormatter left;
    HumiAxisFormatter right;
};

// Builds the axes of the model's current choice.
GraphAxes getAxis(const GraphModel &model);

// The x label on the time axis: minDate + seconds, in the time pattern.
QString timeAxisLabel(const GraphModel &model, const GraphAxes &axes, double seconds);

// What a press in the plot area of a single-logger graph shows: the record nearest in x,
// the marker's x and the label text. Nothing when several loggers are shown, or the press
// lies outside the x range, left of 0 or past the shown records.
struct GraphMarkerHit
{
    qsizetype index = -1; // position in the shown list
    double x = 0.0;
    QString text;
};
std::optional<GraphMarkerHit> markerAt(const GraphModel &model, double x, double xRangeLocation, double xRangeLength);
