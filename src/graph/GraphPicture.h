#pragma once

#include "graph/GraphRenderer.h"

#include <QImage>
#include <QSize>
#include <QString>

// The picture of the graph that reports embed and the user saves.
namespace GraphPicture {

// The scene drawn on a white image of `size` pixels.
QImage render(const GraphScene &scene, const QSize &size);

// Draws the scene without the press marker and writes it in the format its name says
// (".jpg"/".jpeg" JPEG, ".png" PNG), written aside and moved into place, so a failed write
// leaves an earlier file as it was. False, with the reason in `error`, when it could not.
bool saveToFile(const GraphScene &scene, const QString &path, const QSize &size, QString *error = nullptr);

} // namespace GraphPicture
