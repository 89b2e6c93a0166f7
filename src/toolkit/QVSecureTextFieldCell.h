#pragma once

#include <QFont>
#include <QRectF>
#include <QSizeF>

// The password fields' cell: where PZHeightCenterTextFieldCell centres by ascender and
// descender, this one centres by the height of the font's bounding box.
class QVSecureTextFieldCell
{
public:
    double leftPading = 0;

    QRectF adjustedFrameToVerticallyCenterText(const QRectF &frame, const QFont &font) const;
    // h = the bounding height rounded up, offset = floor((frame height - h) / 2).
    static QRectF adjustedFrame(const QRectF &frame, double boundingHeight, double leftPading);
    // A drawing rectangle taller than the cell's own height is narrowed to it, centred.
    static QRectF drawingRectForBounds(const QRectF &drawingRect, const QSizeF &cellSize);
};
