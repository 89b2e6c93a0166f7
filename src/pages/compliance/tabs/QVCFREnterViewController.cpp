/*
 * Shows the text about the compliance mode and, in the right panel, the switch that turns the mode
 * on. The text is picked by language from the program's resources when the view loads. The panel
 * sets its controls from the current mode; a click on the switch leads through the rights check,
 * the confirmation and the switching on to the relaunch.
 */
#include "pages/compliance/tabs/QVCFREnterViewController.h"

#include "foundation/AccountType.h"
#include "foundation/Constants.h"
#include "foundation/QVUserManager.h"
#include "foundation/UserRights.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "pages/compliance/ComplianceEnabling.h"
#include "toolkit/CheckCaption.h"
#include "toolkit/OMBFontManeger.h"
#include "toolkit/PZColorManager.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVCustomButton.h"

#include <QCheckBox>
#include <QFile>
#include <QLoggingCategory>
#include <QStringDecoder>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcEnable, "corvane.compliance.enable")

QVCFREnterViewController::QVCFREnterViewController(QWidget *parent)
    : QVBaseViewController(parent)
{
    setTitle(u"启用"_s);
    m_textView = new QTextEdit(this);
}

QString QVCFREnterViewController::enableText(bool chinese, qint32 languageType)
{
    QString name = chinese ? u"zh"_s : u"en"_s;
    // Simplified Chinese wins over the language type: it matches no case below and keeps "zh".
    // Otherwise a Spanish type turns "en" into "es", a Portuguese one turns it into "pt", and
    // other types keep "en".
    switch (chinese ? LocalizedStringManager::TypeChinese : languageType) {
    case LocalizedStringManager::TypeSpanish:
    case LocalizedStringManager::TypeSpanishLatinAmerica:
        name = u"es"_s;
        break;
    case LocalizedStringManager::TypePortugueseBrazil:
    case LocalizedStringManager::TypePortuguesePortugal:
        name = u"pt"_s;
        break;
    default:
        break;
    }
    QFile file(u":/compliance/fda-%1.txt"_s.arg(name));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.readAll();
    // UTF-8 unless a byte-order mark says otherwise.
    auto decoder = QStringDecoder(QStringDecoder::encodingForData(bytes).value_or(QStringConverter::Utf8));
    // Text that starts with the bytes FF FE, for example, is read as little-endian UTF-16. The
    // mark itself is not part of the returned text.
    return decoder.decode(bytes);
}

void QVCFREnterViewController::viewDidLoad()
{
    QVBaseViewController::viewDidLoad();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 16, 0, 0);
    column->addWidget(m_textView);
    m_textView->setReadOnly(true);
    m_textView->setFrameShape(QFrame::NoFrame);
    m_textView->setFont(OMBFontManeger::sharedInstance().fontPingfangRegular14());
    QPalette palette = m_textView->palette();
    palette.setColor(QPalette::Text, PZColorManager::sharedManager().lightTextColor());
    palette.setColor(QPalette::Base, Qt::transparent);
    m_textView->setPalette(palette);
    const LocalizedStringManager *language = LocalizedStringManager::sharedInstance();
    // Set as plain text, so that nothing in the resource is taken for markup.
    m_textView->setPlainText(enableText(language->languageZh(), language->type()));
}

QVEnterRightVC::QVEnterRightVC(QWidget *parent)
    : QVBaseViewController(parent)
{
    m_fdaEnableSwitch = new QCheckBox(this);
    m_configFDAButton = new QVCustomButton(u"配置FDA"_s, this);
    // clicked comes only from the user, unlike toggled, so the setChecked() calls in viewDidLoad()
    // and enableFDA() do not start the question again.
    connect(m_fdaEnableSwitch, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            enableFDA();
    });
}

void QVEnterRightVC::viewDidLoad()
{
    QVBaseViewController::viewDidLoad();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 30, 24, 24);
    column->setSpacing(20);
    // The caption wraps in the narrow column where a translation is long.
    column->addWidget(CheckCaption::row(m_fdaEnableSwitch, u"启用FDA模块"_s, this));
    column->addWidget(m_configFDAButton);
    column->addStretch(1);
    m_configFDAButton->setFixedHeight(38);
    // The two controls are opposites: while the mode is off only the switch can be used, and once
    // it is on the switch is locked, as there is no way back, and the button opens up.
    const bool on = QVUserManager::shareInstance()->fdaEnable();
    m_fdaEnableSwitch->setChecked(on);
    m_fdaEnableSwitch->setEnabled(!on);
    m_configFDAButton->setEnabled(on);
    m_configFDAButton->setCustomState(on ? QVCustomButton::kPrimary : QVCustomButton::kInactive);
}

// Each step returns early if it fails, so the order matters: rights, confirmation, switching on,
// notice, relaunch. Nothing is stored by this method before the user has confirmed.
void QVEnterRightVC::enableFDA()
{
    const std::optional<SystemUser> user = Constants::getInstance()->currentUser();
    // The switch shows "on" only once the relaunched program runs in the mode.
    m_fdaEnableSwitch->setChecked(false);
    // Only a current user who is not an administrator is turned away; with no current user the
    // question is asked as well.
    if (user && !AccountType::isAdministrator(*user)) {
        QVAlertWndController::showWarningWithTitle(u"提示"_s,
                                                   localizedString(u"您没有配置FDA的权限,请与本系统的管理员联系"_s), {});
        return;
    }
    // Set by the confirm button's callback and read right after the call, which relies on the
    // question being answered before showWithTitle() returns. Cancelling leaves it false.
    bool confirmed = false;
    QVAlertWndController::showWithTitle(u"提示"_s, localizedString(u"FDA 模块启用后无法撤销,您现在就启用模块吗?"_s),
                                        u"取消"_s, {}, u"确定"_s, [&confirmed] { confirmed = true; },
                                        QVAlertWndController::kInformation);
    if (!confirmed)
        return;
    // On failure the switch needs no resetting, as it was already put back to off above.
    if (const StoreResult enabled = ComplianceEnabling::switchOn(); !enabled) {
        qCWarning(lcEnable).noquote() << "the compliance mode could not be switched on:" << enabled.error;
        QVAlertWndController::showErrorWithTitle(u"提示"_s, localizedFormat(u"无法启用FDA模块:%@"_s, {enabled.error}), {});
        return;
    }
    // No way back from here: the program goes on only in the mode, after the relaunch.
    QVAlertWndController::showInfoWithTitle(u"提示"_s, localizedString(u"启用FDA成功,必须重新启动使FDA模块生效"_s));
    // The mode is already on at this point, so a failed relaunch undoes nothing; the user is asked
    // to start the program again by hand.
    if (!QVUserManager::shareInstance()->restartOurselves())
        QVAlertWndController::showErrorWithTitle(u"提示"_s, localizedString(u"无法重新启动,请手动重新启动本软件"_s), {});
}
