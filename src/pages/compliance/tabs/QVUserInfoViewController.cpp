/*
 * Shows the signed-in user's username, name and creation time, and offers a password change in the
 * right panel. The page and the panel do not refer to each other; both ask Constants for the
 * current user when they need it. The page does so each time it appears, the panel on each click.
 */
#include "pages/compliance/tabs/QVUserInfoViewController.h"

#include "foundation/Constants.h"
#include "foundation/PlainText.h"
#include "foundation/dates/DateDisplay.h"
#include "pages/compliance/windows/FormRows.h"
#include "pages/compliance/windows/QVUpdatePasswordWndController.h"
#include "toolkit/QVCustomButton.h"
#include "toolkit/QVTextField.h"

#include <QFormLayout>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

QVUserInfoViewController::QVUserInfoViewController(QWidget *parent)
    : QVBaseViewController(parent)
{
    setTitle(u"我的信息"_s);
    m_username = new QVTextField(this);
    m_name = new QVTextField(this);
    m_time = new QVTextField(this);
}

void QVUserInfoViewController::viewDidLoad()
{
    QVBaseViewController::viewDidLoad();
    QFormLayout *form = FormRows::formIn(this);
    form->setContentsMargins(20, 30, 80, 20);
    FormRows::addRow(form, u"用户名"_s, m_username);
    FormRows::addRow(form, u"姓名"_s, m_name);
    FormRows::addRow(form, u"创建时间"_s, m_time);
    // The fields only display the account; nothing here writes their text back.
    for (QVTextField *field : {m_username, m_name, m_time})
        field->setReadOnly(true);
}

void QVUserInfoViewController::viewWillAppear()
{
    QVBaseViewController::viewWillAppear();
    fill();
}

void QVUserInfoViewController::fill()
{
    // Without a current user all three fields are blanked, so no earlier user's details stay
    // visible. A user without a creation time leaves just that field empty.
    const std::optional<SystemUser> user = Constants::getInstance()->currentUser();
    m_username->setText(user ? PlainText::shownName(user->username) : QString());
    m_name->setText(user ? PlainText::shownName(user->name) : QString());
    m_time->setText(user && user->createTime ? ::format(*user->createTime) : QString());
}

QVUserInfoRightVC::QVUserInfoRightVC(QWidget *parent)
    : QVBaseViewController(parent)
{
    m_changePwdButton = new QVCustomButton(u"修改密码"_s, this);
    // The user is looked up at the click, not when the panel is built, so the dialog gets the
    // account current at that moment. With nobody signed in the click does nothing.
    m_changePwdButton->setClickCallback([] {
        if (const std::optional<SystemUser> user = Constants::getInstance()->currentUser())
            QVUpdatePasswordWndController::showWithUser(*user, 1);
    });
}

void QVUserInfoRightVC::viewDidLoad()
{
    QVBaseViewController::viewDidLoad();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 30, 24, 24);
    column->addWidget(m_changePwdButton);
    column->addStretch(1);
    m_changePwdButton->setFixedHeight(38);
    m_changePwdButton->setCustomState(QVCustomButton::kPrimary);
}
