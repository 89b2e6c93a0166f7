#include "graph/GraphCanvas.h"

#include <QPaintDevice>

void GraphCanvas::setScene(GraphScene scene)
{
    m_scene = std::move(scene);
    m_valid = false;
}

GraphScene &GraphCanvas::editScene()
{
    m_valid = false;
    return m_scene;
}

void GraphCanvas::paint(QPainter &painter, const QRectF &bounds)
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize pixels = (bounds.size() * ratio).toSize();
    if (!m_valid || m_curves.size() != pixels || m_devicePixelRatio != ratio) {
        m_curves = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_curves.setDevicePixelRatio(ratio);
        m_devicePixelRatio = ratio;
        QPainter p(&m_curves);
        GraphRenderer::paintCurves(p, QRectF(QPointF(0, 0), bounds.size()), m_scene);
        m_valid = true;
    }
    painter.drawImage(bounds.topLeft(), m_curves);
    if (m_scene.marker)
        GraphRenderer::paintMarker(painter, bounds, m_scene);
}
