#pragma once

#include <QFont>
#include <QRectF>

// Where single-line text stands in a box taller than the text: leftPading in from both
// sides and centred by the font's ascender and descender, the same rectangle for drawing,
// editing and selecting. Text is drawn from the top left of that rectangle.
class PZHeightCenterTextFieldCell
{
public:
    double leftPading = 0;

    // offset = floor(height / 2 - (ascender + descender)), descender negative; the frame
    // inset by leftPading left and right and by offset top and bottom.
    QRectF adjustedFrameToVerticallyCenterText(const QRectF &frame, const QFont &font) const;
    static QRectF adjustedFrame(const QRectF &frame, double ascender, double descender, double leftPading);
};

// Ascender and descender (negative below the baseline) of a font, in points.
double pz_fontAscender(const QFont &font);
double pz_fontDescender(const QFont &font);
