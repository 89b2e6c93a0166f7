#pragma once

#include "graph/GraphRenderer.h"

#include <QImage>
#include <QSizeF>

#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

// Builds the scenes of one view: the shown records, the series with their summaries, the
// fit and the curves drawn at the view's size for a long recording on a worker thread, so
// that the window keeps answering while a graph of many thousand samples is made; the
// finished scene is handed over on the main thread. Only the newest build counts: one asked for while another runs makes the earlier
// one stale, and a stale scene is never handed over. A graph of few records is built at
// once, where going through the worker would only cost a frame.
//
// Lives on the main thread, as does the callback; the loggers are read on the worker only
// through snapshots taken when the build is asked for.
class GraphSceneBuilder
{
public:
    // The curves drawn on the worker (GraphCanvas::drawCurves), or a null image when no view
    // size was given or the graph was built at once.
    using Ready = std::function<void(GraphScene scene, QImage curves)>;

    // The view the curves are drawn for on the worker: its size and device pixels per pixel.
    // The chips are left out of that drawing, since a view shows them as a row of its own.
    struct View
    {
        QSizeF size;
        qreal devicePixelRatio = 1.0;
    };

    // Graphs of at least this many records (all loggers together) are built on the worker.
    static constexpr qsizetype kBackgroundRecords = 4000;

    explicit GraphSceneBuilder(Ready ready);
    ~GraphSceneBuilder();
    GraphSceneBuilder(const GraphSceneBuilder &) = delete;
    GraphSceneBuilder &operator=(const GraphSceneBuilder &) = delete;

    // Rebuilds `model` (loggers, channels, axis, units and filter set up; see
    // GraphModel::setFilter) into a scene fitted to its curves, handed to the callback: at
    // once for a small graph, else later from the event loop, unless a newer build was asked
    // for meanwhile. The model is the builder's from here on.
    void build(std::shared_ptr<GraphModel> model, std::optional<View> view = std::nullopt);
    // A build that is running or waiting is finished now and handed over before this
    // returns: whoever draws the picture or asks the model must see what was asked last.
    void finish();
    // A build was asked for whose scene has not been handed over yet.
    bool isBuilding() const;

    // Moves the size from which graphs are built on the worker (tests: 0 sends every build
    // there).
    void setBackgroundRecords(qsizetype records) { m_backgroundRecords = records; }

    struct Job;
    struct State;

private:
    std::shared_ptr<State> m_state;
    qsizetype m_backgroundRecords = kBackgroundRecords;
};
