#include "pages/compliance/tabs/QVCFRLimitViewController.h"

#include "foundation/NotificationCenter.h"
#include "foundation/i18n/FormatText.h"
#include "frame/compliance/ComplianceAccounts.h"
#include "pages/compliance/ComplianceActionGate.h"
#include "pages/compliance/ComplianceTabGate.h"
#include "pages/compliance/tabs/ComplianceUserTable.h"
#include "pages/compliance/tabs/QVUserAndLimitRightVC.h"
#include "pages/compliance/tabs/UserAdministrationActions.h"
#include "toolkit/OMBFontManeger.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVCustomButton.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kRightsTabReloadDelayMs = 500;
constexpr int kRightsListRowHeight = 21;
constexpr int kRightsListMinimumWidth = 150;
constexpr int kRightsListHeight = 5 * kRightsListRowHeight + 12;
constexpr int kRightsButtonHeight = 30;

QListWidget *makeRightsList(QWidget *parent)
{
    auto *list = new QListWidget(parent);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setMinimumWidth(kRightsListMinimumWidth);
    list->setFixedHeight(kRightsListHeight);
    list->setFrameShape(QFrame::StyledPanel);
    list->viewport()->setAutoFillBackground(false);
    QPalette palette = list->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    list->setPalette(palette);
    return list;
}

void fillRightsList(QListWidget *list, const QList<UserRightsChanges::RightDescriptor> &rights)
{
    list->clear();
    for (const UserRightsChanges::RightDescriptor &right : rights) {
        auto *item = new QListWidgetItem(right.name, list);
        item->setSizeHint(QSize(0, kRightsListRowHeight));
    }
    list->clearSelection();
    list->setCurrentRow(-1);
}

// A list's two buttons side by side under it: the one for the selected right, then all.
QHBoxLayout *rightsButtonRow(QVCustomButton *one, QVCustomButton *all)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    for (QVCustomButton *button : {one, all}) {
        button->setFixedHeight(kRightsButtonHeight);
        button->setTitleColor(Qt::black);
        button->setTitleFont(OMBFontManeger::sharedInstance().fontPingfangMedium13());
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        row->addWidget(button);
    }
    return row;
}

void setRightsButton(QVCustomButton *button, bool available)
{
    button->setCustomState(available ? QVCustomButton::kSecondary : QVCustomButton::kInactive);
}

} // namespace

QVCFRLimitViewController::QVCFRLimitViewController(QWidget *parent)
    : QVBaseViewController(parent)
{
    setTitle(u"权限"_s);
    m_tableView = new ComplianceUserTable(this);
    m_permissionTableView = makeRightsList(this);
    m_hadPermissionTableView = makeRightsList(this);
    m_hadOneButton = new QVCustomButton(u"添加权限"_s, this);
    m_hadAllButton = new QVCustomButton(u"添加全部"_s, this);
    m_delOneButton = new QVCustomButton(u"移除权限"_s, this);
    m_delAllButton = new QVCustomButton(u"移除全部"_s, this);
}

QVCFRLimitViewController::~QVCFRLimitViewController()
{
    NotificationCenter::sharedInstance().removeObserver(this);
}

QVTableView *QVCFRLimitViewController::tableView() const
{
    return m_tableView;
}

const QList<SystemUser> &QVCFRLimitViewController::userList() const
{
    return m_tableView->users();
}

void QVCFRLimitViewController::viewDidLoad()
{
    QVBaseViewController::viewDidLoad();
    // Each list with its two buttons under it: grant from the rights not held, revoke from
    // the rights held.
    auto *rights = new QGridLayout;
    rights->setHorizontalSpacing(24);
    rights->setVerticalSpacing(8);
    rights->addWidget(new QLabel(u"未拥有的权限"_s, this), 0, 0);
    rights->addWidget(new QLabel(u"已拥有的权限"_s, this), 0, 1);
    rights->addWidget(m_permissionTableView, 1, 0);
    rights->addWidget(m_hadPermissionTableView, 1, 1);
    rights->addLayout(rightsButtonRow(m_hadOneButton, m_hadAllButton), 2, 0);
    rights->addLayout(rightsButtonRow(m_delOneButton, m_delAllButton), 2, 1);
    for (QVCustomButton *button : {m_hadOneButton, m_hadAllButton, m_delOneButton, m_delAllButton})
        setRightsButton(button, false);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    column->addWidget(m_tableView, 1);
    column->addLayout(rights);

    m_actions = new UserAdministrationActions(m_tableView, m_rightVC, ComplianceTabGate::Rights, this);
    connect(m_tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &QVCFRLimitViewController::userSelectionChanged);
    connect(m_permissionTableView, &QListWidget::itemSelectionChanged, this,
            &QVCFRLimitViewController::rightsSelectionChanged);
    connect(m_hadPermissionTableView, &QListWidget::itemSelectionChanged, this,
            &QVCFRLimitViewController::rightsSelectionChanged);
    QPointer<QVCFRLimitViewController> page(this);
    NotificationCenter::sharedInstance().observe(u"user_added"_s, this, [page](const Notification &) {
        if (page)
            page->loadUser();
    });
    reloadUsersNow();
    m_actions->wirePanel();
    const auto wire = [page](QVCustomButton *button, void (QVCFRLimitViewController::*handler)()) {
        button->setClickCallback([page, handler] {
            if (page)
                (page.data()->*handler)();
        });
    };
    wire(m_hadOneButton, &QVCFRLimitViewController::hadOneClick);
    wire(m_hadAllButton, &QVCFRLimitViewController::hadAllClick);
    wire(m_delOneButton, &QVCFRLimitViewController::delOneClick);
    wire(m_delAllButton, &QVCFRLimitViewController::delAllClick);
}

