#pragma once

#include <QRectF>

class QWidget;

// Frame accessors of a widget, on its geometry in the parent's coordinates. They keep the
// platform's arithmetic: "top" is y + height and "bottom" is y, which on Qt's downward y
// axis are the lower and the upper edge. Every setter keeps the other frame values.
namespace ViewLayout {

double width(const QWidget *view);
void setWidth(QWidget *view, double width);
double height(const QWidget *view);
void setHeight(QWidget *view, double height);
double centerX(const QWidget *view);
void setCenterX(QWidget *view, double centerX);
double centerY(const QWidget *view);
void setCenterY(QWidget *view, double centerY);
double top(const QWidget *view);
void setTop(QWidget *view, double top);
double bottom(const QWidget *view);
void setBottom(QWidget *view, double bottom);
double left(const QWidget *view);
void setLeft(QWidget *view, double left);
double right(const QWidget *view);
void setRight(QWidget *view, double right);

} // namespace ViewLayout

// rect's origin with the new width and height.
QRectF PZCGRectResize(const QRectF &rect, double width, double height);
// True when any of x, y, width or height is NaN.
bool isNanRect(double x, double y, double width, double height);
