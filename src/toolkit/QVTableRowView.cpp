/*
 * Chooses the colour a table row is filled with and does the filling. The hover flag alone decides
 * the background; the selection is a separate fill that the caller draws over it.
 */
#include "toolkit/QVTableRowView.h"

#include "toolkit/ColorConvert.h"
#include "toolkit/PZColorManager.h"

#include <QPainter>

QVTableRowView::QVTableRowView()
    : normalBackgroundColor(PZColorManager::sharedManager().mainTextColor())
    , selectedColor(PZColorManager::sharedManager().blueBackgroundColor())
    , hoverColor(PZColorManager::sharedManager().blueBackgroundColor())
{
}

QColor QVTableRowView::standardBackgroundForRow(int row)
{
    return colorWithStringForMac(QStringLiteral("C1C3CB"), row % 2 == 1 ? 0.2 : 0.0);
}

void QVTableRowView::setSelected(bool selected)
{
    m_selected = selected;
    // backgroundColor() looks only at the hover flag, so the flag has to follow the selection
    // here; otherwise a row selected away from the mouse would keep its normal background.
    m_mouseIn = selected;
}

QColor QVTableRowView::backgroundColor() const
{
    return m_mouseIn ? hoverColor : normalBackgroundColor;
}

QRectF QVTableRowView::narrowed(const QRectF &rect)
{
    return rect.adjusted(0, 1, 0, -1);
}

void QVTableRowView::drawBackgroundInRect(QPainter &painter, const QRectF &rect) const
{
    painter.fillRect(narrowed(rect), backgroundColor());
}

void QVTableRowView::drawSelectionInRect(QPainter &painter, const QRectF &rect) const
{
    painter.fillRect(narrowed(rect), selectedColor);
}
