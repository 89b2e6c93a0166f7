/*
 * Lets the logged-in user change the account password. buttonAction() checks the form, sends it
 * through CloudPasswordChange and turns the outcome into a message; only a completed change closes
 * the window. m_sending blocks a second request until the answer arrives or the user gives up the
 * wait.
 */
#include "pages/cloud/QVModifyPasswordVC.h"

#include "cloud/CloudHttp.h"
#include "cloud/CloudPasswordChange.h"
#include "cloud/QVCloundUser.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "toolkit/HudOverlay.h"
#include "toolkit/OMBFontManeger.h"
#include "toolkit/OrvHud.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVTextField.h"
#include "toolkit/QVVerticalSecureTextField.h"

#include <QFormLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>

using namespace Qt::StringLiterals;

// The one definition of this category; the advert panel and the web page window only declare it,
// so it must stay in exactly one source file.
Q_LOGGING_CATEGORY(lcCloudPages, "corvane.cloud.pages")

QVModifyPasswordVC::QVModifyPasswordVC(QWidget *parent)
    : QVDialogWindowController(parent)
{
    m_userNameTF = new QVTextField(bodyView());
    m_originPWTF = new QVVerticalSecureTextField(bodyView());
    m_mewPWTF = new QVVerticalSecureTextField(bodyView());
    m_mewPW2TF = new QVVerticalSecureTextField(bodyView());
    setDialogTitle(u"修改密码"_s);
    setCancelTitle(u"取消"_s);
    setDefineTitle(u"确定"_s);
    setDefineClickCallback([this] { buttonAction(); });
    // The button must not close the window by itself, since a failed check or request leaves the
    // form open for another try.
    setAutoCloseWithDefineButton(false);
}

void QVModifyPasswordVC::windowDidLoad()
{
    QVDialogWindowController::windowDidLoad();
    resize(kWidth, kHeight);
    auto *form = new QFormLayout(bodyView());
    form->setContentsMargins(40, 24, 40, 12);
    form->setHorizontalSpacing(14);
    form->setVerticalSpacing(14);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const QFont font = OMBFontManeger::sharedInstance().fontPingfangRegular14();
    // Titles are translated here, so callers pass the source text. Capturing by reference is fine
    // because the helper is used only within this function.
    const auto addRow = [&](const QString &title, QWidget *field) {
        auto *label = new QLabel(localizedString(title), bodyView());
        label->setFont(font);
        field->setFixedHeight(32);
        form->addRow(label, field);
    };
    addRow(u"用户名"_s, m_userNameTF);
    addRow(u"原密码"_s, m_originPWTF);
    addRow(u"新密码"_s, m_mewPWTF);
    addRow(u"确认密码"_s, m_mewPW2TF);
    m_userNameTF->setText(QVCloundUser::sharedClient()->username());
    // The change applies to the current account, so the name is shown but cannot be edited;
    // buttonAction() still reads it from this field.
    m_userNameTF->setEnabled(false);
}

void QVModifyPasswordVC::buttonAction()
{
    if (m_sending)
        return;
    // The fields are read once, so the values checked are the very ones submitted.
    const CloudPasswordChange::Form form{m_userNameTF->text(), m_originPWTF->text(), m_mewPWTF->text(),
                                         m_mewPW2TF->text()};
    if (const std::optional<QString> problem = CloudPasswordChange::check(form)) {
        QVAlertWndController::showInfoWithTitle(localizedString(u"提示"_s), *problem);
        return;
    }
    // Set only after the check has passed, so a rejected form can be sent again straight away.
    m_sending = true;
    QPointer<HudOverlay> spinner = OrvHud::showLoading(QString(), this);
    QPointer<QVModifyPasswordVC> weak(this);
    // The wait can be given up; the request may have reached the platform, which the user is
    // told rather than left to think nothing changed.
    auto cancel = std::make_shared<HttpCancel>();
    if (spinner) {
        spinner->setCancel([weak, cancel] {
            cancel->cancel();
            if (!weak)
                return;
            // The form is freed here because the callback below returns early for a cancelled
            // request and would not do it.
            weak->m_sending = false;
            OrvHud::showError(localizedString(u"已取消：平台可能已经修改了密码"_s), weak, 2);
        });
    }
    CloudPasswordChange::submit(form, [weak, spinner, cancel](CloudPasswordChange::Outcome outcome, const QString &detail) {
        if (spinner)
            spinner->hideOverlay();
        // After giving up, a late answer must neither add a second message nor clear the flag of a
        // newer request.
        if (!weak || cancel->isCancelled())
            return;
        weak->m_sending = false;
        switch (outcome) {
        case CloudPasswordChange::Outcome::Changed:
            // The window closes first, and the success message does not depend on it.
            weak->windowModelClose();
            QVAlertWndController::showInfoWithTitle(localizedString(u"提示"_s), localizedString(u"密码修改成功"_s));
            break;
        case CloudPasswordChange::Outcome::Refused:
            QVAlertWndController::showInfoWithTitle(localizedString(u"提示"_s), localizedString(u"原密码错误"_s));
            break;
        case CloudPasswordChange::Outcome::Redirected:
            // Where the platform sent the change is what the user can act on.
            qCInfo(lcCloudPages) << "the password change was redirected:" << detail;
            OrvHud::showError(detail, weak, 2);
            break;
        case CloudPasswordChange::Outcome::RequestFailed:
            qCInfo(lcCloudPages) << "the password change failed:" << detail;
            // The detail goes to the log only; the user sees the general text, unlike the redirect
            // case, where the detail itself is shown.
            OrvHud::showError(localizedString(u"请求失败"_s), weak, 2);
            break;
        }
    }, cancel);
}
