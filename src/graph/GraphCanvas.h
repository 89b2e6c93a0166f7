#pragma once

#include "graph/GraphRenderer.h"

#include <QImage>
#include <QSizeF>

// What a view keeps between paints: the scene and the curves already drawn at the view's
// size. Showing the press marker, exposing or moving the window repaint from the kept
// image; a new scene, zoom or size draws the curves again. Without an image of the view's
// size at hand, a scene's first paint draws on the view and the image is made on the next.
class GraphCanvas
{
public:
    void setScene(GraphScene scene);
    // A scene whose curves were drawn ahead (drawCurves(), on a worker): the first paint at
    // that size and pixel ratio only shows them.
    void setScene(GraphScene scene, QImage curves);
    const GraphScene &scene() const { return m_scene; }
    // Changes that alter the curves (ranges, series) must go through here or invalidate().
    GraphScene &editScene();
    void setMarker(std::optional<GraphMarkerHit> marker) { m_scene.marker = std::move(marker); }
    void invalidate()
    {
        m_valid = false;
        m_drawnOnView = false;
    }

    void paint(QPainter &painter, const QRectF &bounds);

    // The curves of `scene` as paint() keeps them for a view `size` large at `ratio` device
    // pixels per pixel; any thread. `reuse` is drawn over when it has that size.
    static QImage drawCurves(const GraphScene &scene, const QSizeF &size, qreal ratio, QImage reuse = {});

private:
    GraphScene m_scene;
    QImage m_curves;
    qreal m_devicePixelRatio = 1.0;
    bool m_valid = false;
    // The scene was painted on the view without an image, which the next paint makes.
    bool m_drawnOnView = false;
};
