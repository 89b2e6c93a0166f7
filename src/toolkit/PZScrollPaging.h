#pragma once

#include <QtGlobal>

#include <optional>

// The arithmetic of paging a document sideways by whole visible widths. Offsets are the
// left edge of the visible part in points from the document's start.
struct ScrollGeometry
{
    double documentWidth = 0; // D
    double offset = 0;        // x
    double visibleWidth = 0;  // W
};

// Where the next page starts: one visible width on, or, when less than a width remains,
// so far that the last page ends flush with the document. Nothing when the visible part
// already reaches the end. Targets are truncated toward zero to whole points.
std::optional<qint32> nextPageOffset(const ScrollGeometry &geometry);
// One visible width back, or the start when less than a width lies before; nothing at the
// start.
std::optional<qint32> previousPageOffset(const ScrollGeometry &geometry);

// Whether the visible part touches the start or the end, comparing values truncated toward
// zero, so an offset of 0.4 counts as the start.
struct DocumentPosition
{
    bool isBegin = false;
    bool isEnd = false;
};
DocumentPosition documentPosition(const ScrollGeometry &geometry);

// Truncates toward zero into the 32-bit range (NaN gives 0).
qint32 truncatedPoints(double value);
