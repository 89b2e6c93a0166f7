#pragma once

#include "graph/GraphCanvas.h"

#include <QPointF>
#include <QWidget>

#include <functional>

// The widget the graph is drawn in. It paints through a GraphCanvas, so showing the press
// marker or exposing the window repaints from the kept curves; a press is handed to the
// owner, and dragging with the button held moves the visible ranges with the pointer.
class GraphHostView : public QWidget
{
    Q_OBJECT
public:
    explicit GraphHostView(QWidget *parent = nullptr);

    GraphCanvas &canvas() { return m_canvas; }
    const GraphScene &scene() const { return m_canvas.scene(); }

    // Called with the press position in the widget.
    void setPressHandler(std::function<void(const QPointF &)> handler) { m_pressHandler = std::move(handler); }

    // The plot x under a horizontal position of the widget (NaN when there is no plot area).
    double plotXAt(double widgetX) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    GraphCanvas m_canvas;
    std::function<void(const QPointF &)> m_pressHandler;
    QPointF m_dragFrom;
    bool m_dragging = false;
};
