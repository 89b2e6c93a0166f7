/*
 * Runs one form for three jobs: making the first administrator, adding an ordinary user and
 * editing a stored one. m_user and m_type, set before the window loads, choose the title, the
 * fields that can be edited and whether saving leads to addUser() or updateUser(). Both check step
 * by step, return at the first refusal with the dialog still open, and write their audit entry
 * only after the store has taken the change. The first administrator's path then ends in a
 * relaunch; the other two close the dialog and post a notification from their notice's callback.
 */
#include "pages/compliance/windows/QVUserInfoDialogWndController.h"

#include "foundation/AccountType.h"
#include "foundation/AuditCodes.h"
#include "foundation/Constants.h"
#include "foundation/NotificationCenter.h"
#include "foundation/PlainText.h"
#include "foundation/QVUserManager.h"
#include "foundation/UserRights.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "frame/compliance/ComplianceAccounts.h"
#include "frame/compliance/NameRefusals.h"
#include "frame/compliance/UserChecks.h"
#include "pages/compliance/ComplianceActionGate.h"
#include "pages/compliance/ComplianceTabGate.h"
#include "pages/compliance/windows/FormRows.h"
#include "toolkit/PZView.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVTextField.h"
#include "toolkit/QVVerticalSecureTextField.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLoggingCategory>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcUserDialog, "corvane.compliance.users")

namespace {

constexpr int kUserInfoWidth = 480;
constexpr int kUserInfoHeight = 54 + 330 + 70;
} // namespace

QVUserInfoDialogWndController::QVUserInfoDialogWndController(QWidget *parent)
    : QVDialogWindowController(parent)
{
    m_username = new QVTextField(bodyView());
    m_name = new QVTextField(bodyView());
    m_position = new QVTextField(bodyView());
    m_password = new QVVerticalSecureTextField(bodyView());
    m_passwordConfirm = new QVVerticalSecureTextField(bodyView());
    m_systemButton = new QCheckBox(u"管理员"_s, bodyView());
    m_userButton = new QCheckBox(u"普通用户"_s, bodyView());
    m_relaunch = [] { return QVUserManager::shareInstance()->restartOurselves(); };
}

void QVUserInfoDialogWndController::windowDidLoad()
{
    QVDialogWindowController::windowDidLoad();
    resize(kUserInfoWidth, kUserInfoHeight);
    QFormLayout *form = FormRows::formIn(bodyView());
    FormRows::addRow(form, u"用户名"_s, m_username);
    FormRows::addRow(form, u"姓名"_s, m_name);
    FormRows::addRow(form, u"职位"_s, m_position);
    FormRows::addRow(form, u"密码"_s, m_password);
    FormRows::addRow(form, u"确认密码"_s, m_passwordConfirm);
    auto *roles = new QWidget(bodyView());
    auto *roleRow = new QHBoxLayout(roles);
    roleRow->setContentsMargins(0, 0, 0, 0);
    roleRow->addWidget(m_systemButton);
    roleRow->addWidget(m_userButton);
    roleRow->addStretch(1);
    FormRows::addRow(form, u"角色"_s, roles);

    // A set user wins over the type: with m_user present the title is the editing one whatever
    // m_type holds.
    setDialogTitle(m_user ? u"修改用户"_s : m_type == 0 ? u"初始化管理员"_s : u"添加用户"_s);
    if (m_user) {
        // Shown only (the names cannot be edited; the user is found by m_user), so as in the
        // lists a character or space that is not seen as it is shows as its code.
        m_username->setText(PlainText::shownName(m_user->username));
        m_username->setEnabled(false);
        m_name->setText(PlainText::shownName(m_user->name));
        m_name->setEnabled(false);
        m_position->setText(m_user->position);
    }
    m_password->clear();
    m_passwordConfirm->clear();
    // The role is shown, not chosen, except for an account whose type cannot be read: the
    // administrator sets it, one of the two, and nothing is taken for granted.
    const bool typeToSet = settingType();
    m_systemButton->setEnabled(typeToSet);
    m_userButton->setEnabled(typeToSet);
    // With a type to set both boxes start empty, and updateUser() refuses until one is picked.
    // Otherwise m_type decides: 0 checks the administrator box, any other value the ordinary one.
    m_systemButton->setChecked(!typeToSet && m_type == 0);
    m_userButton->setChecked(!typeToSet && m_type != 0);
    if (typeToSet) {
        // Each box clears the other only when it is switched on. The clearing fires the other's
        // toggled(false), which does nothing, so the two handlers do not chase each other; both
        // boxes may be off at once.
        connect(m_systemButton, &QCheckBox::toggled, this, [this](bool on) {
            if (on)
                m_userButton->setChecked(false);
        });
        connect(m_userButton, &QCheckBox::toggled, this, [this](bool on) {
            if (on)
                m_systemButton->setChecked(false);
        });
    }
    setCancelTitle(u"取消"_s);
    setDefineTitle(u"保存"_s);
    setDefineClickCallback([this] {
        if (m_user)
            updateUser();
        else
            addUser();
    });
    setAutoCloseWithDefineButton(false);
    (m_user ? static_cast<QWidget *>(m_position) : m_username)->setFocus();
}

