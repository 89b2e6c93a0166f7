#pragma once

#include "graph/GraphRenderer.h"

#include <QImage>

// What a view keeps between paints: the scene and the curves already drawn at the view's
// size. Showing the press marker, exposing or moving the window repaint from the kept
// image; a new scene, zoom or size draws the curves again.
class GraphCanvas
{
public:
    void setScene(GraphScene scene);
    const GraphScene &scene() const { return m_scene; }
    // Changes that alter the curves (ranges, series) must go through here or invalidate().
    GraphScene &editScene();
    void setMarker(std::optional<GraphMarkerHit> marker) { m_scene.marker = std::move(marker); }
    void invalidate() { m_valid = false; }

    void paint(QPainter &painter, const QRectF &bounds);

private:
    GraphScene m_scene;
    QImage m_curves;
    qreal m_devicePixelRatio = 1.0;
    bool m_valid = false;
};
