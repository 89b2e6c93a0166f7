#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include <cstdlib>

// Pixel helpers for widget tests; header-only, so the support library needs no widgets.
namespace WidgetPixels {

// The widget and its children drawn on white, at the widget's size.
inline QImage render(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Each of red, green and blue within tolerance of the expected one: antialiasing and
// gradients end between pixels.
inline bool near(const QColor &actual, const QColor &expected, int tolerance)
{
    return std::abs(actual.red() - expected.red()) <= tolerance
           && std::abs(actual.green() - expected.green()) <= tolerance
           && std::abs(actual.blue() - expected.blue()) <= tolerance;
}

} // namespace WidgetPixels
