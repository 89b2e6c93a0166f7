/*
 * Creates the three buttons in the constructor, so that the tab can reach them before this panel's
 * view loads, and lays them out in a column when it does.
 */
#include "pages/compliance/tabs/QVAttachRightVC.h"

#include "toolkit/QVCustomButton.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

QVAttachRightVC::QVAttachRightVC(QWidget *parent)
    : QVBaseViewController(parent)
{
    m_addBtn = new QVCustomButton(u"新增签注"_s, this);
    m_editBtn = new QVCustomButton(u"编辑签注"_s, this);
    m_delBtn = new QVCustomButton(u"删除签注"_s, this);
}

void QVAttachRightVC::viewDidLoad()
{
    QVBaseViewController::viewDidLoad();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 30, 24, 24);
    column->setSpacing(16);
    // Long translations take two lines: the panel keeps its column's width.
    for (QVCustomButton *button : {m_addBtn, m_editBtn, m_delBtn}) {
        button->setMinimumHeight(38);
        button->setTitleWraps(true);
        column->addWidget(button);
    }
    column->addStretch(1);
    m_addBtn->setCustomState(QVCustomButton::kPrimary);
    m_editBtn->setCustomState(QVCustomButton::kInactive);
    // Editing and deleting need a selected meaning; the tab makes these two active once there is
    // one.
    m_delBtn->setCustomState(QVCustomButton::kInactive);
}
