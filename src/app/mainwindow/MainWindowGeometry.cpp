/*
 * Picks a size from the full frame, then clamps and centres it in the available area.
 */
#include "app/mainwindow/MainWindowGeometry.h"

MainWindowGeometry MainWindowGeometry::forScreen(const std::optional<QRect> &full, const std::optional<QRect> &available)
{
    const bool large = full && full->width() > 1280 && full->height() > 800;
    QSize size = large ? kLargeSize : kSmallSize;
    QSize minimum = kSmallSize;
    QRect area = available ? *available : (full ? *full : QRect());
    // With no usable area, clamping would shrink both sizes to nothing, so they stay whole at the
    // origin.
    if (area.isEmpty())
        return {QRect(QPoint(0, 0), size), minimum};
    // On 1440x900 with 1440x860 available, 1450x1000 becomes 1440x860.
    size = size.boundedTo(area.size());
    minimum = minimum.boundedTo(area.size());
    QRect frame(QPoint(0, 0), size);
    frame.moveCenter(area.center());
    return {frame, minimum};
}
