#include "pages/compliance/tabs/UserAdministrationActions.h"

#include "foundation/AccountStatus.h"
#include "foundation/AuditCodes.h"
#include "foundation/Constants.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "frame/compliance/ComplianceAccounts.h"
#include "pages/compliance/ComplianceActionGate.h"
#include "pages/compliance/tabs/ComplianceUserTable.h"
#include "pages/compliance/tabs/QVUserAndLimitRightVC.h"
#include "pages/compliance/windows/QVUserInfoDialogWndController.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVCustomButton.h"

using namespace Qt::StringLiterals;

namespace {

void showUserAdministrationDone(const QString &message)
{
    QVAlertWndController::showWithTitle(u"提示"_s, message, QString(), {}, u"确认"_s, {},
                                        QVAlertWndController::kInformation);
}

void showUserStoreFailure(const QString &error)
{
    QVAlertWndController::showErrorWithTitle(u"提示"_s, localizedFormat(u"无法保存用户:%@"_s, {error}), {});
}

} // namespace

UserAdministrationActions::UserAdministrationActions(ComplianceUserTable *table, QVUserAndLimitRightVC *panel,
                                                     int tab, QObject *parent)
    : QObject(parent)
    , m_table(table)
    , m_tab(tab)
    , m_panel(panel)
{
}

void UserAdministrationActions::wirePanel()
{
    if (!m_panel)
        return;
    QPointer<UserAdministrationActions> actions(this);
    const auto wire = [actions](QVCustomButton *button, void (UserAdministrationActions::*action)()) {
        button->setClickCallback([actions, action] {
            if (actions)
                (actions.data()->*action)();
        });
    };
    m_panel->addUserButton()->setClickCallback([actions] {
        if (actions)
            actions->alterUserInfoWithType(0);
    });
    m_panel->alterUserButton()->setClickCallback([actions] {
        if (actions)
            actions->alterUserInfoWithType(1);
    });
    wire(m_panel->resetPwdButton(), &UserAdministrationActions::resetPassword);
    wire(m_panel->lockUserButton(), &UserAdministrationActions::lockUser);
    wire(m_panel->unlockUserButton(), &UserAdministrationActions::unlockUser);
}

void UserAdministrationActions::updateButtonStatusWithUser(const std::optional<SystemUser> &user)
{
    if (!m_panel)
        return;
    constexpr quint64 on = QVCustomButton::kSecondary;
    constexpr quint64 off = QVCustomButton::kInactive;
    const bool ordinary = user && !ComplianceAccounts::isAdministrator(*user);
    // Lock takes a normal account, Unlock a locked one; a disabled account is neither's.
    const AccountStatus::State state = user ? AccountStatus::stateOf(*user) : AccountStatus::State::Normal;
    m_panel->lockUserButton()->setCustomState(ordinary && state == AccountStatus::State::Normal ? on : off);
    m_panel->unlockUserButton()->setCustomState(ordinary && state == AccountStatus::State::Locked ? on : off);
    m_panel->alterUserButton()->setCustomState(user ? on : off);
    m_panel->resetPwdButton()->setCustomState(user ? on : off);
}

void UserAdministrationActions::reloadUsers()
{
    const StoreResult read = m_table->reloadUsers();
    updateButtonStatusWithUser(std::nullopt);
    if (!read)
        QVAlertWndController::showErrorWithTitle(u"提示"_s, localizedFormat(u"无法读取用户:%@"_s, {read.error}), {});
}

void UserAdministrationActions::alterUserInfoWithType(int type)
{
    if (!ComplianceActionGate::allows(
            m_tab, {type == 0 ? AuditOperation::AddUser : AuditOperation::EditUser, AuditCategory::Administration}))
        return;
    QVUserInfoDialogWndController dialog;
    if (type == 0) {
        dialog.setType(1);
    } else {
        const std::optional<SystemUser> user = m_table->selectedUser();
        if (!user)
            return;
        dialog.setType(user->type.value_or(1));
        dialog.setUser(user);
    }
    dialog.showDialogWindow();
}

void UserAdministrationActions::setLocked(bool locked)
{
    const std::optional<SystemUser> user = m_table->selectedUser();
    if (!user
        || !ComplianceActionGate::allows(
            m_tab, {locked ? AuditOperation::LockUser : AuditOperation::UnlockUser, AuditCategory::Administration}))
        return;
    // Unlocking also makes the user choose a new password at the next login: whoever caused
    // the lock may know the old one.
    bool changed = true;
    StoreResult saved;
    if (locked) {
        const StoreFetch<bool> lock = ComplianceAccounts::lockOrdinaryUser(user->username);
        saved = lock;
        changed = lock.value; // a lock made meanwhile has its entry already
    } else {
        saved = ComplianceAccounts::unlockUser(user->username);
    }
    if (!saved) {
        showUserStoreFailure(saved.error);
        return;
    }
    reloadUsers();
    if (changed)
        Constants::addLog(locked ? AuditOperation::LockUser : AuditOperation::UnlockUser, AuditCategory::Administration,
                          localizedFormat(locked ? u"锁定用户%@成功"_s : u"解锁用户%@成功"_s, {user->username}));
    showUserAdministrationDone(localizedFormat(locked ? u"锁定用户成功"_s : u"解锁用户成功"_s, {}));
}

void UserAdministrationActions::lockUser()
{
    setLocked(true);
}

void UserAdministrationActions::unlockUser()
{
    setLocked(false);
}

void UserAdministrationActions::resetPassword()
{
    const std::optional<SystemUser> user = m_table->selectedUser();
    if (!user || !ComplianceActionGate::allows(m_tab, {AuditOperation::ChangePassword, AuditCategory::Administration}))
        return;
    QPointer<UserAdministrationActions> actions(this);
    const QString username = user->username;
    QVAlertWndController::showWithTitle(
        u"提示"_s, localizedFormat(u"您确定要重置用户%@的密码吗"_s, {username}), u"取消"_s, {}, u"确认"_s,
        [actions, username] {
            if (actions)
                actions->dealResetPasswordWithUserName(username);
        },
        QVAlertWndController::kInformation);
}

void UserAdministrationActions::dealResetPasswordWithUserName(const QString &username)
{
    // Asked again: the question may have waited through a re-login by somebody else.
    if (!ComplianceActionGate::allows(m_tab, {AuditOperation::ChangePassword, AuditCategory::Administration}))
        return;
    const StoreFetch<QString> reset = ComplianceAccounts::resetPassword(username);
    if (!reset) {
        showUserStoreFailure(reset.error);
        return;
    }
    Constants::addLog(AuditOperation::ChangePassword, AuditCategory::Administration,
                      localizedFormat(u"重置用户%@的密码成功"_s, {username}));
    showUserAdministrationDone(localizedString(u"重置密码成功,新密码:"_s) + reset.value);
}
