/*
 * Turns clicks on the right panel into changes to the account selected in the table. An action
 * takes the selected user, asks ComplianceActionGate with the tab and an audit operation, and then
 * either opens the user dialog or changes the account through ComplianceAccounts. For lock, unlock
 * and reset, the store's answer decides what follows: an audit entry and a message, or a message
 * alone. Button states are recomputed whenever the users are read again through this object.
 */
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

// Also serves the outcome where nothing was changed, so the wording of the message alone says
// whether something was done.
void showUserAdministrationDone(const QString &message)
{
    QVAlertWndController::showWithTitle(u"提示"_s, message, QString(), {}, u"确认"_s, {},
                                        QVAlertWndController::kInformation);
}

// An action this account's state does not allow: nothing was written.
void showUserRefusal(const QString &message)
{
    QVAlertWndController::showWarningWithTitle(u"提示"_s, message, {});
}

void showUserStoreFailure(const QString &error)
{
    QVAlertWndController::showErrorWithTitle(u"提示"_s, localizedFormat(u"无法保存用户:%@"_s, {error}), {});
}

} // namespace

// Only stores its arguments: the buttons do nothing here until wirePanel() runs. The table is held
// by plain pointer and must outlive this object, while the panel may go first.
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
    // The callbacks are stored in the panel's buttons, which may outlive this object, so they
    // capture a guarded pointer that turns null instead of a bare `this`.
    QPointer<UserAdministrationActions> actions(this);
    const auto wire = [actions](QVCustomButton *button, void (UserAdministrationActions::*action)()) {
        // Captures by value, because `button` and `action` are parameters of a helper that is gone
        // by the time of a click.
        button->setClickCallback([actions, action] {
            if (actions)
                (actions.data()->*action)();
        });
    };
    // Add and edit share one method that takes an argument, so they cannot go through `wire`: 0
    // adds, 1 edits.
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

// Sets each of the four buttons from the user passed in, not from the table, so callers must hand
// over the current selection. A locked ordinary user gets unlock, edit and reset but not lock; a
// disabled one gets only edit and reset; without a user all four are dimmed.
void UserAdministrationActions::updateButtonStatusWithUser(const std::optional<SystemUser> &user)
{
    if (!m_panel)
        return;
    constexpr quint64 on = QVCustomButton::kSecondary;
    constexpr quint64 off = QVCustomButton::kInactive;
    const bool ordinary = user && !ComplianceAccounts::isAdministrator(*user);
    // Lock takes a normal ordinary account, Unlock a locked one (an administrator too, whom
    // only another program sharing the store can have locked); a disabled account is neither's.
    const AccountStatus::State state = user ? AccountStatus::stateOf(*user) : AccountStatus::State::Normal;
    m_panel->lockUserButton()->setCustomState(ordinary && state == AccountStatus::State::Normal ? on : off);
    m_panel->unlockUserButton()->setCustomState(user && state == AccountStatus::State::Locked ? on : off);
    m_panel->alterUserButton()->setCustomState(user ? on : off);
    m_panel->resetPwdButton()->setCustomState(user ? on : off);
}

void UserAdministrationActions::reloadUsers()
{
    // The result is kept until the buttons are dimmed, so a failed read leaves them dimmed as
    // well.
    const StoreResult read = m_table->reloadUsers();
    updateButtonStatusWithUser(std::nullopt);
    if (!read)
        QVAlertWndController::showErrorWithTitle(u"提示"_s, localizedFormat(u"无法读取用户:%@"_s, {read.error}), {});
}

void UserAdministrationActions::refreshUsers()
{
    const StoreResult read = m_table->refreshUsers();
    // Taken after the read, since the selected user's state may have changed in the store or the
    // user may be gone.
    updateButtonStatusWithUser(m_table->selectedUser());
    if (!read)
        QVAlertWndController::showErrorWithTitle(u"提示"_s, localizedFormat(u"无法读取用户:%@"_s, {read.error}), {});
}

