#include "graph/GraphCanvas.h"

#include <QPaintDevice>

#include <utility>

void GraphCanvas::setScene(GraphScene scene)
{
    m_scene = std::move(scene);
    m_valid = false;
    m_drawnOnView = false;
}

void GraphCanvas::setScene(GraphScene scene, QImage curves)
{
    m_scene = std::move(scene);
    m_drawnOnView = false;
    m_valid = !curves.isNull();
    if (m_valid) {
        m_devicePixelRatio = curves.devicePixelRatio();
        m_curves = std::move(curves);
    }
}

GraphScene &GraphCanvas::editScene()
{
    m_valid = false;
    m_drawnOnView = false;
    return m_scene;
}

QImage GraphCanvas::drawCurves(const GraphScene &scene, const QSizeF &size, qreal ratio, QImage reuse)
{
    const QSize pixels = (size * ratio).toSize();
    // The kept buffer is drawn over where it can be: a fresh image of the view's size costs
    // a page fault per page, on some machines more than the drawing itself.
    QImage curves = reuse.size() == pixels && reuse.isDetached() ? std::move(reuse)
                                                                 : QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    curves.setDevicePixelRatio(ratio);
    QPainter painter(&curves);
    GraphRenderer::paintCurves(painter, QRectF(QPointF(0, 0), size), scene);
    return curves;
}

void GraphCanvas::paint(QPainter &painter, const QRectF &bounds)
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize pixels = (bounds.size() * ratio).toSize();
    if (!m_valid || m_curves.size() != pixels || m_devicePixelRatio != ratio) {
        // A first image of this size costs a page fault per page, on some machines more than
        // the drawing and long enough to hold the window: the first paint of a scene without
        // an image at hand draws on the view itself, and the image is made when the same
        // scene is painted again (a press, an expose).
        const bool imageAtHand = m_curves.size() == pixels && m_curves.isDetached();
        if (!imageAtHand && !m_drawnOnView) {
            m_drawnOnView = true;
            GraphRenderer::paintCurves(painter, bounds, m_scene);
            if (m_scene.marker)
                GraphRenderer::paintMarker(painter, bounds, m_scene);
            return;
        }
        m_curves = drawCurves(m_scene, bounds.size(), ratio, std::exchange(m_curves, QImage()));
        m_devicePixelRatio = ratio;
        m_valid = true;
    }
    painter.drawImage(bounds.topLeft(), m_curves);
    if (m_scene.marker)
        GraphRenderer::paintMarker(painter, bounds, m_scene);
}