void QVCFRLimitViewController::viewWillAppear()
{
    QVBaseViewController::viewWillAppear();
    m_tableView->applyColumnWidths();
    m_tableView->viewport()->update();
}

void QVCFRLimitViewController::loadUser()
{
    QTimer::singleShot(kRightsTabReloadDelayMs, this, [this] { reloadUsersNow(); });
}

void QVCFRLimitViewController::reloadUsersNow()
{
    if (m_actions)
        m_actions->reloadUsers();
    else
        m_tableView->reloadUsers();
    rebuildRights(std::nullopt);
}

void QVCFRLimitViewController::userSelectionChanged()
{
    const std::optional<SystemUser> user = m_tableView->selectedUser();
    m_actions->updateButtonStatusWithUser(user);
    rebuildRights(user);
}

void QVCFRLimitViewController::rightsSelectionChanged()
{
    const std::optional<SystemUser> user = m_tableView->selectedUser();
    if (!user || ComplianceAccounts::isAdministrator(*user))
        return;
    setRightsButton(m_hadOneButton, !m_permissionTableView->selectedItems().isEmpty());
    setRightsButton(m_delOneButton, !m_hadPermissionTableView->selectedItems().isEmpty());
}

void QVCFRLimitViewController::rebuildRights(const std::optional<SystemUser> &user)
{
    m_auth1.clear();
    m_auth2.clear();
    if (user) {
        const UserRightsChanges::SplitRights rights = UserRightsChanges::split(user->authority.value_or(0));
        m_auth1 = rights.missing;
        m_auth2 = rights.held;
    }
    // Without an ordinary user nothing here can change: no button offers to.
    const bool ordinary = user && !ComplianceAccounts::isAdministrator(*user);
    for (QVCustomButton *button : {m_hadOneButton, m_hadAllButton, m_delOneButton, m_delAllButton})
        setRightsButton(button, false);
    setRightsButton(m_hadAllButton, ordinary && !m_auth1.isEmpty());
    setRightsButton(m_delAllButton, ordinary && !m_auth2.isEmpty());
    const QSignalBlocker quietMissing(m_permissionTableView);
    const QSignalBlocker quietHeld(m_hadPermissionTableView);
    fillRightsList(m_permissionTableView, m_auth1);
    fillRightsList(m_hadPermissionTableView, m_auth2);
}

void QVCFRLimitViewController::applyChange(const StoreFetch<SystemUser> &changed)
{
    if (!changed) {
        QVAlertWndController::showErrorWithTitle(u"提示"_s, localizedFormat(u"无法保存用户:%@"_s, {changed.error}),
                                                 {});
        rebuildRights(m_tableView->selectedUser());
        return;
    }
    m_tableView->replaceUser(changed.value);
    rebuildRights(changed.value);
}

void QVCFRLimitViewController::hadOneClick()
{
    if (!ComplianceActionGate::allows(ComplianceTabGate::Rights))
        return;
    const std::optional<SystemUser> user = m_tableView->selectedUser();
    const int row = m_permissionTableView->currentRow();
    if (!user || m_permissionTableView->selectedItems().isEmpty() || row < 0 || row >= m_auth1.size())
        return;
    applyChange(UserRightsChanges::grantRight(user->username, m_auth1.at(row).id));
}

void QVCFRLimitViewController::hadAllClick()
{
    if (!ComplianceActionGate::allows(ComplianceTabGate::Rights))
        return;
    if (const std::optional<SystemUser> user = m_tableView->selectedUser())
        applyChange(UserRightsChanges::grantAll(user->username));
}

void QVCFRLimitViewController::delOneClick()
{
    if (!ComplianceActionGate::allows(ComplianceTabGate::Rights))
        return;
    const std::optional<SystemUser> user = m_tableView->selectedUser();
    const int row = m_hadPermissionTableView->currentRow();
    if (!user || m_hadPermissionTableView->selectedItems().isEmpty() || row < 0 || row >= m_auth2.size())
        return;
    applyChange(UserRightsChanges::revokeRight(user->username, m_auth2.at(row).id));
}

void QVCFRLimitViewController::delAllClick()
{
    if (!ComplianceActionGate::allows(ComplianceTabGate::Rights))
        return;
    if (const std::optional<SystemUser> user = m_tableView->selectedUser())
        applyChange(UserRightsChanges::revokeAll(user->username));
}
