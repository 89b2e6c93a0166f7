/*
 * Fills a column header's frame and draws the title over it, on one line or two depending on what
 * TitleText::twoLines returns for the width of the adjusted text rectangle.
 */
#include "toolkit/QVTableHeaderCell.h"

#include "toolkit/PZColorManager.h"
#include "toolkit/PZHeightCenterTextFieldCell.h"
#include "toolkit/TitleText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStringList>

#include <cmath>

QVTableHeaderCell::QVTableHeaderCell(QString title)
    : title(std::move(title))
{
}

QRectF QVTableHeaderCell::adjustedFrameToVerticallyCenterText(const QRectF &frame, const QFont &font) const
{
    return PZHeightCenterTextFieldCell::adjustedFrame(frame, pz_fontAscender(font), pz_fontDescender(font),
                                                      leftPading);
}

void QVTableHeaderCell::drawWithFrame(QPainter &painter, const QRectF &frame, const QFont &font) const
{
    painter.fillRect(frame, PZColorManager::sharedManager().mainBackgroundColor());
    const QRectF textRect = adjustedFrameToVerticallyCenterText(frame, font);
    const QStringList lines = TitleText::twoLines(title, font, textRect.width());
    // The whole title is drawn here rather than the first line, so an empty list works too.
    if (lines.size() < 2) {
        TitleText::draw(painter, textRect, title, font, PZColorManager::sharedManager().mainTextColor());
        return;
    }
    // A title too wide for its column takes two lines, centred together.
    const double lineHeight = QFontMetricsF(font).height();
    // Only the left edge and width come from textRect, since its vertical place is meant for a
    // single line. In a frame 41 high with lines of 17, the first line starts floor(7 / 2) = 3
    // points below the frame's top.
    double top = frame.top() + std::floor((frame.height() - 2 * lineHeight) / 2);
    for (const QString &line : lines) {
        TitleText::draw(painter, QRectF(textRect.left(), top, textRect.width(), lineHeight), line, font,
                        PZColorManager::sharedManager().mainTextColor());
        top += lineHeight;
    }
}
