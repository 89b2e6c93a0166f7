#pragma once

#include <QRect>
#include <QSize>

#include <optional>

// Where the main window opens and how small it may become.
struct MainWindowGeometry
{
    QRect frame;   // size and place of the window's contents
    QSize minimum; // the least size the user may resize it to

    static constexpr QSize kLargeSize{1450, 1000};
    static constexpr QSize kSmallSize{1200, 700};

    // The large size on a screen wider than 1280 and higher than 800 (both strictly, by its
    // full frame), the small one otherwise and without a screen. The window never exceeds
    // the screen's available area (panels and docks left out), nor does its minimum, and it
    // is centred in that area.
    static MainWindowGeometry forScreen(const std::optional<QRect> &full, const std::optional<QRect> &available);
};
