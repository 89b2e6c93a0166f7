#pragma once

#include "foundation/store/StoreEntities.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class ComplianceUserTable;
class QVUserAndLimitRightVC;

// The user administration that the users tab and the rights tab share through their right
// panels: add and edit through the user dialog, lock, unlock, reset a password, and the
// panel's button states for the selected user. Both tabs behave alike because both run this.
//
// Each change is committed before it is audited and announced; a change the store refused is
// reported and neither audited nor announced. A lock or unlock is decided on the account as
// stored when it is made: one another program changed meanwhile (disabled, locked or unlocked
// already, gone) is told as it is, and nothing is audited. After a lock or unlock the table
// is read again and has no selection.
class UserAdministrationActions : public QObject
{
    Q_OBJECT
public:
    // `tab`: the compliance tab (ComplianceTabGate::Tab) whose right every action needs.
    UserAdministrationActions(ComplianceUserTable *table, QVUserAndLimitRightVC *panel, int tab, QObject *parent);

    // Wires the panel's five buttons to the actions below.
    void wirePanel();
    // lock, unlock, edit and reset: available (0) or dimmed (2) for the user; add is left alone.
    void updateButtonStatusWithUser(const std::optional<SystemUser> &user);
    // Reads the users again; a failed read is reported.
    void reloadUsers();
    // The same, keeping the selection (the tab shown again).
    void refreshUsers();

    void alterUserInfoWithType(int type);
    void lockUser();
    void unlockUser();
    void resetPassword();
    void dealResetPasswordWithUserName(const QString &username);

private:
    void setLocked(bool locked);

    ComplianceUserTable *m_table;
    int m_tab;
    QPointer<QVUserAndLimitRightVC> m_panel;
};
