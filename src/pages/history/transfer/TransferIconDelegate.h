#pragma once

#include <QStyledItemDelegate>

#include <functional>

class QVTableView;

// Draws an icon column of a kit table: the row's background as every cell has it, then the
// icon named by `iconName` (TransferIcons) at the cell's left; nothing for an empty name.
class TransferIconDelegate : public QStyledItemDelegate
{
public:
    using IconName = std::function<QString(const QModelIndex &index)>;

    TransferIconDelegate(QVTableView *table, IconName iconName);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QVTableView *m_table;
    IconName m_iconName;
};
