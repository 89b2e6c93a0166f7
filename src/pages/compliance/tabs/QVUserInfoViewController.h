#pragma once

#include "toolkit/QVBaseViewController.h"

class QVCustomButton;
class QVTextField;

// Tab 1: the logged-in user's own record, refreshed each time the tab is shown.
class QVUserInfoViewController : public QVBaseViewController
{
    Q_OBJECT
public:
    explicit QVUserInfoViewController(QWidget *parent = nullptr);

    QVTextField *username() const { return m_username; }
    QVTextField *name() const { return m_name; }
    QVTextField *time() const { return m_time; }

    // Shows the logged-in user (empty fields when there is none).
    void fill();

protected:
    void viewDidLoad() override;
    void viewWillAppear() override;

private:
    QVTextField *m_username = nullptr;
    QVTextField *m_name = nullptr;
    QVTextField *m_time = nullptr;
};

// The right panel of tab 1: the voluntary password change of the logged-in user.
class QVUserInfoRightVC : public QVBaseViewController
{
    Q_OBJECT
public:
    explicit QVUserInfoRightVC(QWidget *parent = nullptr);
    QVCustomButton *changePwdButton() const { return m_changePwdButton; }

protected:
    void viewDidLoad() override;

private:
    QVCustomButton *m_changePwdButton = nullptr;
};
