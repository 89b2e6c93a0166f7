#pragma once

#include "graph/GraphCanvas.h"

#include <QPointF>
#include <QWidget>

#include <functional>

// The widget the graph is drawn in. It paints through a GraphCanvas, so showing the press
// marker or exposing the window repaints from the kept curves; a press is handed to the
// owner, and dragging with the button held moves the visible ranges with the pointer.
//
// However little room the tab leaves, the plot keeps kMinimumPlotHeight between its axes:
// the view asks for that plus the axis labels and the legend of several recordings, and
// the tab scrolls instead. The owner calls updateGeometry after handing a new scene.
class GraphHostView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMinimumPlotHeight = 200;

    explicit GraphHostView(QWidget *parent = nullptr);

    QSize minimumSizeHint() const override;

    GraphCanvas &canvas() { return m_canvas; }
    const GraphScene &scene() const { return m_canvas.scene(); }

    // Called with the press position in the widget.
    void setPressHandler(std::function<void(const QPointF &)> handler) { m_pressHandler = std::move(handler); }

    // The plot x under a horizontal position of the widget (NaN when there is no plot area).
    double plotXAt(double widgetX) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    GraphCanvas m_canvas;
    std::function<void(const QPointF &)> m_pressHandler;
    QPointF m_dragFrom;
    bool m_dragging = false;
    QSize m_askedMinimum;
};
