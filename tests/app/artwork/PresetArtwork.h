#pragma once

#include <QImage>
#include <QString>

// The preset catalogue's category artwork, for the categories it ships ("medicine", "food"):
// the sidebar icon, a template shape (only its transparency counts; the picker tints it),
// 32 x 32 points at 2x, and the category picture above the sub-categories, 300 x 110 points
// at 2x.
QImage presetCategoryIcon(const QString &kind);
QImage presetCategoryPicture(const QString &kind);
