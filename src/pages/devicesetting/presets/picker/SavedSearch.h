#pragma once

#include "pages/devicesetting/presets/picker/PresetImage.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The shadow drawn under every sidebar label.
struct SidebarShadow
{
    qreal blurRadius = 0;
    QPointF offset;
    QColor color;
};

// What a sidebar list view draws for one row.
struct SidebarItemConfiguration
{
    QString title;
    QImage image;
    std::shared_ptr<const SidebarShadow> shadow;
    bool animated = false;
    std::function<void()> callback;
};

// The editable form of a sidebar row.
struct NewItem
{
    QString title;
    std::optional<PresetImage> image;
    std::optional<QColor> tintColor;

    static NewItem empty() { return {}; }
    friend bool operator==(const NewItem &a, const NewItem &b)
    {
        const bool sameImage = a.image.has_value() == b.image.has_value()
            && (!a.image || (a.image->pixels() == b.image->pixels() && a.image->isTemplate() == b.image->isTemplate()));
        return a.title == b.title && sameImage && a.tintColor == b.tintColor;
    }
};

// One row of the picker's sidebar. A row made from the catalogue remembers which catalogue
// category it stands for, so that moving or removing rows never makes a row open another
// category; a row the user added stands for none (-1).
struct SavedSearch
{
    QString title;
    PresetImage image;
    std::optional<QColor> tintColor;
    qsizetype catalogueIndex = -1;

    // One shadow for every row's configuration, made on first use.
    static std::shared_ptr<const SidebarShadow> sharedShadow();
    // The image "layers.png" as a fresh template copy; a drawn stand-in when the
    // resource is missing, so a row is never without an image.
    static PresetImage defaultImage();
    // The named image among the application's images as a template copy, or the default
    // image when there is none of that name.
    static PresetImage iconImage(const QString &name);

    static SavedSearch fromNewItem(const NewItem &item);
    NewItem newItem() const { return {title, image, tintColor}; }
    SidebarItemConfiguration configuration() const;
    // How a row shows in traces and logs.
    QString description() const { return title; }
};
