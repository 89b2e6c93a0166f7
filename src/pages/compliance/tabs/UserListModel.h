#pragma once

#include "foundation/store/StoreEntities.h"

#include <QAbstractTableModel>
#include <QList>

// The rows of the users tab: user name, full name, position, type and status, each user as
// stored.
class UserListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Username, Name, Position, Type, Status, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    void setUsers(QList<SystemUser> users);
    const QList<SystemUser> &users() const { return m_users; }
    // Takes over a changed user in its row (found by user name), keeping the selection.
    void replaceUser(const SystemUser &user);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<SystemUser> m_users;
};
