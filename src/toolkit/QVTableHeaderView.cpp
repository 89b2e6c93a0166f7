/*
 * Puts a faint background under Qt's own header painting and a thin border over it, and draws each
 * section through a QVTableHeaderCell made for that one paint. Changes to the settings repaint the
 * viewport, since that is the widget the header is drawn on.
 */
#include "toolkit/QVTableHeaderView.h"

#include "toolkit/ColorConvert.h"
#include "toolkit/OMBFontManeger.h"
#include "toolkit/QVTableHeaderCell.h"
#include "toolkit/TitleText.h"

#include <QPainter>

QVTableHeaderView::QVTableHeaderView(Qt::Orientation orientation, QWidget *parent)
    : QHeaderView(orientation, parent)
{
    setFont(OMBFontManeger::sharedInstance().fontPingfangRegular12());
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setHighlightSections(false);
}

QColor QVTableHeaderView::layerBackgroundColor()
{
    return colorWithStringForMac(QStringLiteral("BDBFC7"), 0.2);
}

QColor QVTableHeaderView::layerBorderColor()
{
    return colorWithStringForMac(QStringLiteral("979797"), 0.2);
}

void QVTableHeaderView::setUsesHeaderCells(bool uses)
{
    m_usesHeaderCells = uses;
    viewport()->update();
}

void QVTableHeaderView::setCellLeftPading(double padding)
{
    m_cellLeftPading = padding;
    viewport()->update();
}

void QVTableHeaderView::paintEvent(QPaintEvent *event)
{
    {
        // The braces end this painter before the base class opens its own on the same viewport; Qt
        // allows one active painter per device.
        QPainter painter(viewport());
        painter.fillRect(viewport()->rect(), layerBackgroundColor());
    }
    QHeaderView::paintEvent(event);
    QPainter painter(viewport());
    painter.setPen(QPen(layerBorderColor(), 1));
    // Moved in by half a point, the 1-point stroke lies wholly inside the viewport instead of half
    // outside it.
    painter.drawRect(QRectF(viewport()->rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

void QVTableHeaderView::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (!m_usesHeaderCells) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    const QString title = model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString()
                                  : QString();
    QVTableHeaderCell cell(title);
    cell.leftPading = m_cellLeftPading;
    cell.drawWithFrame(*painter, rect, font());
}
