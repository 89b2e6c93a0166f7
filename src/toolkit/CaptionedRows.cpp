#include "toolkit/CaptionedRows.h"

#include <QEvent>
#include <QGridLayout>
#include <QWidget>

#include <algorithm>

namespace {

// A field's layout item: its preferred width is its maximum width, so that a left-aligned
// field keeps that width where the column has room for it.
class PreferredWidthItem : public QWidgetItem
{
public:
    using QWidgetItem::QWidgetItem;

    QSize sizeHint() const override
    {
        const QSize hint = QWidgetItem::sizeHint();
        const int maximum = widget()->maximumWidth();
        return maximum < QWIDGETSIZE_MAX ? QSize(std::max(maximum, minimumSize().width()), hint.height()) : hint;
    }
};

int leastWidth(const QWidget *widget)
{
    return std::max(widget->minimumWidth(), widget->minimumSizeHint().width());
}

} // namespace

CaptionedRows::CaptionedRows(QWidget *host, int captionWidth, int horizontalSpacing, int verticalSpacing)
    : QObject(host)
    , m_host(host)
    , m_grid(new QGridLayout(host))
    , m_captionWidth(captionWidth)
{
    m_grid->setHorizontalSpacing(horizontalSpacing);
    m_grid->setVerticalSpacing(verticalSpacing);
    host->installEventFilter(this);
}

void CaptionedRows::addRow(QWidget *caption, QWidget *field)
{
    Row row{caption, field, caption ? new QWidgetItem(caption) : nullptr, field ? new PreferredWidthItem(field) : nullptr};
    for (QWidget *widget : {caption, field}) {
        if (widget && widget->parentWidget() != m_host)
            widget->setParent(m_host);
    }
    m_rows.append(row);
    m_placed = false;
    fit();
}

void CaptionedRows::setRowVisible(QWidget *field, bool visible)
{
    for (const Row &row : std::as_const(m_rows)) {
        if (row.field != field)
            continue;
        if (row.caption)
            row.caption->setVisible(visible);
        field->setVisible(visible);
    }
    fit();
}

bool CaptionedRows::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host
        && (event->type() == QEvent::Resize || event->type() == QEvent::Show || event->type() == QEvent::LayoutRequest))
        fit();
    return QObject::eventFilter(watched, event);
}

void CaptionedRows::fit()
{
    if (m_fitting)
        return;
    m_fitting = true;
    int captions = 0;
    int fields = 0;
    for (const Row &row : std::as_const(m_rows)) {
        if (row.caption && !row.caption->isHidden())
            captions = std::max(captions, row.caption->sizeHint().width());
        if (row.field && !row.field->isHidden())
            fields = std::max(fields, leastWidth(row.field));
    }
    const QMargins margins = m_grid->contentsMargins();
    const int room = m_host->width() - margins.left() - margins.right() - m_grid->horizontalSpacing();
    const bool stacked = captions + fields > room;
    if (!m_placed || stacked != m_stacked)
        place(stacked);
    // Side by side, the caption column takes its width where the fields leave room for it.
    const int column = stacked ? 0 : std::clamp(room - fields, captions, std::max(captions, m_captionWidth));
    if (m_grid->columnMinimumWidth(0) != column)
        m_grid->setColumnMinimumWidth(0, column);
    m_fitting = false;
}

void CaptionedRows::place(bool stacked)
{
    for (const Row &row : std::as_const(m_rows)) {
        for (QWidgetItem *item : {row.captionItem, row.fieldItem}) {
            if (item && m_grid->indexOf(item) >= 0)
                m_grid->removeItem(item);
        }
    }
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    int line = 0;
    for (const Row &row : std::as_const(m_rows)) {
        if (stacked) {
            if (row.captionItem)
                m_grid->addItem(row.captionItem, line++, 0, 1, 2, left);
            if (row.fieldItem)
                m_grid->addItem(row.fieldItem, line++, 0, 1, 2, left);
        } else {
            if (row.captionItem)
                m_grid->addItem(row.captionItem, line, 0, 1, 1, left);
            if (row.fieldItem)
                m_grid->addItem(row.fieldItem, line, row.captionItem ? 1 : 0, 1, row.captionItem ? 1 : 2, left);
            ++line;
        }
    }
    m_grid->setColumnStretch(0, 0);
    m_grid->setColumnStretch(1, 1);
    // The rows keep to the top of a higher host.
    if (m_stretchRow >= 0)
        m_grid->setRowStretch(m_stretchRow, 0);
    m_stretchRow = line;
    m_grid->setRowStretch(m_stretchRow, 1);
    m_stacked = stacked;
    m_placed = true;
}
