/*
 * Lists the compliance users and keeps the right panel's buttons in step with the selected one.
 * The table holds the records, while UserAdministrationActions carries out the panel's actions on
 * them. A "user_added" notification leads to a delayed reload, and each appearance of the page
 * refreshes the records.
 */
#include "pages/compliance/tabs/QVCFRUserViewController.h"

#include "foundation/NotificationCenter.h"
#include "pages/compliance/ComplianceActionGate.h"
#include "pages/compliance/ComplianceTabGate.h"
#include "pages/compliance/tabs/ComplianceUserTable.h"
#include "pages/compliance/tabs/QVUserAndLimitRightVC.h"
#include "pages/compliance/tabs/UserAdministrationActions.h"

#include <QItemSelectionModel>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kUsersTabReloadDelayMs = 500;

} // namespace

QVCFRUserViewController::QVCFRUserViewController(QWidget *parent)
    : QVBaseViewController(parent)
{
    setTitle(u"用户"_s);
    m_tableView = new ComplianceUserTable(this);
}

QVCFRUserViewController::~QVCFRUserViewController()
{
    NotificationCenter::sharedInstance().removeObserver(this);
}

QVTableView *QVCFRUserViewController::tableView() const
{
    return m_tableView;
}

const QList<SystemUser> &QVCFRUserViewController::userList() const
{
    return m_tableView->users();
}

void QVCFRUserViewController::viewDidLoad()
{
    QVBaseViewController::viewDidLoad();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->addWidget(m_tableView);

    // Created before the connection below, whose lambda uses m_actions unchecked, and after
    // setRightVC, whose panel it is given.
    m_actions = new UserAdministrationActions(m_tableView, m_rightVC, ComplianceTabGate::Users, this);
    connect(m_tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { m_actions->updateButtonStatusWithUser(m_tableView->refreshSelectedUser()); });
    // Guards the notification callback against running on a destroyed page.
    QPointer<QVCFRUserViewController> page(this);
    NotificationCenter::sharedInstance().observe(u"user_added"_s, this, [page](const Notification &) {
        if (page)
            page->loadUser();
    });
    reloadUsersNow();
    m_actions->wirePanel();
}

void QVCFRUserViewController::viewWillAppear()
{
    QVBaseViewController::viewWillAppear();
    // The states as stored now: another program sharing the store may have changed them
    // while another tab was shown.
    if (m_actions)
        m_actions->refreshUsers();
    m_tableView->applyColumnWidths();
    m_tableView->viewport()->update();
}

void QVCFRUserViewController::loadUser()
{
    // The page is the timer's context, so a pending reload dies with it.
    QTimer::singleShot(kUsersTabReloadDelayMs, this, [this] { reloadUsersNow(); });
}

void QVCFRUserViewController::reloadUsersNow()
{
    // m_actions is null until viewDidLoad has run; until then the table reloads by itself.
    if (m_actions)
        m_actions->reloadUsers();
    else
        m_tableView->reloadUsers();
}
