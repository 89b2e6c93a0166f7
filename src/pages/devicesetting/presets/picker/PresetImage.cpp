/*
 * Loads named pictures and recolours template ones by painting the tint over a copy of their
 * pixels.
 */
#include "pages/devicesetting/presets/picker/PresetImage.h"

#include "toolkit/ToolkitImages.h"

#include <QPainter>

PresetImage PresetImage::named(const QString &name)
{
    return PresetImage(pz_imageNamed(name).toImage());
}

PresetImage PresetImage::image(const QColor &tintColor) const
{
    if (!m_isTemplate || m_pixels.isNull())
        return *this;
    QImage copy = m_pixels.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        // The inner scope ends the painter before the image it draws on is moved from.
        QPainter painter(&copy);
        painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        painter.fillRect(QRectF(QPointF(0, 0), copy.deviceIndependentSize()), tintColor);
    }
    return PresetImage(std::move(copy), false);
}

PresetImage templated(const PresetImage &image)
{
    return PresetImage(image.pixels(), true);
}
