/*
 * Draws a table from small QVTableRowView objects, one per row, made on first use. The delegate
 * asks rowView() for the state of a cell's row and paints from it, while mouse and selection
 * events change that state and repaint the rows concerned. The objects are stored by row number,
 * so the model signals connected in setModel() discard them all through forgetRowViews(), and
 * later calls to rowView() build them again.
 */
#include "toolkit/QVTableView.h"

#include "toolkit/OMBFontManeger.h"
#include "toolkit/PZColorManager.h"
#include "toolkit/PZHeightCenterTextFieldCell.h"
#include "toolkit/QVTableHeaderView.h"
#include "toolkit/TitleText.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cmath>

namespace {

// Rounding of the text measures.
constexpr int kMeasureSlack = 2;

class RowDelegate : public QStyledItemDelegate
{
public:
    explicit RowDelegate(QVTableView *table)
        : QStyledItemDelegate(table)
        , m_table(table)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QVTableRowView &row = m_table->rowView(index.row());
        const QRectF cell = option.rect;
        painter->save();
        row.drawBackgroundInRect(*painter, cell);
        if (row.isSelected() && m_table->drawsSelection())
            row.drawSelectionInRect(*painter, cell);

        QString text = index.data(Qt::DisplayRole).toString();
        if (!text.isEmpty()) {
            const QFont font = OMBFontManeger::sharedInstance().fontPingfangRegular12();
            PZHeightCenterTextFieldCell centring;
            centring.leftPading = m_table->cellLeftPading();
            const QRectF textRect = centring.adjustedFrameToVerticallyCenterText(cell, font);
            // Leading blanks indent a text; in a narrow column they go before any of the text.
            if (QFontMetricsF(font).horizontalAdvance(text) > textRect.width())
                text = text.trimmed();
            const QVariant foreground = index.data(Qt::ForegroundRole);
            // A foreground that does not convert to a brush leaves the theme's text colour.
            const QColor colour = foreground.canConvert<QBrush>() && foreground.isValid()
                                      ? foreground.value<QBrush>().color()
                                      : PZColorManager::sharedManager().mainTextColor();
            // Only the horizontal flags of the model's alignment are used, as textRect already
            // sets the vertical place. A model that gives none yields 0, and the text goes left.
            const Qt::Alignment horizontal =
                Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask;
            const QFontMetricsF metrics(font);
            painter->setFont(font);
            painter->setPen(colour);
            painter->drawText(textRect, int(horizontal ? horizontal : Qt::AlignLeft) | Qt::AlignTop | Qt::TextDontClip,
                              metrics.elidedText(text, Qt::ElideRight, textRect.width()));
        }
        painter->restore();
    }

private:
    QVTableView *m_table;
};

} // namespace

QVTableView::QVTableView(QWidget *parent)
    : QTableView(parent)
    , m_configurator([](int row, QVTableRowView &view) {
        view.normalBackgroundColor = QVTableRowView::standardBackgroundForRow(row);
    })
{
    setItemDelegate(new RowDelegate(this));
    setShowGrid(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Without tracking, move events come only while a button is held, and the hover colour would
    // not follow the mouse.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    verticalHeader()->hide();
    setFrameShape(QFrame::NoFrame);
}

void QVTableView::setModel(QAbstractItemModel *model)
{
    if (QAbstractItemModel *old = this->model())
        disconnect(old, nullptr, this, nullptr);
    QTableView::setModel(model);
    forgetRowViews();
    if (!model)
        return;
    connect(model, &QAbstractItemModel::modelReset, this, &QVTableView::forgetRowViews);
    connect(model, &QAbstractItemModel::layoutChanged, this, &QVTableView::forgetRowViews);
    connect(model, &QAbstractItemModel::rowsInserted, this, &QVTableView::forgetRowViews);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &QVTableView::forgetRowViews);
    connect(model, &QAbstractItemModel::rowsMoved, this, &QVTableView::forgetRowViews);
}

void QVTableView::setRowConfigurator(RowConfigurator configurator)
{
    m_configurator = std::move(configurator);
    forgetRowViews();
}

// Use the returned reference at once: forgetRowViews() destroys the object behind it.
QVTableRowView &QVTableView::rowView(int row)
{
    auto it = m_rowViews.find(row);
    if (it != m_rowViews.end())
        return *it;
    QVTableRowView view;
    if (m_configurator)
        m_configurator(row, view);
    // Selection and hover may have begun before this view existed, so both are read back here; a
    // new view starts with neither.
    if (selectionModel() && selectionModel()->isRowSelected(row, rootIndex()))
        view.setSelected(true);
    if (row == m_hoveredRow)
        view.mouseEntered();
    return *m_rowViews.insert(row, view);
}

