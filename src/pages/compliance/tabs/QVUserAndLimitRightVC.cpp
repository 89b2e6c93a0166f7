/*
 * Stacks the five user administration buttons in one column and leaves their behaviour to the page
 * that uses the panel.
 */
#include "pages/compliance/tabs/QVUserAndLimitRightVC.h"

#include "toolkit/QVCustomButton.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

QVUserAndLimitRightVC::QVUserAndLimitRightVC(QWidget *parent)
    : QVBaseViewController(parent)
{
    // Created with the panel, so a page can wire them before this view loads.
    m_addUserButton = new QVCustomButton(u"添加用户"_s, this);
    m_alterUserButton = new QVCustomButton(u"修改用户"_s, this);
    m_lockUserButton = new QVCustomButton(u"锁定用户"_s, this);
    m_unlockUserButton = new QVCustomButton(u"解锁用户"_s, this);
    m_resetPwdButton = new QVCustomButton(u"重置密码"_s, this);
}

void QVUserAndLimitRightVC::viewDidLoad()
{
    QVBaseViewController::viewDidLoad();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 30, 24, 24);
    column->setSpacing(16);
    for (QVCustomButton *button :
         {m_addUserButton, m_alterUserButton, m_lockUserButton, m_unlockUserButton, m_resetPwdButton}) {
        button->setFixedHeight(38);
        column->addWidget(button);
    }
    // Spare height collects below the buttons, keeping them together at the top.
    column->addStretch(1);
    m_addUserButton->setCustomState(QVCustomButton::kPrimary);
}