// Takes source text and localizes it here. The name checks in addUser() return messages that are
// shown as they come, so they do not pass through this method.
void QVUserInfoDialogWndController::refuse(const QString &sourceText)
{
    QVAlertWndController::showInfoWithTitle(u"提示"_s, localizedString(sourceText));
}

void QVUserInfoDialogWndController::addUser()
{
    // The first administrator is made before anybody can log in; every other change is user
    // administration, checked as it is saved (a re-login may have changed the user).
    if (m_type != 0
        && !ComplianceActionGate::allows(ComplianceTabGate::Users,
                                         {AuditOperation::AddUser, AuditCategory::Administration}))
        return;
    // The names go on in the form entered() gives them, for the lookups, the store and the audit
    // entry; position and passwords are taken as typed.
    const UserChecks::NewUser entry{NameRefusals::entered(NameRefusals::Field::UserName, m_username->text()),
                                    NameRefusals::entered(NameRefusals::Field::FullName, m_name->text()),
                                    m_position->text(), m_password->text(), m_passwordConfirm->text()};
    // Checked as typed, so that the refusal names the character where the user sees it.
    if (const QString problem = UserChecks::nameCharacterProblem(m_username->text(), m_name->text());
        !problem.isEmpty()) {
        QVAlertWndController::showInfoWithTitle(u"提示"_s, problem);
        return;
    }
    // Three outcomes: a failed read, an empty value for a free name, or the stored name that
    // already holds it. The failure is told apart so that an unreadable store does not count as a
    // free name.
    const StoreFetch<std::optional<QString>> taken = ComplianceAccounts::userNameTakenBy(entry.username);
    if (!taken) {
        QVAlertWndController::showErrorWithTitle(u"提示"_s, localizedFormat(u"无法读取用户:%@"_s, {taken.error}), {});
        return;
    }
    if (taken.value) {
        // Would log in as the other account: the login finds names in any letter case and width.
        if (const QString same = NameRefusals::sameUserName(m_username->text(), *taken.value); !same.isEmpty()) {
            QVAlertWndController::showInfoWithTitle(u"提示"_s, same);
            return;
        }
    }
    // The value is itself the message to show; an empty one means that no look-alike was reported.
    const StoreFetch<QString> lookAlike = ComplianceAccounts::userNameLookAlike(entry.username);
    if (!lookAlike) {
        QVAlertWndController::showErrorWithTitle(u"提示"_s, localizedFormat(u"无法读取用户:%@"_s, {lookAlike.error}), {});
        return;
    }
    if (!lookAlike.value.isEmpty()) {
        QVAlertWndController::showInfoWithTitle(u"提示"_s, lookAlike.value);
        return;
    }
    // A taken name for which sameUserName() had no message is not let through: it arrives here,
    // and the check is told that the name is taken. As this comes last, an entry with both a
    // refused name and a bad password gets only the name's message.
    if (const QString problem = UserChecks::addUserProblem(entry, taken.value.has_value()); !problem.isEmpty()) {
        refuse(problem);
        return;
    }
    // The role follows from m_type alone. The boxes are not read when adding, only in updateUser()
    // for an account with an unreadable type.
    const qint16 type = m_type == 0 ? UserRights::kAdministrator : UserRights::kOrdinaryUser;
    const StoreFetch<SystemUser> added =
        ComplianceAccounts::addUser({entry.username, entry.name, entry.position, entry.password}, type);
    if (!added) {
        // Not the name typed: whatever was typed into a name field stays out of the log.
        qCWarning(lcUserDialog).noquote() << "a user was not added:" << added.error;
        QVAlertWndController::showErrorWithTitle(u"提示"_s, localizedFormat(u"无法保存用户:%@"_s, {added.error}), {});
        return;
    }
    // Set as soon as the store has the user, so saved() is already true while the notices show,
    // and stays true when the relaunch fails.
    m_saved = true;
    if (type == UserRights::kAdministrator) {
        // Nobody is logged in at this point, so the entry is given a user name of its own.
        Constants::addLog(QLatin1String(UserChecks::kSystemUserName), AuditOperation::AddUser, AuditCategory::Administration,
                          localizedFormat(u"添加管理员%@成功"_s, {entry.username}));
        // The administrator exists from here on, so however the notice is closed, the program
        // goes on only as the relaunched instance with its login.
        QVAlertWndController::showInfoWithTitle(u"提示"_s, localizedString(u"管理员初始化成功"_s));
        windowModelClose();
        if (!m_relaunch())
            QVAlertWndController::showErrorWithTitle(u"提示"_s, localizedString(u"无法重新启动,请手动重新启动本软件"_s), {});
        // Leaves before the ordinary user's audit entry, notice and "user_added" post.
        return;
    }
    Constants::addLog(AuditOperation::AddUser, AuditCategory::Administration, localizedFormat(u"添加用户%@成功"_s, {entry.username}));
    windowModelClose();
    // The post waits for the notice's callback. The lambda captures nothing, so it does not depend
    // on this dialog still existing.
    QVAlertWndController::showInfoWithTitle(u"提示"_s, localizedString(u"添加用户成功"_s), [] {
        NotificationCenter::sharedInstance().post(u"user_added"_s);
    });
}

