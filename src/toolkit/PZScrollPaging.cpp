/*
 * Works out page targets and edge flags from plain numbers, with no widget involved.
 */
#include "toolkit/PZScrollPaging.h"

#include <cmath>
#include <limits>

// Converting an out-of-range double to an integer is undefined, so the limits are tested first;
// NaN would pass both tests and is caught before them.
qint32 truncatedPoints(double value)
{
    if (std::isnan(value))
        return 0;
    constexpr double low = std::numeric_limits<qint32>::min();
    constexpr double high = std::numeric_limits<qint32>::max();
    if (value <= low)
        return std::numeric_limits<qint32>::min();
    if (value >= high)
        return std::numeric_limits<qint32>::max();
    return qint32(std::trunc(value));
}

// With a document of 1000 and a visible width of 300, offset 0 leads to 300, offset 600 to 700,
// and offset 700 to nothing.
std::optional<qint32> nextPageOffset(const ScrollGeometry &geometry)
{
    const double x = geometry.offset;
    const double width = geometry.visibleWidth;
    const double rest = geometry.documentWidth - (x + width);
    if (rest >= width)
        return truncatedPoints(x + width);
    if (rest > 0)
        return truncatedPoints(x + rest);
    return std::nullopt;
}

std::optional<qint32> previousPageOffset(const ScrollGeometry &geometry)
{
    const double x = geometry.offset;
    if (x - geometry.visibleWidth > 0)
        return truncatedPoints(x - geometry.visibleWidth);
    if (x > 0)
        return 0;
    return std::nullopt;
}

DocumentPosition documentPosition(const ScrollGeometry &geometry)
{
    // Held in 64 bits so that the sum of two 32-bit values cannot overflow.
    const qint64 document = truncatedPoints(geometry.documentWidth);
    const qint64 x = truncatedPoints(geometry.offset);
    const qint64 width = truncatedPoints(geometry.visibleWidth);
    return {x == 0, x + width == document};
}
