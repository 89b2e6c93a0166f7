#pragma once

#include "toolkit/QVBaseViewController.h"

class QVCustomButton;

// The right panel of the users tab and of the rights tab: add, edit, lock, unlock and reset
// password. The tab that owns the panel wires the buttons and sets their states.
class QVUserAndLimitRightVC : public QVBaseViewController
{
    Q_OBJECT
public:
    explicit QVUserAndLimitRightVC(QWidget *parent = nullptr);

    QVCustomButton *addUserButton() const { return m_addUserButton; }
    QVCustomButton *alterUserButton() const { return m_alterUserButton; }
    QVCustomButton *lockUserButton() const { return m_lockUserButton; }
    QVCustomButton *unlockUserButton() const { return m_unlockUserButton; }
    QVCustomButton *resetPwdButton() const { return m_resetPwdButton; }

protected:
    void viewDidLoad() override;

private:
    QVCustomButton *m_addUserButton = nullptr;
    QVCustomButton *m_alterUserButton = nullptr;
    QVCustomButton *m_lockUserButton = nullptr;
    QVCustomButton *m_unlockUserButton = nullptr;
    QVCustomButton *m_resetPwdButton = nullptr;
};