void QVTableView::setDrawsSelection(bool draws)
{
    m_drawsSelection = draws;
    viewport()->update();
}

void QVTableView::setCellLeftPading(double padding)
{
    m_cellLeftPading = padding;
    viewport()->update();
}

// Takes the wider of the header title and the widest text in the rows asked for; a negative row
// count means up to the last row. With a widest text of 80.3, a cell padding of 12 and a narrower
// header, the result is ceil(104.3) + 2 = 107.
int QVTableView::neededColumnWidth(int column, int firstRow, int rows) const
{
    const QAbstractItemModel *source = model();
    if (!source || column < 0 || column >= source->columnCount())
        return 0;
    double needed = 0;
    if (const QHeaderView *header = horizontalHeader()) {
        const QString title = source->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        // The kit's header can break a title over two lines and is measured for that; a header
        // drawn by the style is measured on one line.
        if (const auto *kit = qobject_cast<const QVTableHeaderView *>(header); kit && kit->usesHeaderCells())
            needed = TitleText::twoLineWidth(title, header->font()) + 2 * kit->cellLeftPading();
        else
            needed = QFontMetricsF(header->font()).horizontalAdvance(title);
    }
    const QFontMetricsF metrics(OMBFontManeger::sharedInstance().fontPingfangRegular12());
    const int end = rows < 0 ? source->rowCount() : std::min(source->rowCount(), firstRow + rows);
    for (int row = std::max(0, firstRow); row < end; ++row) {
        // Trimmed because the delegate drops leading blanks in a narrow column, so an indent need
        // not widen it.
        const QString text = source->index(row, column).data(Qt::DisplayRole).toString().trimmed();
        if (!text.isEmpty())
            needed = std::max(needed, metrics.horizontalAdvance(text) + 2 * m_cellLeftPading);
    }
    return int(std::ceil(needed)) + kMeasureSlack;
}

std::pair<int, int> QVTableView::shownRows(int least) const
{
    const int first = std::max(0, rowAt(0));
    const int rowHeight = std::max(1, verticalHeader()->defaultSectionSize());
    // The second number is a count, not an end, and may run past the last row. A viewport 400 high
    // with 30-point rows gives 13 + 2 = 15, the 2 covering rows cut off at the top and bottom.
    return {first, std::max(least, viewport()->height() / rowHeight + 2)};
}

void QVTableView::forgetRowViews()
{
    m_rowViews.clear();
    // The hovered row's view is gone too; with -1 here the next mouse move marks its row again
    // even when the number is unchanged.
    m_hoveredRow = -1;
    viewport()->update();
}

void QVTableView::updateRow(int row)
{
    if (row < 0 || !model())
        return;
    viewport()->update(QRect(0, rowViewportPosition(row), viewport()->width(), rowHeight(row)));
}

// Here -1 means no row: coming in from outside there is nothing to leave, and going out there is
// nothing to enter.
void QVTableView::setHoveredRow(int row)
{
    if (row == m_hoveredRow)
        return;
    if (m_hoveredRow >= 0) {
        rowView(m_hoveredRow).mouseExited();
        updateRow(m_hoveredRow);
    }
    m_hoveredRow = row;
    if (row >= 0) {
        rowView(row).mouseEntered();
        updateRow(row);
    }
}

void QVTableView::mouseMoveEvent(QMouseEvent *event)
{
    QTableView::mouseMoveEvent(event);
    setHoveredRow(rowAt(int(event->position().y())));
}

bool QVTableView::viewportEvent(QEvent *event)
{
    // No move event follows once the mouse has left, so without this the last row would keep its
    // hover colour.
    if (event->type() == QEvent::Leave)
        setHoveredRow(-1);
    return QTableView::viewportEvent(event);
}

void QVTableView::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    QTableView::selectionChanged(selected, deselected);
    // The ranges yield one index per cell, so the set makes sure each row is handled once. The new
    // state is asked of the selection model, whichever of the two lists the row came from.
    QSet<int> rows;
    for (const QItemSelection &range : {selected, deselected}) {
        for (const QModelIndex &index : range.indexes())
            rows.insert(index.row());
    }
    for (const int row : rows) {
        rowView(row).setSelected(selectionModel()->isRowSelected(row, rootIndex()));
        updateRow(row);
    }
}
