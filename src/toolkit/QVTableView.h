#pragma once

#include "toolkit/QVTableRowView.h"

#include <QHash>
#include <QTableView>

#include <functional>
#include <utility>

// The kit's table: rows painted by QVTableRowView (normal, hover and selection colours,
// 1 point short of the row's top and bottom), cells drawn like QVTextFieldCell (the theme's
// text colour and fontPingfangRegular12, cellLeftPading in, centred vertically; a cell's
// Qt::ForegroundRole and horizontal Qt::TextAlignmentRole are honoured). Rows are selected
// whole; no grid.
//
// Row views are made on demand for the rows that are painted and configured by the row
// configurator (by default the standard odd/even background); they are made anew after
// the model's rows change, as a table reloading its rows does.
class QVTableView : public QTableView
{
    Q_OBJECT
public:
    using RowConfigurator = std::function<void(int row, QVTableRowView &rowView)>;

    explicit QVTableView(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;

    void setRowConfigurator(RowConfigurator configurator);
    QVTableRowView &rowView(int row);
    // Whether selected rows get the selection fill over their background.
    bool drawsSelection() const { return m_drawsSelection; }
    void setDrawsSelection(bool draws);
    double cellLeftPading() const { return m_cellLeftPading; }
    void setCellLeftPading(double padding);
    // The width a column needs to show its title (in the kit's header: on two lines at
    // most, inset like the header's cells) and the texts of `rows` rows from `firstRow` (all
    // rows by default) whole.
    int neededColumnWidth(int column, int firstRow = 0, int rows = -1) const;
    // The rows a view sizes its columns from: the first row on screen and as many as the
    // viewport shows (rows of the vertical header's default height, those cut at its edges
    // too), never fewer than `least` (a sample while the table is not laid out yet). Measuring every
    // row of a long list would hold the main thread for seconds.
    std::pair<int, int> shownRows(int least = kLeastShownRows) const;
    static constexpr int kLeastShownRows = 32;
    int hoveredRow() const { return m_hoveredRow; }

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;

private:
    void setHoveredRow(int row);
    void forgetRowViews();
    void updateRow(int row);

    RowConfigurator m_configurator;
    QHash<int, QVTableRowView> m_rowViews;
    int m_hoveredRow = -1;
    bool m_drawsSelection = true;
    double m_cellLeftPading = 30;
};
