#include "toolkit/ToolkitImages.h"

QPixmap pz_imageNamed(const QString &name)
{
    QPixmap pixmap(QStringLiteral(":/images/%1.png").arg(name));
    if (!pixmap.isNull())
        pixmap.setDevicePixelRatio(2.0);
    return pixmap;
}
