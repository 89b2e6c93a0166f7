/*
 * Lets a user replace their own password in a dialog run by showWithUser(), which returns whether
 * it happened. The constructor makes the fields and sets the buttons, windowDidLoad() lays them
 * out, and save() does the work: it stops at once for a refused account, checks the three entries,
 * stores the new password and then renews both the dialog's and the session's copy of the user.
 * m_user carries the digest the old password is checked against, and m_changed is set only after
 * the store has accepted the change.
 */
#include "pages/compliance/windows/QVUpdatePasswordWndController.h"

#include "foundation/AuditCodes.h"
#include "foundation/Constants.h"
#include "foundation/PlainText.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "frame/compliance/ComplianceAccounts.h"
#include "frame/compliance/PasswordDigest.h"
#include "frame/compliance/UserChecks.h"
#include "frame/rights/RightGate.h"
#include "pages/compliance/windows/FormRows.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVTextField.h"
#include "toolkit/QVVerticalSecureTextField.h"

#include <QFormLayout>
#include <QLoggingCategory>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcPasswordChange, "corvane.compliance.password")

namespace {

constexpr int kPasswordChangeWidth = 460;
constexpr int kPasswordChangeHeight = 54 + 230 + 70;
} // namespace

QVUpdatePasswordWndController::QVUpdatePasswordWndController(const SystemUser &user, int type, QWidget *parent)
    : QVDialogWindowController(parent)
    , m_user(user)
    , m_type(type)
{
    m_userName = new QVTextField(bodyView());
    m_password1 = new QVVerticalSecureTextField(bodyView());
    m_password2 = new QVVerticalSecureTextField(bodyView());
    m_password3 = new QVVerticalSecureTextField(bodyView());
    setDialogTitle(u"修改密码"_s);
    setCancelTitle(u"取消"_s);
    setDefineTitle(u"确认"_s);
    setDefineClickCallback([this] { save(); });
    setCancelClickCallback([this] { cancel(); });
    // save() can refuse the entries or fail to store them, and the fields must then still be
    // there; it closes the window itself.
    setAutoCloseWithDefineButton(false);
}

bool QVUpdatePasswordWndController::showWithUser(const SystemUser &user, int type)
{
    // The dialog lives on the stack, so its result is read here, after the modal run and before it
    // is destroyed.
    QVUpdatePasswordWndController dialog(user, type);
    dialog.showDialogWindow();
    return dialog.m_changed;
}

void QVUpdatePasswordWndController::windowDidLoad()
{
    QVDialogWindowController::windowDidLoad();
    resize(kPasswordChangeWidth, kPasswordChangeHeight);
    QFormLayout *form = FormRows::formIn(bodyView());
    FormRows::addRow(form, u"用户名"_s, m_userName);
    FormRows::addRow(form, u"原密码"_s, m_password1);
    FormRows::addRow(form, u"新密码"_s, m_password2);
    FormRows::addRow(form, u"确认新密码"_s, m_password3);
    m_userName->setText(PlainText::shownName(m_user.username)); // shown only; m_user is changed
    m_userName->setEnabled(false);
    m_password1->setFocus();
}

void QVUpdatePasswordWndController::cancel()
{
    // Only type 0 is held back. Any other value closes the window without touching m_changed.
    if (m_type == 0) {
        QVAlertWndController::showWarningWithTitle(u"提示"_s, localizedString(u"您必须修改密码才能继续使用"_s), {});
        return;
    }
    windowModelClose();
}

void QVUpdatePasswordWndController::save()
{
    // Changed and audited in the name of the user logged in, who may have been locked or
    // disabled while the dialog was up: the dialog closes (even the forced one) and the
    // session ends.
    if (RightGate::accountRefusal()) {
        windowModelClose();
        RightGate::refusedAccount({AuditOperation::ChangePassword, AuditCategory::Administration});
        return;
    }
    const UserChecks::PasswordChange change{m_password1->text(), m_password2->text(), m_password3->text()};
    // The digest held since the dialog was opened; the store is not read again for this check.
    const QString stored = m_user.password;
    const QString problem = UserChecks::changePasswordProblem(
        change, [&stored](const QString &old) { return PasswordDigest::verify(stored, old); });
    if (!problem.isEmpty()) {
        QVAlertWndController::showInfoWithTitle(u"提示"_s, localizedString(problem));
        return;
    }
    const StoreFetch<SystemUser> changed = ComplianceAccounts::changeOwnPassword(m_user.username, change.newPassword);
    if (!changed) {
        qCWarning(lcPasswordChange).noquote() << "password of" << m_user.username << "not changed:" << changed.error;
        QVAlertWndController::showErrorWithTitle(u"提示"_s, localizedFormat(u"无法保存密码:%@"_s, {changed.error}), {});
        return;
    }
    m_user = changed.value;
    m_changed = true;
    const std::optional<SystemUser> current = Constants::getInstance()->currentUser();
    // The session holds its own copy of the user, which would keep the old digest. It is replaced
    // only when it is the same account; with nobody or somebody else logged in it stays as it is.
    if (current && current->username == m_user.username)
        Constants::getInstance()->setCurrentUser(m_user);
    Constants::addLog(AuditOperation::ChangePassword, AuditCategory::Administration, localizedFormat(u"用户%@修改密码成功"_s, {m_user.username}));
    windowModelClose();
    QVAlertWndController::showInfoWithTitle(u"提示"_s, localizedString(u"密码修改成功"_s));
}
