#pragma once

#include "foundation/store/StoreEntities.h"
#include "toolkit/QVBaseViewController.h"

#include <QPointer>

#include <optional>

class QVTableView;
class QVUserAndLimitRightVC;
class UserListModel;

// Tab 2: every compliance user, with adding and editing through the user dialog and locking,
// unlocking and resetting a password here. Each change is committed before it is audited and
// announced; a change the store refused is reported and neither audited nor announced.
class QVCFRUserViewController : public QVBaseViewController
{
    Q_OBJECT
public:
    explicit QVCFRUserViewController(QWidget *parent = nullptr);
    ~QVCFRUserViewController() override;

    // The right panel whose buttons act on this page; set before the view loads.
    void setRightVC(QVUserAndLimitRightVC *rightVC) { m_rightVC = rightVC; }
    QVTableView *tableView() const { return m_tableView; }
    const QList<SystemUser> &userList() const;

    // Reloads the list half a second later (as after "user_added"), or now.
    void loadUser();
    void reloadUsersNow();
    void updateButtonStatusWithUser(const std::optional<SystemUser> &user);

    void alterUserInfoWithType(int type);
    void lockUser();
    void unlockUser();
    void resetPassword();
    void dealResetPasswordWithUserName(const QString &username);

protected:
    void viewDidLoad() override;
    void viewWillAppear() override;

private:
    std::optional<SystemUser> selectedUser() const;
    void setLocked(bool locked);
    void applyColumnWidths();

    QVTableView *m_tableView = nullptr;
    UserListModel *m_model = nullptr;
    QPointer<QVUserAndLimitRightVC> m_rightVC;
};
