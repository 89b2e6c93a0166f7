#pragma once

#include "foundation/store/StoreEntities.h"
#include "toolkit/QVBaseViewController.h"

#include <QPointer>

#include <optional>

class ComplianceUserTable;
class QVTableView;
class QVUserAndLimitRightVC;
class UserAdministrationActions;

// Tab 2: every compliance user, with adding and editing through the user dialog and locking,
// unlocking and resetting a password here (UserAdministrationActions, shared with the rights
// tab).
class QVCFRUserViewController : public QVBaseViewController
{
    Q_OBJECT
public:
    explicit QVCFRUserViewController(QWidget *parent = nullptr);
    ~QVCFRUserViewController() override;

    // The right panel whose buttons act on this page; set before the view loads.
    void setRightVC(QVUserAndLimitRightVC *rightVC) { m_rightVC = rightVC; }
    QVTableView *tableView() const;
    const QList<SystemUser> &userList() const;

    // Reloads the list half a second later (as after "user_added"), or now.
    void loadUser();
    void reloadUsersNow();

protected:
    void viewDidLoad() override;
    void viewWillAppear() override;

private:
    ComplianceUserTable *m_tableView = nullptr;
    UserAdministrationActions *m_actions = nullptr;
    QPointer<QVUserAndLimitRightVC> m_rightVC;
};
