#pragma once

#include "foundation/store/StoreEntities.h"
#include "foundation/store/StoreResult.h"
#include "toolkit/QVTableView.h"

#include <QList>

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
    // Reads every user again, the selected one staying selected while it is stored: whenever
    // the tab is shown, it shows the accounts as stored then, another program's changes too.
    StoreResult refreshUsers();
    // The selected user as stored now, its row brought up to date; empty when none is
    // selected or it is stored no more (the list is then read again). A store that cannot be
    // read leaves the row as it was shown.
    std::optional<SystemUser> refreshSelectedUser();
    const QList<SystemUser> &users() const;
    std::optional<SystemUser> selectedUser() const;
    void selectUser(const QString &username);
    // Shows a user as changed elsewhere without reading the store again.
    void replaceUser(const SystemUser &user);
    // The widths the columns take whenever the tab is shown again: wide enough for the
    // titles and for the texts of the rows on screen and of those shown before since the
    // users were read (only what is shown is measured, however many users there are).
    void applyColumnWidths();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // What the texts measured since the users were read need, by column.
    QList<int> m_neededWidths;
};
