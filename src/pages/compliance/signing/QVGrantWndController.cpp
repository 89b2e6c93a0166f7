#include "pages/compliance/signing/QVGrantWndController.h"

#include "foundation/AuditCodes.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "frame/compliance/SignerAuthorisation.h"
#include "frame/rights/RightGate.h"
#include "pages/compliance/windows/FormRows.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVTextField.h"
#include "toolkit/QVVerticalSecureTextField.h"

#include <QFormLayout>
#include <QSettings>

using namespace Qt::StringLiterals;

namespace {

constexpr int kGrantWidth = 440;
constexpr int kGrantHeight = 54 + 150 + 70;

} // namespace

QVGrantWndController::QVGrantWndController(Callback callback, QWidget *parent)
    : QVDialogWindowController(parent)
    , m_callback(std::move(callback))
{
    m_username = new QVTextField(bodyView());
    m_password = new QVVerticalSecureTextField(bodyView());
    setDialogTitle(u"签名授权"_s);
    setCancelTitle(u"取消"_s);
    setDefineTitle(u"确定"_s);
    SignerAuthorisation::clearSigner();
    setAutoCloseWithDefineButton(false);
    setDefineClickCallback([this] { grant(); });
    setCancelClickCallback([this] { windowModelClose(); });
}

void QVGrantWndController::showWithDefineCallback(Callback callback)
{
    QVGrantWndController dialog(std::move(callback));
    dialog.showDialogWindow();
    dialog.reportOutcome();
}

void QVGrantWndController::reportOutcome()
{
    // Told once the window is gone, so that the caller's next window is not stacked on it.
    if (!m_ended || !m_callback)
        return;
    const Ended ended = *m_ended;
    m_ended.reset();
    m_callback(ended.user, ended.success, !ended.success);
    if (!ended.success)
        QVAlertWndController::showInfoMessage(ended.message);
}

void QVGrantWndController::windowDidLoad()
{
    QVDialogWindowController::windowDidLoad();
    resize(kGrantWidth, kGrantHeight);
    QFormLayout *form = FormRows::formIn(bodyView());
    FormRows::addRow(form, u"用户名"_s, m_username);
    FormRows::addRow(form, u"密码"_s, m_password);
    m_username->setFocus();
}

void QVGrantWndController::grant()
{
    // Decided already: a second confirm on its way (a double Return) must not count again.
    if (m_ended)
        return;
    // The session's own account first: a signature is authorised, and its refusals audited,
    // in the name of whoever is logged in, who may have been locked or disabled meanwhile.
    if (RightGate::accountRefusal()) {
        windowModelClose();
        RightGate::refusedAccount({AuditOperation::SignData, AuditCategory::Data});
        return;
    }
    const SignerAuthorisation::Result result = SignerAuthorisation::authorise(
        m_username->text(), m_password->text(), QSettings().value(u"trylogincount"_s).toInt());
    using SignerAuthorisation::Outcome;
    switch (result.outcome) {
    case Outcome::Authorised:
    case Outcome::TriesExceeded:
        m_ended = Ended{*result.user, result.outcome == Outcome::Authorised, result.message};
        windowModelClose();
        return;
    case Outcome::WrongPassword:
    case Outcome::Refused:
        QVAlertWndController::showInfoWithTitle(localizedString(u"提示"_s), result.message);
        return;
    }
}
