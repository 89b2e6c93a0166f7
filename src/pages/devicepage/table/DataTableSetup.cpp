#include "pages/devicepage/table/DataTableSetup.h"

#include "toolkit/QVTableHeaderView.h"
#include "toolkit/QVTableView.h"

#include <QPalette>

namespace DataTableSetup {

namespace {

constexpr int kTableHeaderHeight = 41;
constexpr int kTableRowHeight = 42;
constexpr double kCellInset = 5;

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
    table.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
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

void applyColumnWidths(QVTableView &table, int width)
{
    const auto unitsOf = [](int column) { return column == DataTableModel::Date ? 2 : 1; };
    int units = 0;
    for (int column = 0; column < DataTableModel::ColumnCount; ++column)
        units += table.isColumnHidden(column) ? 0 : unitsOf(column);
    if (units == 0 || width <= 0)
        return;
    const int unit = width / units;
    for (int column = 0; column < DataTableModel::ColumnCount; ++column)
        table.setColumnWidth(column, unitsOf(column) * unit);
}

} // namespace DataTableSetup
