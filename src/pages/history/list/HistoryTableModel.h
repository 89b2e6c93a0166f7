#pragma once

#include "pages/history/list/HistoryRow.h"

#include <QAbstractTableModel>
#include <QList>

// The rows the history table shows (`datas`), in display order; texts are made when a cell
// is drawn.
class HistoryTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    const QList<HistoryRow> &rows() const { return m_rows; }
    void setRows(QList<HistoryRow> rows);
    // Redraws every cell from the same rows.
    void redraw();
    // Replaces the row of `row.logid` in place; false when it is not shown.
    bool replaceRow(const HistoryRow &row);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The image name of a cell of an icon column; empty for none.
    QString iconName(const QModelIndex &index) const;

private:
    QList<HistoryRow> m_rows;
};
