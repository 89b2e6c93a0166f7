/*
 * Reads and moves a widget's frame by single values. Every setter takes the current geometry,
 * replaces one value and hands all four to one helper, which rounds to whole pixels. Position
 * setters move the widget without changing its size. The view must not be null.
 */
#include "toolkit/ViewLayout.h"

#include <QWidget>

#include <cmath>

namespace ViewLayout {

namespace {

// Halves round away from zero: 10.5 becomes 11 and -10.5 becomes -11. setGeometry also holds the
// size within the widget's minimum and maximum, so a getter may not return the exact value that
// was set.
void setFrame(QWidget *view, double x, double y, double w, double h)
{
    view->setGeometry(int(std::lround(x)), int(std::lround(y)), int(std::lround(w)), int(std::lround(h)));
}

} // namespace

double width(const QWidget *view)
{
    return view->geometry().width();
}

// The left edge stays put, so the right edge and the centre move.
void setWidth(QWidget *view, double width)
{
    const QRect f = view->geometry();
    setFrame(view, f.x(), f.y(), width, f.height());
}

double height(const QWidget *view)
{
    return view->geometry().height();
}

void setHeight(QWidget *view, double height)
{
    const QRect f = view->geometry();
    setFrame(view, f.x(), f.y(), f.width(), height);
}

double centerX(const QWidget *view)
{
    return view->geometry().x() + width(view) / 2;
}

// Rounding can shift the centre by half a pixel: width 25 centred on 50 wants x 37.5, gets 38, and
// centerX then reads 50.5.
void setCenterX(QWidget *view, double centerX)
{
    const QRect f = view->geometry();
    setFrame(view, centerX - f.width() / 2.0, f.y(), f.width(), f.height());
}

double centerY(const QWidget *view)
{
    return view->geometry().y() + height(view) / 2;
}

void setCenterY(QWidget *view, double centerY)
{
    const QRect f = view->geometry();
    setFrame(view, f.x(), centerY - f.height() / 2.0, f.width(), f.height());
}

double top(const QWidget *view)
{
    return view->geometry().y() + height(view);
}

// With height 20, a top of 100 puts y at 80.
void setTop(QWidget *view, double top)
{
    const QRect f = view->geometry();
    setFrame(view, f.x(), top - height(view), f.width(), f.height());
}

double bottom(const QWidget *view)
{
    return view->geometry().y();
}

void setBottom(QWidget *view, double bottom)
{
    const QRect f = view->geometry();
    setFrame(view, f.x(), bottom, f.width(), f.height());
}

double left(const QWidget *view)
{
    return view->geometry().x();
}

void setLeft(QWidget *view, double left)
{
    const QRect f = view->geometry();
    setFrame(view, left, f.y(), f.width(), f.height());
}

// x + width, which is one more than QRect::right() gives for the same frame.
double right(const QWidget *view)
{
    return view->geometry().x() + width(view);
}

void setRight(QWidget *view, double right)
{
    const QRect f = view->geometry();
    setFrame(view, right - width(view), f.y(), f.width(), f.height());
}

} // namespace ViewLayout

QRectF PZCGRectResize(const QRectF &rect, double width, double height)
{
    return {rect.x(), rect.y(), width, height};
}

// NaN compares unequal even to itself, so isnan is needed. Infinite values give false.
bool isNanRect(double x, double y, double width, double height)
{
    return std::isnan(x) || std::isnan(y) || std::isnan(width) || std::isnan(height);
}
