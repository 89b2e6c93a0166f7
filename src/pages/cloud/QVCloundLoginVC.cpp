/*
 * Collects an account name and password, sends them through CloudLogin and acts on the answer. The
 * constructor creates the fields, so the accessors work before the window is built;
 * windowDidLoad() then lays them out, sizes the window and fills in what was remembered.
 * m_loggingIn lets one request run at a time: login() sets it, and either the answer or giving up
 * the wait clears it.
 */
#include "pages/cloud/QVCloundLoginVC.h"

#include "cloud/CloudCredentials.h"
#include "cloud/CloudHttp.h"
#include "cloud/CloudLogin.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "toolkit/DesktopOpening.h"
#include "toolkit/HudOverlay.h"
#include "toolkit/OMBFontManeger.h"
#include "toolkit/OrvHud.h"
#include "toolkit/QVTextField.h"
#include "toolkit/QVVerticalSecureTextField.h"

#include <QCheckBox>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QLineEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

QPushButton *linkButton(const QString &title, QWidget *parent)
{
    auto *button = new QPushButton(title, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(u"QPushButton { color: #1E7CF2; border: none; padding: 0; }"_s);
    return button;
}

// Never narrower than the field's placeholder in the interface language: the window grows
// with it rather than cutting the hint.
void fitPlaceholder(QLineEdit *field)
{
    // The frame, and the 2 points the line edit keeps free on either side of its text.
    const int frame = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, field);
    const QMargins margins = field->textMargins();
    const double text = QFontMetricsF(field->font()).horizontalAdvance(field->placeholderText());
    // The text width is rounded up so a fraction of a point cannot cut the last letter. With a
    // text of 150.3, no margins and a frame of 1, the minimum is 151 + 2 * 3 + 2 = 159.
    field->setMinimumWidth(int(std::ceil(text)) + margins.left() + margins.right() + 2 * (2 + frame) + 2);
}

} // namespace

QVCloundLoginVC::QVCloundLoginVC(QWidget *parent)
    : QVDialogWindowController(parent)
{
    m_userTF = new QVTextField(bodyView());
    m_passTF = new QVVerticalSecureTextField(bodyView());
    m_saveBox = new QCheckBox(localizedString(u"记住密码"_s), bodyView());
    m_registerButton = linkButton(localizedString(u"注册"_s), bodyView());
    m_findPasswordButton = linkButton(localizedString(u"忘记密码"_s), bodyView());
    setDialogTitle(u"登录"_s);
    setCancelTitle(u"取消"_s);
    setDefineTitle(u"登录"_s);
    setDefineClickCallback([this] { login(); });
    // The window stays while the request runs; a successful login closes it.
    setAutoCloseWithDefineButton(false);
}

void QVCloundLoginVC::windowDidLoad()
{
    QVDialogWindowController::windowDidLoad();
    // The usual size is set first, since the growth step below starts from the height the window
    // has then.
    resize(kWidth, kHeight);
    auto *grid = new QGridLayout(bodyView());
    grid->setContentsMargins(40, 24, 40, 12);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(14);
    const QFont font = OMBFontManeger::sharedInstance().fontPingfangRegular14();
    auto *userTitle = new QLabel(localizedString(u"用户名"_s), bodyView());
    auto *passTitle = new QLabel(localizedString(u"密码"_s), bodyView());
    for (QLabel *label : {userTitle, passTitle})
        label->setFont(font);
    m_userTF->setFixedHeight(32);
    m_passTF->setFixedHeight(32);
    m_userTF->setPlaceholderText(localizedString(u"请输入用户名"_s));
    m_passTF->setPlaceholderText(localizedString(u"请输入密码"_s));
    // Measuring uses the placeholder already set on the field, so this must follow
    // setPlaceholderText().
    fitPlaceholder(m_userTF);
    fitPlaceholder(m_passTF);
    grid->addWidget(userTitle, 0, 0);
    grid->addWidget(m_userTF, 0, 1);
    grid->addWidget(passTitle, 1, 0);
    grid->addWidget(m_passTF, 1, 1);
    // The links get a line of their own, across both columns: in longer languages they fit
    // neither beside the box nor under the fields.
    grid->addWidget(m_saveBox, 2, 1);
    auto *links = new QHBoxLayout;
    links->addStretch();
    links->addWidget(m_registerButton);
    links->addSpacing(16);
    links->addWidget(m_findPasswordButton);
    grid->addLayout(links, 3, 0, 1, 2);
    // Extra width goes to the fields, and the empty row 4 takes extra height, which keeps the form
    // at the top.
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(4, 1);
    // Where a translation needs more than the usual size, the window grows to it.
    const QSize body = grid->minimumSize();
    // The window's height less the body's is what the dialog needs around the body. If the window
    // is 350 high with a body of 270, a form needing 300 makes the window 80 + 300 = 380 high.
    resize(std::max(kWidth, body.width()), std::max(kHeight, height() - bodyView()->height() + body.height()));

    QPointer<QVCloundLoginVC> weak(this);
    connect(m_registerButton, &QPushButton::clicked, this, [weak] {
        if (weak)
            weak->registerUser();
    });
    connect(m_findPasswordButton, &QPushButton::clicked, this, [weak] {
        if (weak)
            weak->findPassword();
    });
    fillRemembered();
}

