#include "pages/devicepage/graph/GraphHostView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

#include <cmath>

namespace {

constexpr int kMinimumHostWidth = 200;
// Tall enough that the plot area is never the limit when the framing is measured.
constexpr double kMeasuringHeight = 10000.0;

} // namespace

GraphHostView::GraphHostView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The height comes from minimumSizeHint, which follows the scene.
    setMinimumWidth(kMinimumHostWidth);
}

QSize GraphHostView::minimumSizeHint() const
{
    // What the renderer takes around the plot area at this width: the axis labels, and the
    // legend rows of several recordings.
    const QRectF area = GraphRenderer::plotArea(QRectF(0, 0, width(), kMeasuringHeight), m_canvas.scene());
    const double framing = kMeasuringHeight - area.height();
    return {kMinimumHostWidth, kMinimumPlotHeight + int(std::ceil(framing))};
}

void GraphHostView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The legend rows follow the width.
    if (event->size().width() != event->oldSize().width() && minimumSizeHint() != m_askedMinimum) {
        m_askedMinimum = minimumSizeHint();
        updateGeometry();
    }
}

double GraphHostView::plotXAt(double widgetX) const
{
    return GraphRenderer::xAt(QRectF(rect()), m_canvas.scene(), widgetX);
}

void GraphHostView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_canvas.paint(painter, QRectF(rect()));
}

void GraphHostView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_dragFrom = event->position();
    m_dragging = true;
    if (m_pressHandler)
        m_pressHandler(event->position());
}

void GraphHostView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging || !(event->buttons() & Qt::LeftButton))
        return;
    const QRectF area = GraphRenderer::plotArea(QRectF(rect()), m_canvas.scene());
    if (area.width() <= 1 || area.height() <= 1)
        return;
    const QPointF delta = event->position() - m_dragFrom;
    if (delta.manhattanLength() < 1)
        return;
    m_dragFrom = event->position();
    GraphPlotSpace &space = m_canvas.editScene().space;
    space.x.location -= delta.x() / area.width() * space.x.length;
    space.y.location += delta.y() / area.height() * space.y.length;
    update();
}

void GraphHostView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}
