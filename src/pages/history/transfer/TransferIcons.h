#pragma once

#include <QPixmap>
#include <QString>

// The small icons of the transfer list and of the history rows' cloud cells, drawn in code
// so that they follow the theme's colours at any screen scale: "clound_uploading",
// "clound_downloading", "clound_waiting", "clound_error", "complete", "folder_ui",
// "download_ui". An unknown name gives a null pixmap.
namespace TransferIcons {

QPixmap pixmap(const QString &name, int size = 18, qreal devicePixelRatio = 2.0);

} // namespace TransferIcons
