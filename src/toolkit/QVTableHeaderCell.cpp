#include "toolkit/QVTableHeaderCell.h"

#include "toolkit/PZColorManager.h"
#include "toolkit/PZHeightCenterTextFieldCell.h"
#include "toolkit/TitleText.h"

#include <QPainter>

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
    TitleText::draw(painter, textRect, title, font, PZColorManager::sharedManager().mainTextColor());
}
