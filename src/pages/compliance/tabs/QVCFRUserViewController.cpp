#include "pages/compliance/tabs/QVCFRUserViewController.h"

#include "foundation/AuditCodes.h"
#include "foundation/Constants.h"
#include "foundation/NotificationCenter.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "foundation/store/LocalStore.h"
#include "frame/compliance/ComplianceAccounts.h"
#include "pages/compliance/tabs/QVUserAndLimitRightVC.h"
#include "pages/compliance/tabs/UserListModel.h"
#include "pages/compliance/windows/QVUserInfoDialogWndController.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVCustomButton.h"
#include "toolkit/QVTableHeaderView.h"
#include "toolkit/QVTableView.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPalette>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kReloadDelayMs = 500;
constexpr int kUsersTabHeaderHeight = 41;
constexpr int kUsersTabRowHeight = 42;
constexpr int kColumnWidths[UserListModel::ColumnCount] = {150, 180, 180, 120, 120};

void showDone(const QString &message)
{
    QVAlertWndController::showWithTitle(u"提示"_s, message, QString(), {}, u"确认"_s, {},
                                        QVAlertWndController::kInformation);
}

void showStoreFailure(const QString &error)
{
    QVAlertWndController::showErrorWithTitle(u"提示"_s, localizedFormat(u"无法保存用户:%@"_s, {error}), {});
}

} // namespace

QVCFRUserViewController::QVCFRUserViewController(QWidget *parent)
    : QVBaseViewController(parent)
{
    setTitle(u"用户"_s);
    m_model = new UserListModel(this);
    m_tableView = new QVTableView(this);
}

QVCFRUserViewController::~QVCFRUserViewController()
{
    NotificationCenter::sharedInstance().removeObserver(this);
}

const QList<SystemUser> &QVCFRUserViewController::userList() const
{
    return m_model->users();
}

void QVCFRUserViewController::viewDidLoad()
{
    QVBaseViewController::viewDidLoad();
    auto *header = new QVTableHeaderView(Qt::Horizontal, m_tableView);
    header->setFixedHeight(kUsersTabHeaderHeight);
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setStretchLastSection(false);
    m_tableView->setHorizontalHeader(header);
    m_tableView->setModel(m_model);
    m_tableView->verticalHeader()->hide();
    m_tableView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_tableView->verticalHeader()->setDefaultSectionSize(kUsersTabRowHeight);
    m_tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tableView->viewport()->setAutoFillBackground(false);
    QPalette palette = m_tableView->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    m_tableView->setPalette(palette);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->addWidget(m_tableView);

    QPointer<QVCFRUserViewController> page(this);
    connect(m_tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { updateButtonStatusWithUser(selectedUser()); });
    NotificationCenter::sharedInstance().observe(u"user_added"_s, this, [page](const Notification &) {
        if (page)
            page->loadUser();
    });
    reloadUsersNow();
    if (m_rightVC) {
        m_rightVC->addUserButton()->setClickCallback([page] {
            if (page)
                page->alterUserInfoWithType(0);
        });
        m_rightVC->alterUserButton()->setClickCallback([page] {
            if (page)
                page->alterUserInfoWithType(1);
        });
        m_rightVC->resetPwdButton()->setClickCallback([page] {
            if (page)
                page->resetPassword();
        });
        m_rightVC->lockUserButton()->setClickCallback([page] {
            if (page)
                page->lockUser();
        });
        m_rightVC->unlockUserButton()->setClickCallback([page] {
            if (page)
                page->unlockUser();
        });
    }
}

void QVCFRUserViewController::viewWillAppear()
{
    QVBaseViewController::viewWillAppear();
    applyColumnWidths();
    m_tableView->viewport()->update();
}

void QVCFRUserViewController::applyColumnWidths()
{
    for (int column = 0; column < UserListModel::ColumnCount; ++column)
        m_tableView->setColumnWidth(column, kColumnWidths[column]);
}

void QVCFRUserViewController::loadUser()
{
    QTimer::singleShot(kReloadDelayMs, this, [this] { reloadUsersNow(); });
}

