#pragma once

#include <QAbstractTableModel>

class QVDownloadManager;

// The rows of the transfer list: the manager's list for its selectIndex, read afresh on every
// reload (the lists belong to the manager, which moves items between them).
class TransferListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TransferListModel(QVDownloadManager *manager, QObject *parent = nullptr);

    // Takes the current list of the manager's selected tab.
    void reload();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The image name of a cell of an icon column; empty for none.
    QString iconName(const QModelIndex &index) const;

private:
    QVDownloadManager *m_manager;
    qint64 m_tab = -1;
    int m_rows = 0;
};