// A `type` of 0 adds and any other value edits. The dialog's own type is a different number: 0 for
// an administrator, 1 otherwise, so adding starts with 1.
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
        // The dialog offers the type of an account whose type cannot be read to be set.
        dialog.setType(ComplianceAccounts::isAdministrator(*user) ? 0 : 1);
        dialog.setUser(user);
    }
    dialog.showDialogWindow();
}

void UserAdministrationActions::setLocked(bool locked)
{
    const std::optional<SystemUser> user = m_table->selectedUser();
    // The selection is tested first, so without a user the gate is not asked at all.
    if (!user
        || !ComplianceActionGate::allows(
            m_tab, {locked ? AuditOperation::LockUser : AuditOperation::UnlockUser, AuditCategory::Administration}))
        return;
    // Decided on the account as stored when the change is made, not as the table showed it:
    // another program sharing the store may have changed it since. Unlocking also makes the
    // user choose a new password at the next login: whoever caused the lock may know the old one.
    const QString username = user->username;
    const StoreFetch<ComplianceAccounts::StateChange> change =
        locked ? ComplianceAccounts::lockOrdinaryUser(username) : ComplianceAccounts::unlockUser(username);
    // A false result means the store failed; an account that does not allow the change comes back
    // as a value and is handled in the switch. Returning here leaves the table and its selection
    // as they were.
    if (!change) {
        showUserStoreFailure(change.error);
        return;
    }
    // The table shows what is stored now, whatever the outcome.
    reloadUsers();
    using ComplianceAccounts::StateChange;
    // Only Done writes an audit entry. The messages use the name copied earlier, as the reload has
    // already cleared the selection.
    switch (change.value) {
    case StateChange::Done:
        Constants::addLog(locked ? AuditOperation::LockUser : AuditOperation::UnlockUser, AuditCategory::Administration,
                          localizedFormat(locked ? u"锁定用户%@成功"_s : u"解锁用户%@成功"_s, {username}));
        showUserAdministrationDone(localizedFormat(locked ? u"锁定用户成功"_s : u"解锁用户成功"_s, {}));
        return;
    case StateChange::Unchanged:
        // Nothing was written: the message says what the account is, not that this did it.
        showUserAdministrationDone(localizedFormat(locked ? u"用户%@已处于锁定状态,未做任何更改"_s
                                                          : u"用户%@未被锁定,未做任何更改"_s,
                                                   {username}));
        return;
    case StateChange::Disabled:
        showUserRefusal(localizedFormat(locked ? u"用户%@已被停用,不能锁定"_s : u"用户%@已被停用,不能解锁"_s, {username}));
        return;
    case StateChange::Administrator:
        showUserRefusal(localizedFormat(u"用户%@是管理员,不能锁定"_s, {username}));
        return;
    case StateChange::NoSuchUser:
        showUserRefusal(localizedFormat(u"用户%@已不存在"_s, {username}));
        return;
    }
}

void UserAdministrationActions::lockUser()
{
    setLocked(true);
}

void UserAdministrationActions::unlockUser()
{
    setLocked(false);
}

// Only asks the question; the reset itself runs in dealResetPasswordWithUserName() once confirmed.
void UserAdministrationActions::resetPassword()
{
    const std::optional<SystemUser> user = m_table->selectedUser();
    if (!user || !ComplianceActionGate::allows(m_tab, {AuditOperation::ChangePassword, AuditCategory::Administration}))
        return;
    QPointer<UserAdministrationActions> actions(this);
    // Fixed when the question is asked, so the reset applies to the user it names even if the
    // selection changes meanwhile.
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
    // On success the value is the new password. It goes into the closing message only; the audit
    // entry names just the user.
    const StoreFetch<QString> reset = ComplianceAccounts::resetPassword(username);
    if (!reset) {
        showUserStoreFailure(reset.error);
        return;
    }
    Constants::addLog(AuditOperation::ChangePassword, AuditCategory::Administration,
                      localizedFormat(u"重置用户%@的密码成功"_s, {username}));
    // Appended after translation, so the text looked up stays constant.
    showUserAdministrationDone(localizedString(u"重置密码成功,新密码:"_s) + reset.value);
}
