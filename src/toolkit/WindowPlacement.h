#pragma once

#include <QRect>

class QWidget;

// Where a window of the program may stand: wholly inside the available area of its screen
// (the screen less its panels and docks). A screen scaled up (a scale factor of two on a
// 1024 x 768 screen leaves 512 x 384 points) is smaller than the windows were drawn for, so
// a rule that places a window by its screen's middle alone puts its top, with the title and
// the cancel or close button, above the screen where nothing can reach it.
namespace WindowPlacement {

// `frame` moved as little as possible so that it lies within `area`. Where the frame is
// larger than the area across or down, it starts where the area starts (its title and close
// button stay on the screen) and goes past the area's far edge. An empty area changes nothing.
QRect keptWithin(const QRect &frame, const QRect &area);

// The available area of the screen the top-level `window` stands on: the screen under its
// middle, else its own, else the primary screen; empty without a screen.
QRect availableAreaOf(const QWidget &window);

// Moves the top-level `window` (its frame, decorations included once it has them) so that it
// lies within availableAreaOf(window). A window with a layout that is larger than the area
// is made smaller first, down to the least size its layout takes.
void keepOnScreen(QWidget &window);

} // namespace WindowPlacement