void QVCFRUserViewController::reloadUsersNow()
{
    const StoreFetch<QList<SystemUser>> users = LocalStore::shared().findAll<SystemUser>();
    m_model->setUsers(users ? users.value : QList<SystemUser>{});
    applyColumnWidths();
    updateButtonStatusWithUser(std::nullopt);
    if (!users)
        QVAlertWndController::showErrorWithTitle(u"提示"_s, localizedFormat(u"无法读取用户:%@"_s, {users.error}), {});
}

std::optional<SystemUser> QVCFRUserViewController::selectedUser() const
{
    const QModelIndexList rows = m_tableView->selectionModel() ? m_tableView->selectionModel()->selectedRows()
                                                                 : QModelIndexList{};
    if (rows.isEmpty() || rows.constFirst().row() >= userList().size())
        return std::nullopt;
    return userList().at(rows.constFirst().row());
}

void QVCFRUserViewController::updateButtonStatusWithUser(const std::optional<SystemUser> &user)
{
    if (!m_rightVC)
        return;
    constexpr quint64 on = QVCustomButton::kSecondary;
    constexpr quint64 off = QVCustomButton::kInactive;
    const bool ordinary = user && !ComplianceAccounts::isAdministrator(*user);
    const bool locked = ordinary && user->status.value_or(0) != 0;
    m_rightVC->lockUserButton()->setCustomState(ordinary && !locked ? on : off);
    m_rightVC->unlockUserButton()->setCustomState(locked ? on : off);
    m_rightVC->alterUserButton()->setCustomState(user ? on : off);
    m_rightVC->resetPwdButton()->setCustomState(user ? on : off);
}

void QVCFRUserViewController::alterUserInfoWithType(int type)
{
    QVUserInfoDialogWndController dialog;
    if (type == 0) {
        dialog.setType(1);
    } else {
        const std::optional<SystemUser> user = selectedUser();
        if (!user)
            return;
        dialog.setType(user->type.value_or(1));
        dialog.setUser(user);
    }
    dialog.showDialogWindow();
}

void QVCFRUserViewController::setLocked(bool locked)
{
    const std::optional<SystemUser> user = selectedUser();
    if (!user)
        return;
    const StoreResult saved = locked ? ComplianceAccounts::lockOrdinaryUser(user->username)
                                     : ComplianceAccounts::unlockUser(user->username);
    if (!saved) {
        showStoreFailure(saved.error);
        return;
    }
    m_tableView->clearSelection();
    reloadUsersNow();
    Constants::addLog(locked ? AuditOperation::LockUser : AuditOperation::UnlockUser, AuditCategory::Administration,
                      localizedFormat(locked ? u"锁定用户%@成功"_s : u"解锁用户%@成功"_s, {user->username}));
    showDone(localizedFormat(locked ? u"锁定用户成功"_s : u"解锁用户成功"_s, {}));
}

void QVCFRUserViewController::lockUser()
{
    setLocked(true);
}

void QVCFRUserViewController::unlockUser()
{
    setLocked(false);
}

void QVCFRUserViewController::resetPassword()
{
    const std::optional<SystemUser> user = selectedUser();
    if (!user)
        return;
    QPointer<QVCFRUserViewController> page(this);
    const QString username = user->username;
    QVAlertWndController::showWithTitle(
        u"提示"_s, localizedFormat(u"您确定要重置用户%@的密码吗"_s, {username}), u"取消"_s, {}, u"确认"_s,
        [page, username] {
            if (page)
                page->dealResetPasswordWithUserName(username);
        },
        QVAlertWndController::kInformation);
}

void QVCFRUserViewController::dealResetPasswordWithUserName(const QString &username)
{
    const StoreFetch<QString> reset = ComplianceAccounts::resetPassword(username);
    if (!reset) {
        showStoreFailure(reset.error);
        return;
    }
    Constants::addLog(AuditOperation::ChangePassword, AuditCategory::Administration, localizedFormat(u"重置用户%@的密码成功"_s, {username}));
    showDone(localizedString(u"重置密码成功,新密码:"_s) + reset.value);
}
