/*
 * Paints the widget's rectangle in one colour, plain or rounded, with both setters storing their
 * value and scheduling the repaint that paintEvent serves.
 */
#include "toolkit/PZView.h"

#include <QPainter>
#include <QPainterPath>

PZView::PZView(QWidget *parent)
    : QWidget(parent)
{
}

void PZView::setBackgroundColor(const QColor &color)
{
    m_backgroundColor = color;
    update();
}

void PZView::setCornerRadius(double radius)
{
    m_cornerRadius = radius;
    update();
}

void PZView::paintEvent(QPaintEvent *)
{
    if (!m_backgroundColor.isValid() || m_backgroundColor.alpha() == 0)
        return;
    QPainter painter(this);
    // A zero or negative radius takes the plain fill, which needs no path or antialiasing.
    if (m_cornerRadius <= 0) {
        painter.fillRect(rect(), m_backgroundColor);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath face;
    face.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
    painter.fillPath(face, m_backgroundColor);
}
