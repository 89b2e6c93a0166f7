/*
 * Works out by plain rectangle arithmetic where a line of text goes so that it stands centred in
 * its frame.
 */
#include "toolkit/QVSecureTextFieldCell.h"

#include <QFontMetricsF>

#include <cmath>

QRectF QVSecureTextFieldCell::adjustedFrame(const QRectF &frame, double boundingHeight, double leftPading)
{
    const double h = std::ceil(float(boundingHeight));
    // Rounding down keeps the offset whole and leaves any odd point to the text: a frame 30 high
    // and a bounding height of 16.2 give h = 17, offset 6 and a result 18 high.
    const double offset = std::floor((frame.height() - h) / 2);
    return frame.adjusted(leftPading, offset, -leftPading, -offset);
}

QRectF QVSecureTextFieldCell::adjustedFrameToVerticallyCenterText(const QRectF &frame, const QFont &font) const
{
    return adjustedFrame(frame, QFontMetricsF(font).height(), leftPading);
}

QRectF QVSecureTextFieldCell::drawingRectForBounds(const QRectF &drawingRect, const QSizeF &cellSize)
{
    if (drawingRect.height() <= cellSize.height())
        return drawingRect;
    QRectF narrowed = drawingRect;
    narrowed.moveTop(drawingRect.y() + (drawingRect.height() - cellSize.height()) / 2);
    narrowed.setHeight(cellSize.height());
    return narrowed;
}
