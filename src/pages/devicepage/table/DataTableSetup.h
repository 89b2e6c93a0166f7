#pragma once

#include "pages/devicepage/table/DataTableModel.h"

class QVTableView;

// What the one-logger table and each table of the several-logger strip share: the kit's
// table with its faint header (41 high, titles 5 in), rows of 42 with the odd-row band,
// cells 5 in, a transparent background, and the model of one logger's rows.
namespace DataTableSetup {

void setupTable(QVTableView &table, DataTableModel &model);

// The light column shows only where asked; the humidity column only for loggers that have
// one.
void applyColumnVisibility(QVTableView &table, const DataTableModel &model, bool lightVisible);

// Widths of the visible columns filling `width`: the date column two units, every other
// column one, but never less than the column's title (on two lines at most) and its texts
// (without leading blanks) need; the table scrolls sideways when those need more than `width`.
void applyColumnWidths(QVTableView &table, int width);

} // namespace DataTableSetup