void QVCloundLoginVC::fillRemembered()
{
    const CloudCredentials::Remembered remembered = CloudCredentials::remembered();
    // The name is filled in whether or not saving was chosen; the password needs the saved choice
    // and a name to go with it.
    m_saveBox->setChecked(remembered.isSave);
    if (!remembered.name.isEmpty())
        m_userTF->setText(remembered.name);
    if (remembered.isSave && !remembered.name.isEmpty() && !remembered.password.isEmpty())
        m_passTF->setText(remembered.password);
}

void QVCloundLoginVC::login()
{
    // A second click, or a direct call while a request runs, ends here without effect.
    if (m_loggingIn)
        return;
    const QString name = m_userTF->text().trimmed();
    const QString password = m_passTF->text().trimmed();
    // The check sees the same trimmed values that are sent. A problem found here leaves the flag
    // unset, so the user can correct the form and try again.
    if (const std::optional<QString> problem = CloudLogin::checkForm(name, password)) {
        OrvHud::showError(*problem, this, 2);
        return;
    }
    m_loggingIn = true;
    // The overlay can disappear before the answer does, so it is held by a guarded pointer and
    // tested before each use.
    QPointer<HudOverlay> spinner = OrvHud::showLoading(QString(), this);
    QPointer<QVCloundLoginVC> weak(this);
    // The wait can be given up: the request ends, nothing is stored, and the form is free.
    auto cancel = std::make_shared<HttpCancel>();
    if (spinner) {
        // The request is cancelled even if the window is already gone; only freeing the form needs
        // the window.
        spinner->setCancel([weak, cancel] {
            cancel->cancel();
            if (weak)
                weak->m_loggingIn = false;
        });
    }
    CloudLogin::loginWithUserName(name, password, false, m_saveBox->isChecked(),
                                  [weak, spinner, cancel](const CloudLogin::Result &result) {
                                      // The overlay is hidden before the checks below, so it goes
                                      // away even when the answer itself is ignored.
                                      if (spinner)
                                          spinner->hideOverlay();
                                      // Each attempt has its own cancel object. A late answer to a
                                      // cancelled attempt must stop here, because m_loggingIn may
                                      // by then belong to a newer one, and clearing it would let a
                                      // further request start beside that.
                                      if (!weak || cancel->isCancelled())
                                          return;
                                      weak->m_loggingIn = false;
                                      // Refusals and failed requests take the same path: the
                                      // message is shown and the form keeps its input for another
                                      // try.
                                      if (result.outcome == CloudLogin::Result::Outcome::LoggedIn)
                                          weak->windowModelClose();
                                      else
                                          OrvHud::showError(result.message, weak, 1);
                                  },
                                  cancel);
}

void QVCloundLoginVC::registerUser()
{
    DesktopOpening::openWebPage(QUrl(CloudLogin::platformPage(u"/user/register"_s)));
}

void QVCloundLoginVC::findPassword()
{
    DesktopOpening::openWebPage(QUrl(CloudLogin::platformPage(u"/user/recover"_s)));
}
