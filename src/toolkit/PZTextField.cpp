/*
 * Replaces QLabel's own measuring and painting with one line of text laid out by m_cell, whose
 * padding sizeHint adds on both sides, and keeps the text colour in the palette, where paintEvent
 * reads it back.
 */
#include "toolkit/PZTextField.h"

#include "toolkit/TitleText.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

PZTextField::PZTextField(QWidget *parent)
    : QLabel(parent)
{
}

PZTextField::PZTextField(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
}

QColor PZTextField::textColor() const
{
    return palette().color(QPalette::WindowText);
}

void PZTextField::setTextColor(const QColor &color)
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
}

QRectF PZTextField::textRect() const
{
    return m_cell.adjustedFrameToVerticallyCenterText(rect(), font());
}

QSize PZTextField::sizeHint() const
{
    const QFontMetricsF metrics(font());
    return {int(std::ceil(metrics.horizontalAdvance(text()) + 2 * m_cell.leftPading)),
            int(std::ceil(metrics.height()))};
}

QSize PZTextField::minimumSizeHint() const
{
    // Width 0 lets a layout squeeze the field below the width of its text; the height stays that
    // of one line.
    return {0, sizeHint().height()};
}

void PZTextField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QString shown = text();
    // Line breaks are dropped without a space in their place, so "a" and "b" on two lines are
    // drawn as "ab".
    shown.remove(u'\n');
    TitleText::draw(painter, textRect(), shown, font(), palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
}
