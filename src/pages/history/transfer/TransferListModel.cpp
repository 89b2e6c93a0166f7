/*
 * Shows the manager's selected list as a flat table without copying its items. reload() fixes the
 * tab and the row count, while data() and iconName() fetch the list again on every call. Between
 * two reloads the contents can thus be newer than the row count, and both readers check the row
 * against the list. Whoever changes the list or the selected tab has to call reload() for the
 * views to follow.
 */
#include "pages/history/transfer/TransferListModel.h"

#include "cloud/QVDownloadManager.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "pages/history/transfer/TransferListCells.h"

TransferListModel::TransferListModel(QVDownloadManager *manager, QObject *parent)
    : QAbstractTableModel(parent)
    , m_manager(manager)
{
}

void TransferListModel::reload()
{
    // Tab and row count change together inside the reset, so views never combine the new tab with
    // the old count. A reset also invalidates the views' indexes.
    beginResetModel();
    m_tab = m_manager->selectIndex();
    const std::optional<TransferRecordList> list = m_manager->selectArray();
    m_rows = list ? int(list->size()) : 0;
    endResetModel();
}

int TransferListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells have no children in a table.
    return parent.isValid() ? 0 : m_rows;
}

int TransferListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(TransferListCells::columnIdentifiers().size());
}

QVariant TransferListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    // The manager's list may have changed since the last reload; a row beyond it is empty.
    const std::optional<TransferRecordList> list = m_manager->selectArray();
    // If the list shrank from 5 items to 3, rows 3 and 4 stay blank until the next reload. A null
    // entry is blank too.
    if (!list || index.row() >= list->size() || !list->at(index.row()))
        return QString();
    return TransferListCells::text(*list->at(index.row()), TransferListCells::columnIdentifiers().at(index.column()));
}

QString TransferListModel::iconName(const QModelIndex &index) const
{
    if (!index.isValid())
        return QString();
    const QString &id = TransferListCells::columnIdentifiers().at(index.column());
    const std::optional<TransferRecordList> list = m_manager->selectArray();
    // A row beyond the current list gives a null item, which leaves the status cell without an
    // icon.
    const TransferRecord item = list && index.row() < list->size() ? list->at(index.row()) : nullptr;
    if (id == QLatin1String("status"))
        return item ? TransferListCells::statusIconName(m_tab, item->cloundStatus) : QString();
    // Depends on the tab of the last reload alone, not on the item.
    if (id == QLatin1String("icon"))
        return m_tab == QVDownloadManager::CompleteList ? QStringLiteral("folder_ui") : QString();
    return QString();
}

QVariant TransferListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return {};
    return localizedString(TransferListCells::columnTitle(TransferListCells::columnIdentifiers().at(section)));
}