void QVUserInfoDialogWndController::updateUser()
{
    if (!ComplianceActionGate::allows(ComplianceTabGate::Users,
                                      {AuditOperation::EditUser, AuditCategory::Administration}))
        return;
    // The name comes from the disabled field, in its shown form. It serves the check only; the
    // store call below is given the username from m_user and no full name.
    const UserChecks::EditedUser entry{m_name->text(), m_position->text(), m_password->text(),
                                       m_passwordConfirm->text()};
    if (const QString problem = UserChecks::editUserProblem(entry); !problem.isEmpty()) {
        refuse(problem);
        return;
    }
    // Stays empty unless the role is being set, and so tells both the store call and the audit
    // below whether there is a type to write.
    std::optional<qint16> type;
    if (settingType()) {
        // Equal states mean no clear choice: both off, or both on. Exactly one checked box gets
        // past this.
        if (m_systemButton->isChecked() == m_userButton->isChecked()) {
            refuse(u"请选择用户类型"_s);
            return;
        }
        type = m_systemButton->isChecked() ? UserRights::kAdministrator : UserRights::kOrdinaryUser;
    }
    const std::optional<SystemUser> current = Constants::getInstance()->currentUser();
    const bool byOwner = current && current->username == m_user->username;
    // An empty password field means no new password and is passed as nullopt; a single space is
    // not empty and counts as an entry.
    const std::optional<QString> password = entry.password.isEmpty() ? std::nullopt : std::optional(entry.password);
    const StoreFetch<SystemUser> updated = ComplianceAccounts::updateUser(
        m_user->username, entry.position, password, byOwner, QDateTime::currentDateTime(), type);
    if (!updated) {
        qCWarning(lcUserDialog).noquote() << "user" << m_user->username << "not changed:" << updated.error;
        QVAlertWndController::showErrorWithTitle(u"提示"_s, localizedFormat(u"无法保存用户:%@"_s, {updated.error}), {});
        return;
    }
    m_saved = true;
    // From here on settingType() would judge the stored result, so the audit below asks the local
    // type whether a role was set.
    m_user = updated.value;
    if (byOwner)
        Constants::getInstance()->setCurrentUser(updated.value);
    Constants::addLog(AuditOperation::EditUser, AuditCategory::Administration, localizedFormat(u"修改用户%@成功"_s, {m_user->username}));
    if (type) {
        // A role set here gets a second entry besides the general one. The numbered placeholders
        // let a translation put the name and the role in another order.
        Constants::addLog(AuditOperation::EditUser, AuditCategory::Administration,
                          localizedFormat(u"用户%1$@的类型设为%2$@"_s,
                                          {m_user->username, localizedString(*type == UserRights::kAdministrator
                                                                                 ? u"管理员"_s
                                                                                 : u"普通用户"_s)}));
    }
    windowModelClose();
    // An edit posts the same "user_added" as an added user, so one observer serves both.
    QVAlertWndController::showInfoWithTitle(u"提示"_s, localizedString(u"修改用户成功"_s), [] {
        NotificationCenter::sharedInstance().post(u"user_added"_s);
    });
}
