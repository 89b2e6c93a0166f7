/*
 * Draws progress as two flat strokes, the bar painted over the track. The setter clamps the
 * percentage and asks for the repaint that reads it.
 */
#include "toolkit/QVGGProgressBar.h"

#include <QPainter>

#include <algorithm>

QVGGProgressBar::QVGGProgressBar(QWidget *parent)
    : QWidget(parent)
    , m_barColor(palette().color(QPalette::WindowText))
    , m_trackColor(palette().color(QPalette::PlaceholderText))
{
}

void QVGGProgressBar::setProgressValue(double percent)
{
    // NaN compares false both ways and would pass both clamps; it reads as nothing done.
    if (!(percent >= 0.0))
        percent = 0.0;
    m_progressValue = std::min(percent, 100.0);
    update();
}

double QVGGProgressBar::barEndX() const
{
    const double t = m_barThickness;
    // The stroke can travel the width less one thickness: at width 110, thickness 10 and 50
    // percent it ends at 5 + 0.5 * 100 = 55.
    return t / 2 + m_progressValue / 100.0 * (width() - t);
}

void QVGGProgressBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const double t = m_barThickness;
    const double middle = height() / 2.0;
    QPen pen(m_trackColor, t, Qt::SolidLine, Qt::FlatCap);
    painter.setPen(pen);
    painter.drawLine(QPointF(t / 2, middle), QPointF(width() - t / 2, middle));
    pen.setColor(m_barColor);
    painter.setPen(pen);
    painter.drawLine(QPointF(t / 2, middle), QPointF(barEndX(), middle));
}
