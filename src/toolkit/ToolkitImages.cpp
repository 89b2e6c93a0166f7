#include "toolkit/ToolkitImages.h"

#include <QPixmapCache>

QPixmap pz_imageNamed(const QString &name)
{
    // Each picture is read once: a plug-in shows the logger's picture on several pages at
    // once, and reading it again for each (a look-up of the file, then a copy of the pixels to
    // set the scale) cost the window a few milliseconds each time. Pixmaps live on the GUI
    // thread only, and so does this cache.
    const QString key = QStringLiteral("corvane-image:") + name;
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    pixmap.load(QStringLiteral(":/images/%1.png").arg(name));
    if (!pixmap.isNull()) {
        pixmap.setDevicePixelRatio(2.0);
        QPixmapCache::insert(key, pixmap);
    }
    return pixmap;
}
