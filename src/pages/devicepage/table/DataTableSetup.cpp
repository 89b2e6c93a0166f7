#include "pages/devicepage/table/DataTableSetup.h"

#include "toolkit/OMBFontManeger.h"
#include "toolkit/QVTableHeaderView.h"
#include "toolkit/QVTableView.h"
#include "toolkit/TitleText.h"

#include <QFontMetricsF>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace DataTableSetup {

namespace {

constexpr int kTableHeaderHeight = 41;
constexpr int kTableRowHeight = 42;
constexpr double kCellInset = 5;
// Rows measured at either end of a long table for the width its texts need.
constexpr int kMeasuredRows = 100;
// Rounding of the text measures.
constexpr int kWidthSlack = 2;

} // namespace

void setupTable(QVTableView &table, DataTableModel &model)
{
    auto *header = new QVTableHeaderView(Qt::Horizontal, &table);
    header->setCellLeftPading(kCellInset);
    header->setFixedHeight(kTableHeaderHeight);
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setStretchLastSection(false);
    table.setHorizontalHeader(header);
    table.setModel(&model);
    table.setCellLeftPading(kCellInset);
    table.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table.verticalHeader()->setDefaultSectionSize(kTableRowHeight);
    table.setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table.setEditTriggers(QAbstractItemView::NoEditTriggers);
    table.viewport()->setAutoFillBackground(false);
    QPalette palette = table.palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    table.setPalette(palette);
}

void applyColumnVisibility(QVTableView &table, const DataTableModel &model, bool lightVisible)
{
    table.setColumnHidden(DataTableModel::Light, !lightVisible);
    table.setColumnHidden(DataTableModel::Humidity, !model.humidityVisible());
}

int neededWidth(const QVTableView &table, int column)
{
    const QAbstractItemModel *model = table.model();
    if (!model)
        return 0;
    const QFont headerFont = table.horizontalHeader()->font();
    const QString title = model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    double needed = TitleText::twoLineWidth(title, headerFont);
    // The cells: the texts of the first and last rows stand for the rest (dates and
    // numbers keep their length through a recording).
    const QFontMetricsF cellMetrics(OMBFontManeger::sharedInstance().fontPingfangRegular12());
    const int rows = model->rowCount();
    for (int row = 0; row < rows; ++row) {
        if (row == kMeasuredRows && rows > 2 * kMeasuredRows)
            row = rows - kMeasuredRows;
        needed = std::max(needed,
                          cellMetrics.horizontalAdvance(model->index(row, column).data().toString().trimmed()));
    }
    return int(std::ceil(needed + 2 * kCellInset)) + kWidthSlack;
}

void applyColumnWidths(QVTableView &table, int width)
{
    const auto unitsOf = [](int column) { return column == DataTableModel::Date ? 2 : 1; };
    QList<int> shown;
    for (int column = 0; column < DataTableModel::ColumnCount; ++column) {
        if (!table.isColumnHidden(column))
            shown.append(column);
    }
    if (shown.isEmpty() || width <= 0)
        return;
    QList<int> needed(DataTableModel::ColumnCount, 0);
    for (int column : std::as_const(shown))
        needed[column] = neededWidth(table, column);

    // The proportion 1:2:1:1 across the width, except that no column gets less than its
    // title (on two lines at most) and its texts need; the others share what is left. When
    // even that is more than the width, the table scrolls sideways.
    QList<int> fixed;
    int unit = 0;
    for (bool changed = true; changed;) {
        changed = false;
        int rest = width;
        int units = 0;
        for (int column : std::as_const(shown)) {
            if (fixed.contains(column))
                rest -= needed[column];
            else
                units += unitsOf(column);
        }
        unit = units > 0 ? std::max(0, rest) / units : 0;
        for (int column : std::as_const(shown)) {
            if (!fixed.contains(column) && unitsOf(column) * unit < needed[column]) {
                fixed.append(column);
                changed = true;
            }
        }
    }
    for (int column = 0; column < DataTableModel::ColumnCount; ++column)
        table.setColumnWidth(column, fixed.contains(column) ? needed[column] : unitsOf(column) * unit);
}

} // namespace DataTableSetup
