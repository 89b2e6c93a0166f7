#pragma once

#include <QIcon>

// The pictures of the graph's tool bar, drawn rather than loaded: thin strokes in the
// theme's text colour, crisp at any scale.
namespace GraphToolIcons {

enum class Kind { XStretch, XCompress, ZoomIn, ZoomOut, Fit, EditLimits, SavePicture };

QIcon icon(Kind kind);

} // namespace GraphToolIcons
