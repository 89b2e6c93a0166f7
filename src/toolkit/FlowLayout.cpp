/*
 * Wraps layout items into rows. arrange does the whole job: it groups the shown items into rows,
 * sets their geometry only when asked to, and answers the height used in either case.
 * heightForWidth calls it to measure and setGeometry to place, so both follow the same wrapping
 * rules. Changing the items or an option invalidates the layout, which brings on a new pass.
 */
#include "toolkit/FlowLayout.h"

#include <QWidget>

#include <algorithm>

FlowLayout::FlowLayout(QWidget *parent, int horizontalSpacing, int verticalSpacing)
    : QLayout(parent)
    , m_horizontalSpacing(horizontalSpacing)
    , m_verticalSpacing(verticalSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // takeAt answers null once the list is empty, which ends the loop. Deleting a widget's item
    // leaves the widget itself to its parent.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::setRowAlignment(Qt::Alignment alignment)
{
    m_rowAlignment = alignment;
    invalidate();
}

void FlowLayout::setLastItemTrailing(bool trailing)
{
    m_lastItemTrailing = trailing;
    invalidate();
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
    invalidate();
}

int FlowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem *item : m_items) {
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    }
    const QMargins margins = contentsMargins();
    size += QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
    // arrange takes the margins off the width again, so they have to be in it before the height is
    // asked for.
    return size.expandedTo(QSize(0, heightForWidth(size.width())));
}

QSize FlowLayout::sizeHint() const
{
    int width = 0;
    int height = 0;
    int shown = 0;
    for (const QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        // The gap is counted before each shown item except the first: widths of 40 and 60 with a
        // gap of 8 give 108.
        width += hint.width() + (shown++ ? m_horizontalSpacing : 0);
        height = std::max(height, hint.height());
    }
    const QMargins margins = contentsMargins();
    return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true, &m_rows);
}

int FlowLayout::arrange(const QRect &rect, bool place, int *rows) const
{
    const QMargins margins = contentsMargins();
    const QRect area = rect.marginsRemoved(margins);
    const bool alignRight = m_rowAlignment & Qt::AlignRight;

    // Rows of items, each as wide as its size hint (never narrower than its minimum).
    struct Row
    {
        QList<std::pair<QLayoutItem *, QSize>> items;
        int width = 0;
        int height = 0;
    };
    QList<Row> laid(1);
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize size = item->sizeHint().expandedTo(item->minimumSize());
        Row *row = &laid.last();
        const int needed = row->items.isEmpty() ? size.width() : row->width + m_horizontalSpacing + size.width();
        // The first item of a row is taken however wide it is, so wrapping never leaves an empty
        // row behind. In 200 pixels with a gap of 8, items of 90, 90 and 60 make a row of 188 and
        // a second one of 60, as 188 + 8 + 60 is 256.
        if (!row->items.isEmpty() && needed > area.width()) {
            laid.append(Row());
            // append may move the rows in memory, so the pointer has to be fetched again.
            row = &laid.last();
        }
        row->width = row->items.isEmpty() ? size.width() : row->width + m_horizontalSpacing + size.width();
        row->height = std::max(row->height, size.height());
        row->items.append({item, size});
    }
    if (laid.last().items.isEmpty())
        laid.removeLast();

    int y = area.top();
    for (const Row &row : laid) {
        if (place) {
            int x = alignRight ? area.left() + std::max(0, area.width() - row.width) : area.left();
            for (const auto &[item, size] : row.items) {
                // A single item wider than the layout gets the whole width.
                const int width = std::min(size.width(), std::max(area.width(), 0));
                // The max only ever pushes the item right, so it cannot land on its neighbour:
                // with 300 pixels from 0 and x at 100, an item 40 wide goes to 260.
                if (m_lastItemTrailing && &row == &laid.last() && item == row.items.last().first)
                    x = std::max(x, area.left() + area.width() - width);
                item->setGeometry(QRect(QPoint(x, y + (row.height - size.height()) / 2), QSize(width, size.height())));
                x += width + m_horizontalSpacing;
            }
        }
        y += row.height + m_verticalSpacing;
    }
    if (rows)
        *rows = int(laid.size());
    // The loop also added a gap after the last row, which comes off here: rows of 20 and 24 with a
    // gap of 6 use 50.
    const int used = laid.isEmpty() ? 0 : y - m_verticalSpacing - area.top();
    return used + margins.top() + margins.bottom();
}
