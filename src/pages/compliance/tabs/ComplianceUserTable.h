#pragma once

#include "foundation/store/StoreEntities.h"
#include "foundation/store/StoreResult.h"
#include "toolkit/QVTableView.h"

#include <optional>

class UserListModel;

// The list of compliance users that the users, rights and sign-meanings tabs show: user
// name, full name, position, type and status, one 42-point row per user in the store's
// order, rows selected one at a time.
class ComplianceUserTable : public QVTableView
{
    Q_OBJECT
public:
    explicit ComplianceUserTable(QWidget *parent = nullptr);

    // Reads every user again and clears the selection. A failed read empties the list and
    // says why.
    StoreResult reloadUsers();
    const QList<SystemUser> &users() const;
    std::optional<SystemUser> selectedUser() const;
    void selectUser(const QString &username);
    // Shows a user as changed elsewhere without reading the store again.
    void replaceUser(const SystemUser &user);
    // The widths the columns take whenever the tab is shown again.
    void applyColumnWidths();
};
