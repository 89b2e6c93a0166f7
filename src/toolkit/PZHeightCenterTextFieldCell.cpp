/*
 * Computes the text rectangle from font metrics. Qt reports the descent as a positive number, so
 * pz_fontDescender() negates it to suit the sum in adjustedFrame().
 */
#include "toolkit/PZHeightCenterTextFieldCell.h"

#include <QFontMetricsF>

#include <cmath>

double pz_fontAscender(const QFont &font)
{
    return QFontMetricsF(font).ascent();
}

double pz_fontDescender(const QFont &font)
{
    return -QFontMetricsF(font).descent();
}

QRectF PZHeightCenterTextFieldCell::adjustedFrame(const QRectF &frame, double ascender, double descender,
                                                  double leftPading)
{
    // Height 30, ascender 12 and descender -3 give 15 - 9 = 6. A height of 10 gives -4, which
    // enlarges the frame instead.
    const double offset = std::floor(frame.height() / 2 - (ascender + descender));
    return frame.adjusted(leftPading, offset, -leftPading, -offset);
}

QRectF PZHeightCenterTextFieldCell::adjustedFrameToVerticallyCenterText(const QRectF &frame, const QFont &font) const
{
    return adjustedFrame(frame, pz_fontAscender(font), pz_fontDescender(font), leftPading);
}
