#include "toolkit/CaptionedRows.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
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

// A field without a width limit fills its cell; others keep their width at the left.
Qt::Alignment fieldAlignment(const QWidget *field)
{
    return field->maximumWidth() < QWIDGETSIZE_MAX ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignVCenter;
}

// The alignment of a caption's grid item. A caption that wraps takes its cell's whole width
// and places its lines itself: narrowed to its own size hint, it would wrap where the cell
// has room, onto lines the row was not made high enough for.
Qt::Alignment itemAlignment(QWidget *caption, Qt::Alignment wanted)
{
    auto *label = qobject_cast<QLabel *>(caption);
    if (!label || !label->wordWrap())
        return wanted;
    label->setAlignment((wanted & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
    return wanted & Qt::AlignVertical_Mask;
}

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
    // The host takes the width it is given, also below what the current arrangement needs:
    // that is when the fields go under their captions.
    m_grid->setSizeConstraint(QLayout::SetNoConstraint);
    m_grid->setHorizontalSpacing(horizontalSpacing);
    m_grid->setVerticalSpacing(verticalSpacing);
    host->installEventFilter(this);
}

void CaptionedRows::addRow(QWidget *caption, QWidget *field)
{
    Row row{caption, field, caption ? new QWidgetItem(caption) : nullptr, field ? new PreferredWidthItem(field) : nullptr};
    for (QWidget *widget : {caption, field}) {
        if (!widget)
            continue;
        if (widget->parentWidget() != m_host)
            widget->setParent(m_host);
        // As a layout shows the widgets added to it: one made after its host was shown
        // would stay hidden, unless hidden on purpose.
        if (!widget->testAttribute(Qt::WA_WState_ExplicitShowHide))
            widget->show();
    }
    m_rows.append(row);
    m_placed = false;
    fit();
}

void CaptionedRows::addWideRow(QWidget *caption, QWidget *field)
{
    addRow(caption, field);
    m_rows.last().wide = true;
    m_placed = false;
    fit();
}

void CaptionedRows::endLine()
{
    if (!m_rows.isEmpty())
        m_rows.last().endsLine = true;
    m_placed = false;
    fit();
}

void CaptionedRows::setCaptionAlignment(Qt::Alignment alignment)
{
    m_captionAlignment = alignment;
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

void CaptionedRows::setPairsPerLine(int pairs, int gap)
{
    m_pairsPerLine = std::max(1, pairs);
    m_pairGap = gap;
    m_placed = false;
    fit();
}

void CaptionedRows::setLeastHeight(int height)
{
    m_leastHeight = height;
    fit();
}

void CaptionedRows::fit()
{
    if (m_fitting)
        return;
    m_fitting = true;
    int captions = 0;
    int fields = 0;
    int wideFields = 0;
    for (const Row &row : std::as_const(m_rows)) {
        if (row.caption && !row.caption->isHidden())
            captions = std::max(captions, row.caption->sizeHint().width());
        if (row.field && !row.field->isHidden())
            (row.wide ? wideFields : fields) = std::max(row.wide ? wideFields : fields, leastWidth(row.field));
    }
    const QMargins margins = m_grid->contentsMargins();
    const int spacing = m_grid->horizontalSpacing();
    const int room = m_host->width() - margins.left() - margins.right();
    int pairs = m_pairsPerLine;
    while (pairs > 0 && (pairs * (captions + spacing + fields) + (pairs - 1) * (2 * spacing + m_pairGap) > room
                         || captions + spacing + wideFields > room))
        --pairs;
    if (!m_placed || pairs != m_pairs)
        place(pairs);
    // Side by side, the caption columns take their width where the fields leave room.
    const int share = pairs == 0 ? 0 : (room - (pairs - 1) * (2 * spacing + m_pairGap)) / pairs - spacing - fields;
    const int column = pairs == 0 ? 0 : std::clamp(share, captions, std::max(captions, m_captionWidth));
    for (int pair = 0; pair < std::max(1, m_pairsPerLine); ++pair) {
        const int width = pair < pairs ? column : 0;
        if (m_grid->columnMinimumWidth(pair * 3) != width)
            m_grid->setColumnMinimumWidth(pair * 3, width);
        const int gap = pair + 1 < pairs ? m_pairGap : 0;
        if (m_grid->columnMinimumWidth(pair * 3 + 2) != gap)
            m_grid->setColumnMinimumWidth(pair * 3 + 2, gap);
    }
    // An explicit least height would stand in for the rows' own where they need more, so it
    // is set only where they need less.
    const int least = m_grid->minimumSize().height() < m_leastHeight ? m_leastHeight : 0;
    if (m_host->minimumHeight() != least)
        m_host->setMinimumHeight(least);
    m_fitting = false;
}

void CaptionedRows::place(int pairs)
{
    for (const Row &row : std::as_const(m_rows)) {
        for (QWidgetItem *item : {row.captionItem, row.fieldItem}) {
            if (item && m_grid->indexOf(item) >= 0)
                m_grid->removeItem(item);
        }
    }
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment vertical = m_captionAlignment & Qt::AlignVertical_Mask;
    const Qt::Alignment captionSide =
        (m_captionAlignment & Qt::AlignHorizontal_Mask) | (vertical ? vertical : Qt::AlignVCenter);
    int line = 0;
    int index = 0;
    for (const Row &row : std::as_const(m_rows)) {
        if (pairs == 0) {
            if (row.captionItem)
                m_grid->addItem(row.captionItem, line++, 0, 1, 2, itemAlignment(row.caption, left));
            if (row.fieldItem)
                m_grid->addItem(row.fieldItem, line++, 0, 1, 2, fieldAlignment(row.field));
            continue;
        }
        if (row.wide && index % pairs != 0) {
            ++line;
            index = 0;
        }
        // Pair p: caption in column 3p, field in 3p + 1, the gap to the next pair in 3p + 2.
        const int at = index % pairs * 3;
        const int span = row.wide ? pairs * 3 - 2 : 1;
        if (row.captionItem)
            m_grid->addItem(row.captionItem, line, at, 1, 1, itemAlignment(row.caption, captionSide));
        if (row.fieldItem)
            m_grid->addItem(row.fieldItem, line, row.captionItem ? at + 1 : at, 1, row.captionItem ? span : span + 1,
                            fieldAlignment(row.field));
        if (row.wide || row.endsLine || ++index % pairs == 0) {
            ++line;
            index = 0;
        }
    }
    if (pairs > 0 && index != 0)
        ++line;
    // The pairs keep to the left: the column after the last field takes what is left over.
    // Under one another, captions and fields take the whole line, so that a long caption
    // wraps only where the form is too narrow for it (fields with a width of their own keep
    // to the left).
    const int columns = std::max(1, m_pairsPerLine) * 3;
    const int stretched = pairs == 0 ? 1 : pairs * 3 - 1;
    for (int column = 0; column < columns; ++column)
        m_grid->setColumnStretch(column, column == stretched ? 1 : 0);
    // The rows keep to the top of a higher host.
    if (m_stretchRow >= 0)
        m_grid->setRowStretch(m_stretchRow, 0);
    m_stretchRow = line;
    m_grid->setRowStretch(m_stretchRow, 1);
    m_pairs = pairs;
    m_placed = true;
    // The host's height changes with the arrangement: its parent lays out again.
    m_host->updateGeometry();
}
