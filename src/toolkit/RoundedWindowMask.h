#pragma once

class QWidget;

// Clips a frameless, rounded window to its rounded shape. A translucent background only shows
// the desktop through the corners when a compositing manager runs; without one (plain X11
// sessions, remote desktops) the corners came out black. The shape mask works either way.
void applyRoundedWindowMask(QWidget *window, int radius);
