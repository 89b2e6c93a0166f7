/*
 * Turns sidebar rows into what the list view draws and supplies their images. An image is looked
 * up by name, falls back to the default picture and, if that is missing too, to one drawn here.
 * configuration() then combines title, tinted image and the shared shadow.
 */
#include "pages/devicesetting/presets/picker/SavedSearch.h"

#include <QPainter>

namespace {

constexpr int kSavedSearchPlaceholderSize = 32;

// Three stacked sheets, drawn when the shipped picture is missing.
QImage savedSearchPlaceholder()
{
    QImage image(kSavedSearchPlaceholderSize, kSavedSearchPlaceholderSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 2));
    painter.setBrush(Qt::NoBrush);
    for (int i = 0; i < 3; ++i) {
        // The tops lie at 6, 13 and 20, and a sheet is 10 high, so the last one ends at 30 inside
        // the 32 pixel image.
        const qreal y = 6 + i * 7;
        const QPointF sheet[4] = {{4, y + 5}, {16, y}, {28, y + 5}, {16, y + 10}};
        painter.drawPolygon(sheet, 4);
    }
    return image;
}

} // namespace

std::shared_ptr<const SidebarShadow> SavedSearch::sharedShadow()
{
    static const std::shared_ptr<const SidebarShadow> shadow = [] {
        auto made = std::make_shared<SidebarShadow>();
        made->blurRadius = 0;
        made->offset = QPointF(0, -1);
        made->color = QColor::fromRgbF(0.999996f, 1.0f, 1.0f, 0.688161f);
        return made;
    }();
    return shadow;
}

PresetImage SavedSearch::defaultImage()
{
    const PresetImage image = PresetImage::named(QStringLiteral("layers"));
    return templated(image.isNull() ? PresetImage(savedSearchPlaceholder()) : image);
}

PresetImage SavedSearch::iconImage(const QString &name)
{
    const PresetImage image = name.isEmpty() ? PresetImage() : PresetImage::named(name);
    return image.isNull() ? defaultImage() : templated(image);
}

SavedSearch SavedSearch::fromNewItem(const NewItem &item)
{
    // catalogueIndex keeps its default of -1, so opening this row changes no category.
    SavedSearch row;
    row.title = item.title;
    row.image = item.image && !item.image->isNull() ? *item.image : defaultImage();
    row.tintColor = item.tintColor;
    return row;
}

SidebarItemConfiguration SavedSearch::configuration() const
{
    SidebarItemConfiguration config;
    config.title = title;
    // The tint is applied here, so the view receives finished pixels; without one the image's own
    // pixels are used.
    config.image = (tintColor ? image.image(*tintColor) : image).pixels();
    config.shadow = sharedShadow();
    config.animated = true;
    return config;
}
