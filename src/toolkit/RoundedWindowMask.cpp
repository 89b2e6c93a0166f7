/*
 * Cuts the window to a rounded polygon at its present size, so it has to be applied again after a
 * resize.
 */
#include "toolkit/RoundedWindowMask.h"

#include <QPainterPath>
#include <QRegion>
#include <QWidget>

void applyRoundedWindowMask(QWidget *window, int radius)
{
    if (!window || window->width() <= 0 || window->height() <= 0)
        return;
    QPainterPath path;
    path.addRoundedRect(QRectF(window->rect()), radius, radius);
    window->setMask(QRegion(path.toFillPolygon().toPolygon()));
}
