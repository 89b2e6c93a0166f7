#pragma once

#include "toolkit/QVBaseViewController.h"

#include <QPointer>

class QVCustomButton;
class QVPopUpButton;
class QVSafeRightVC;

// Tab 5: the security policy. The choices shown are the stored ones each time the tab comes
// into view, so a change left unsaved is dropped on leaving the tab.
class QVCFRSafeViewController : public QVBaseViewController
{
    Q_OBJECT
public:
    explicit QVCFRSafeViewController(QWidget *parent = nullptr);

    QVPopUpButton *loginTimeButton() const { return m_loginTimeButton; }
    QVPopUpButton *statusProtectButton() const { return m_statusProtectButton; }
    QVPopUpButton *overtimeButton() const { return m_overtimeButton; }
    // The right panel whose save button saves this page; set before the view loads.
    void setRightVC(QVSafeRightVC *rightVC) { m_rightVC = rightVC; }

    void showStoredValues();
    void save();

protected:
    void viewDidLoad() override;
    void viewWillAppear() override;

private:
    QVPopUpButton *m_loginTimeButton = nullptr;
    QVPopUpButton *m_statusProtectButton = nullptr;
    QVPopUpButton *m_overtimeButton = nullptr;
    QPointer<QVSafeRightVC> m_rightVC;
};

// The right panel of tab 5: the save button.
class QVSafeRightVC : public QVBaseViewController
{
    Q_OBJECT
public:
    explicit QVSafeRightVC(QWidget *parent = nullptr);
    QVCustomButton *saveButton() const { return m_saveButton; }

protected:
    void viewDidLoad() override;

private:
    QVCustomButton *m_saveButton = nullptr;
};
