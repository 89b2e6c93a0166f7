/*
 * Feeds the history table from a list of rows that is already filtered and sorted, and asks
 * HistoryCells for the texts and icons. The model neither filters nor sorts. A whole new list
 * comes in through setRows() as a reset, while replaceRow() and redraw() only announce changed
 * cells, so selection and scroll position survive them.
 */
#include "pages/history/list/HistoryTableModel.h"

#include "foundation/i18n/LocalizedStringManager.h"
#include "pages/history/list/HistoryCells.h"
#include "toolkit/PZColorManager.h"

#include <QColor>

void HistoryTableModel::setRows(QList<HistoryRow> rows)
{
    // The swap has to lie between the two reset calls; views then drop their indexes and
    // selection, and the list view clears its chosen rows on the same signal.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void HistoryTableModel::redraw()
{
    // An empty list has no last row: index(-1, ...) would be invalid.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, columnCount() - 1));
}

bool HistoryTableModel::replaceRow(const HistoryRow &row)
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).logid == row.logid) {
            // The row keeps its position even if its new values would sort or filter differently.
            m_rows[i] = row;
            emit dataChanged(index(i, 0), index(i, columnCount() - 1));
            return true;
        }
    }
    return false;
}

int HistoryTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int HistoryTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(HistoryCells::columnIdentifiers().size());
}

QVariant HistoryTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const HistoryRow &row = m_rows.at(index.row());
    const QString &id = HistoryCells::columnIdentifiers().at(index.column());
    const bool signColumn = id == QLatin1String("sign");
    switch (role) {
    case Qt::DisplayRole:
        if (signColumn) {
            // Local data sets: a stored signature; cloud-only records: the cloud's flag.
            const bool isSigned = row.hasLocalData ? row.isSigned : row.signed1 != 0;
            return isSigned ? QStringLiteral("✔") : QString();
        }
        return HistoryCells::text(row, id);
    case Qt::ForegroundRole:
        // Warning cells are red, and the other cells take the theme's text colour, asked for at
        // each drawing so that redraw() picks up a change.
        if (HistoryCells::isWarning(row, id))
            return QColor(Qt::red);
        return PZColorManager::sharedManager().mainTextColor();
    case Qt::TextAlignmentRole:
        if (signColumn)
            return int(Qt::AlignCenter);
        return {};
    case Qt::ToolTipRole:
        if (id == QLatin1String("wherreId"))
            return localizedString(row.pdfUrl.isEmpty() ? QStringLiteral("上传到云端") : QStringLiteral("已上传"));
        if (id == QLatin1String("reportId") && !row.pdfUrl.isEmpty())
            return localizedString(QStringLiteral("打开报告文件夹"));
        // Text columns repeat their text as tooltip, which lets a cut-off name be read in full.
        return HistoryCells::text(row, id);
    default:
        return {};
    }
}

QVariant HistoryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The range test protects the at() lookup below, which must not be given an index outside the
    // list.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return {};
    return localizedString(HistoryCells::columnTitle(HistoryCells::columnIdentifiers().at(section)));
}

QString HistoryTableModel::iconName(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QString();
    return HistoryCells::iconName(m_rows.at(index.row()), HistoryCells::columnIdentifiers().at(index.column()));
}
