/*
 * Brings a window back inside the usable area of its screen. The area is found first, then a
 * window with a layout is shrunk if its frame is too large, and last the frame is moved by the
 * smallest distance that fits.
 */
#include "toolkit/WindowPlacement.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace WindowPlacement {

namespace {

// The start of a span of `length` moved into [areaStart, areaStart + areaLength).
int keptStart(int start, int length, int areaStart, int areaLength)
{
    // A span longer than the area starts at the area's start, keeping its beginning in view; clamp
    // would otherwise get an upper bound below its lower one. Else, in 0 to 1920, a start of 1900
    // with length 300 becomes 1620.
    if (length >= areaLength)
        return areaStart;
    return std::clamp(start, areaStart, areaStart + areaLength - length);
}

} // namespace

QRect keptWithin(const QRect &frame, const QRect &area)
{
    if (area.isEmpty())
        return frame;
    return QRect(QPoint(keptStart(frame.x(), frame.width(), area.x(), area.width()),
                        keptStart(frame.y(), frame.height(), area.y(), area.height())),
                 frame.size());
}

QRect availableAreaOf(const QWidget &window)
{
    // No screen is found when the window's centre lies off all of them, hence the two fallbacks.
    const QScreen *screen = QGuiApplication::screenAt(window.frameGeometry().center());
    if (!screen)
        screen = window.screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void keepOnScreen(QWidget &window)
{
    if (!window.isWindow())
        return;
    const QRect area = availableAreaOf(window);
    if (area.isEmpty())
        return;
    // The window frame's decorations, as far as the window system has told them.
    const QSize decorations = window.frameGeometry().size() - window.geometry().size();
    if (window.layout() && (window.frameGeometry().width() > area.width()
                            || window.frameGeometry().height() > area.height())) {
        // resize() takes the size without decorations. In an area of 1000 x 700 with decorations
        // 30 high, a window of 800 x 900 becomes 800 x 670, unless its minimum sizes ask for more.
        const QSize fits = (area.size() - decorations).expandedTo(window.minimumSize());
        window.resize(window.size().boundedTo(fits.expandedTo(window.minimumSizeHint())));
    }
    // Read again, because the resize may have changed the frame. move() places the frame's corner,
    // so the two match.
    const QRect frame = window.frameGeometry();
    const QRect kept = keptWithin(frame, area);
    if (kept.topLeft() != frame.topLeft())
        window.move(kept.topLeft());
}

} // namespace WindowPlacement
