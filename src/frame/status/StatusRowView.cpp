/*
 * Draws one "caption: value" line that breaks into two when the column is too narrow. setTexts
 * stores the parts and asks for a new layout; the layout then calls heightForWidth, and paintEvent
 * draws to match. Both decide through fitsOneLine, so the height reserved and the text drawn
 * agree. The measured text width is cached and must be dropped whenever the text or font changes.
 */
#include "frame/status/StatusRowView.h"

#include "toolkit/OMBFontManeger.h"
#include "toolkit/PZColorManager.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

StatusRowView::StatusRowView(QWidget *parent)
    : QWidget(parent)
{
    setFont(OMBFontManeger::sharedInstance().fontPingfangRegular12());
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Without this flag layouts would not call heightForWidth, and a row would get no room for its
    // second line.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void StatusRowView::setTexts(const QString &caption, const QString &value, bool red)
{
    m_caption = caption;
    m_value = value;
    m_red = red;
    // Dropped before updateGeometry, so that the layout measures the new text.
    m_textAdvance.reset();
    setToolTip(text());
    updateGeometry();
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

int StatusRowView::textAdvance() const
{
    // Layouts ask a row's height for many widths while the status column settles, and
    // shaping its text for each held the device page's first showing.
    if (!m_textAdvance)
        m_textAdvance = QFontMetrics(font()).horizontalAdvance(text());
    return *m_textAdvance;
}

void StatusRowView::changeEvent(QEvent *event)
{
    // The cached width was measured with the old font.
    if (event->type() == QEvent::FontChange)
        m_textAdvance.reset();
    QWidget::changeEvent(event);
}

QSize StatusRowView::sizeHint() const
{
    return QSize(textAdvance() + 2, kRowHeight);
}

QSize StatusRowView::minimumSizeHint() const
{
    // A minimum width of zero lets the column get narrower than the text, which then wraps or is
    // elided.
    return QSize(0, kRowHeight);
}

bool StatusRowView::fitsOneLine(int width) const
{
    // A text 100 pixels wide fits from a width of 100 plus the left padding, that width included.
    return textAdvance() <= width - int(kLeftPadding);
}

int StatusRowView::heightForWidth(int width) const
{
    // Two lines are the most a row takes; paintEvent elides what is still too long.
    return fitsOneLine(width) ? kRowHeight : 2 * kRowHeight;
}

void StatusRowView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    const QFontMetrics metrics(font());
    const QString head = m_caption + QStringLiteral(": ");
    const QRect area = rect().adjusted(int(kLeftPadding), 0, 0, 0);
    const QColor main = PZColorManager::sharedManager().mainTextColor();
    if (!fitsOneLine(width())) {
        // The caption on the first line, the value indented below it.
        const QRect first(area.left(), 0, area.width(), kRowHeight);
        // Only the left edge moves, so the indent also shortens the width the value is elided to.
        const QRect second = QRect(area.left(), kRowHeight, area.width(), kRowHeight).adjusted(kValueIndent, 0, 0, 0);
        painter.setPen(main);
        painter.drawText(first, Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(head, Qt::ElideRight, first.width()));
        painter.setPen(valueColor());
        painter.drawText(second, Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(m_value, Qt::ElideRight, second.width()));
        return;
    }
    painter.setPen(main);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, head);
    // The value starts where the caption ends, drawn separately for its own color. Nothing is
    // elided here because the whole text is known to fit.
    const QRect valueArea = area.adjusted(metrics.horizontalAdvance(head), 0, 0, 0);
    painter.setPen(valueColor());
    painter.drawText(valueArea, Qt::AlignLeft | Qt::AlignVCenter, m_value);
}
