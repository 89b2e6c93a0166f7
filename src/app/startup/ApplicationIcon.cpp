/*
 * Prefers the theme's icon and hands it four bundled PNG sizes as fallback.
 */
#include "app/startup/ApplicationIcon.h"

QIcon applicationIcon()
{
    QIcon bundled;
    for (const int size : {16, 32, 64, 256})
        bundled.addFile(QStringLiteral(":/images/app_icon_%1.png").arg(size), QSize(size, size));
    return QIcon::fromTheme(kApplicationIconName, bundled);
}
