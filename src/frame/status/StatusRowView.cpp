#include "frame/status/StatusRowView.h"

#include "toolkit/OMBFontManeger.h"
#include "toolkit/PZColorManager.h"

#include <QFontMetrics>
#include <QPainter>

StatusRowView::StatusRowView(QWidget *parent)
    : QWidget(parent)
{
    setFont(OMBFontManeger::sharedInstance().fontPingfangRegular12());
    setFixedHeight(kRowHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void StatusRowView::setTexts(const QString &caption, const QString &value, bool red)
{
    m_caption = caption;
    m_value = value;
    m_red = red;
    setToolTip(text());
    update();
}

QString StatusRowView::text() const
{
    return m_caption + QStringLiteral(": ") + m_value;
}

QColor StatusRowView::valueColor() const
{
    return m_red ? QColor(Qt::red) : PZColorManager::sharedManager().mainTextColor();
}

QSize StatusRowView::sizeHint() const
{
    return QSize(QFontMetrics(font()).horizontalAdvance(text()) + 2, kRowHeight);
}

void StatusRowView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    const QFontMetrics metrics(font());
    const QString head = m_caption + QStringLiteral(": ");
    const QRect area = rect().adjusted(int(kLeftPadding), 0, 0, 0);
    const QColor main = PZColorManager::sharedManager().mainTextColor();
    const QString shownHead = metrics.elidedText(head, Qt::ElideRight, area.width());
    painter.setPen(main);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, shownHead);
    const int headWidth = metrics.horizontalAdvance(shownHead);
    if (shownHead != head)
        return;
    const QRect valueArea = area.adjusted(headWidth, 0, 0, 0);
    painter.setPen(valueColor());
    painter.drawText(valueArea, Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(m_value, Qt::ElideRight, valueArea.width()));
}
