#pragma once

#include "foundation/store/StoreEntities.h"
#include "frame/compliance/UserRightsChanges.h"
#include "toolkit/QVBaseViewController.h"

#include <QPointer>

#include <optional>

class ComplianceUserTable;
class QGridLayout;
class QListWidget;
class QVCustomButton;
class QVTableView;
class QVUserAndLimitRightVC;
class UserAdministrationActions;

// Tab 3: the rights of the selected user, held and not held, granted and revoked one at a
// time or all at once; and, through the shared right panel, the same user administration as
// the users tab. An administrator's rights show but cannot be changed: administrators hold
// every right whatever their stored bits say.
class QVCFRLimitViewController : public QVBaseViewController
{
    Q_OBJECT
public:
    explicit QVCFRLimitViewController(QWidget *parent = nullptr);
    ~QVCFRLimitViewController() override;

    // The right panel whose buttons act on this page; set before the view loads.
    void setRightVC(QVUserAndLimitRightVC *rightVC) { m_rightVC = rightVC; }

    QVTableView *tableView() const;
    const QList<SystemUser> &userList() const;
    QListWidget *permissionTableView() const { return m_permissionTableView; }
    QListWidget *hadPermissionTableView() const { return m_hadPermissionTableView; }
    QVCustomButton *hadOneButton() const { return m_hadOneButton; }
    QVCustomButton *hadAllButton() const { return m_hadAllButton; }
    QVCustomButton *delOneButton() const { return m_delOneButton; }
    QVCustomButton *delAllButton() const { return m_delAllButton; }
    // The rights the selected user lacks (auth1) and holds (auth2), in bit order.
    const QList<UserRightsChanges::RightDescriptor> &auth1() const { return m_auth1; }
    const QList<UserRightsChanges::RightDescriptor> &auth2() const { return m_auth2; }

    // Reloads the users half a second later (as after "user_added"), or now.
    void loadUser();
    void reloadUsersNow();

    void hadOneClick();
    void hadAllClick();
    void delOneClick();
    void delAllClick();

    bool eventFilter(QObject *watched, QEvent *event) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear() override;

private:
    // The two lists with their captions and buttons side by side where the tab is wide
    // enough for both, else the rights held under the rights not held.
    void arrangeRights();
    void userSelectionChanged();
    void rightsSelectionChanged();
    void rebuildRights(const std::optional<SystemUser> &user);
    void applyChange(const StoreFetch<SystemUser> &changed);

    ComplianceUserTable *m_tableView = nullptr;
    QListWidget *m_permissionTableView = nullptr;
    QListWidget *m_hadPermissionTableView = nullptr;
    QVCustomButton *m_hadOneButton = nullptr;
    QVCustomButton *m_hadAllButton = nullptr;
    QVCustomButton *m_delOneButton = nullptr;
    QVCustomButton *m_delAllButton = nullptr;
    UserAdministrationActions *m_actions = nullptr;
    QPointer<QVUserAndLimitRightVC> m_rightVC;
    QList<UserRightsChanges::RightDescriptor> m_auth1;
    QList<UserRightsChanges::RightDescriptor> m_auth2;
    QWidget *m_rightsContent = nullptr;
    QGridLayout *m_rightsGrid = nullptr;
    QWidget *m_missingSide = nullptr;
    QWidget *m_heldSide = nullptr;
    int m_sideWidth = 0;
    bool m_sideBySide = true;
};
