/*
 * Builds the top band's buttons and turns their clicks into page changes, commands or account
 * actions. The constructor creates them through makeButton, which files the tagged ones in
 * m_buttons; viewDidLoad then subscribes to the login notifications, applies the current logger,
 * fits the widths and tries the remembered login. Clicks on tagged buttons, a newly set logger and
 * changeToSetting meet in toolbarDidClick, where commands return early and guarded pages pass
 * their checks before the select callback runs. The account button stays outside that path and
 * follows the login notifications.
 */
#include "app/toolbar/QVTopContainerViewController.h"

#include "app/help/HelpManual.h"
#include "foundation/AuditCodes.h"
#include "frame/rights/RightGate.h"
#include "frame/services/ShellServices.h"
#include "toolkit/ColorConvert.h"
#include "toolkit/DesktopOpening.h"
#include "toolkit/PZButton.h"
#include "toolkit/PZColorManager.h"
#include "toolkit/PZCustomFont.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/ToolkitImages.h"
#include "toolkit/ViewTag.h"
#include "devices/DeviceConfig.h"
#include "devices/manager/QVDeviceManager.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "foundation/QVTool.h"
#include "foundation/UserRights.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

// The band's height less its margins: 80 - 5 - 5 = 70.
constexpr int kButtonHeight = 70;
constexpr double kInitialButtonWidth = 70;
constexpr double kImageWidth = 61;
// The gap between the command buttons and the account button.
constexpr int kHelpRightWidth = 61;

// Missing data counts as not locked: without a logger, a config or a status the answer is false.
// Only a disposable logger with status 7, 8 or 9 is locked, and updateUIWithDevice then disables
// the settings button.
bool isSettingLocked(const DevicePtr &device)
{
    if (!device || !device->isDisposable() || !device->config)
        return false;
    const auto status = device->config->DeviceStatus;
    return status && (*status == 7 || *status == 8 || *status == 9);
}

// How the trail names the opening of a page when its account is refused.
RightGate::GatedAction openingPage(const QString &title)
{
    return {AuditOperation::SystemEvent, AuditCategory::Administration,
            localizedFormat(QStringLiteral("打开%@"), {localizedString(title)})};
}

} // namespace

QVTopContainerViewController::QVTopContainerViewController(QWidget *parent)
    : QVBaseViewController(parent)
{
    setFixedHeight(kHeight);
    // The page buttons get a container of their own: adding them to its layout makes them its
    // children, which is how disselectAllToolbarItem reaches them and leaves the commands and the
    // account button alone.
    m_toolbarView = new QWidget(this);
    auto *pages = new QHBoxLayout(m_toolbarView);
    pages->setContentsMargins(0, 0, 0, 0);
    pages->setSpacing(6);
    pages->addWidget(makeButton(TagInfo, QStringLiteral("设备信息"), QStringLiteral("toolbar_info"), kInitialButtonWidth));
    pages->addWidget(makeButton(TagSetting, QStringLiteral("参数配置"), QStringLiteral("toolbar_setting"), kInitialButtonWidth));
    pages->addWidget(makeButton(TagHistory, QStringLiteral("历史数据"), QStringLiteral("toolbar_history"), kInitialButtonWidth));
    pages->addWidget(makeButton(TagCompliance, QStringLiteral("权限管理"), QStringLiteral("toolbar_cfr"), kInitialButtonWidth));
    pages->addWidget(makeButton(TagSystem, QStringLiteral("系统设置"), QStringLiteral("toolbar_system"), kInitialButtonWidth));

    auto *band = new QHBoxLayout(this);
    band->setContentsMargins(20, 5, 20, 5);
    band->setSpacing(6);
    band->addWidget(m_toolbarView);
    band->addStretch(1);
    band->addWidget(makeButton(TagCheck, QStringLiteral("校准"), QStringLiteral("toolbar_check"), kInitialButtonWidth));
    band->addWidget(makeButton(TagHelp, QStringLiteral("帮助"), QStringLiteral("toolbar_help"), kInitialButtonWidth));
    band->addWidget(makeButton(TagAbout, QStringLiteral("关于"), QStringLiteral("toolbar_about"), kInitialButtonWidth));
    band->addSpacing(kHelpRightWidth);

    // Tag -1 keeps this button out of m_buttons and away from toolbarDidClick, so its click is
    // connected here.
    m_loginButton = makeButton(-1, QStringLiteral("未登录"), QStringLiteral("toolbar_login"), kInitialButtonWidth);
    connect(m_loginButton, &PZButton::clicked, this, [this] { clickClouldLogin(); });
    band->addWidget(m_loginButton);
}

QVTopContainerViewController::~QVTopContainerViewController() = default;

PZButton *QVTopContainerViewController::makeButton(qint64 tag, const QString &title, const QString &image,
                                                   double width)
{
    auto *button = new PZButton(title, this);
    setViewTag(button, int(tag));
    button->setNorImage(pz_imageNamed(image));
    button->setSelectedImage(pz_imageNamed(image + QStringLiteral("_selected")));
    button->setNormalFont(pz_systemFontOfSize(12, 0));
    button->setSelectedFont(pz_systemFontOfSize(12, 0.3));
    button->setNormalTextColor(PZColorManager::sharedManager().mainTextColor());
    button->setSelectedTextColor(colorWithStringForMac(QStringLiteral("2A64EE")));
    button->setSelectedBackgroundColor(colorWithStringForMac(QStringLiteral("FFFFFF"), 0.6));
    button->setCornerRadius(6);
    button->setFixedHeight(kButtonHeight);
    setWidth(button, width);
    if (tag >= 0) {
        m_buttons.insert(tag, button);
        connect(button, &PZButton::clicked, this, [this, button] { toolbarDidClick(button); });
    }
    return button;
}

void QVTopContainerViewController::setWidth(PZButton *button, double width)
{
    // The exact width is remembered and only the widget's is rounded up, so later fitting compares
    // unrounded values: 92.3 stays 92.3 here while the button becomes 93 wide.
    m_widths.insert(button, width);
    button->setFixedWidth(int(std::ceil(width)));
}

PZButton *QVTopContainerViewController::buttonWithTag(qint64 tag) const
{
    return m_buttons.value(tag, nullptr);
}

void QVTopContainerViewController::viewDidLoad()
{
    QVBaseViewController::viewDidLoad();
    buttonWithTag(TagCheck)->hide();

    // Observed before autoLogin below, so that a login notification sent while it runs already
    // finds loginSuccess.
    NotificationCenter &center = NotificationCenter::sharedInstance();
    center.observe(QString(NotificationName::CloudLogin), this, [this](const Notification &) { loginSuccess(); });
    center.observe(QString(NotificationName::ClosePop), this, [this](const Notification &) { closePop(); });

    updateUIWithDevice(device());
    fitButtonWidths();
    autoLogin();
}

void QVTopContainerViewController::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QLinearGradient face(0, 0, 0, height());
    face.setColorAt(0, colorWithStringForMac(QStringLiteral("E8EAEF"), 1));
    face.setColorAt(1, colorWithStringForMac(QStringLiteral("DDDFE4"), 1));
    painter.fillRect(rect(), face);
    painter.setPen(QPen(colorWithStringForMac(QStringLiteral("C6C7CE"), 1), 1));
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

// A title that fits with its 10 of slack keeps the current width. From 70, a title of 55 needs 65
// and stays at 70, one of 95 gives 105, and one of 130 needs 140 but stops at a limit of 120;
// without a limit it gets the 140.
double QVTopContainerViewController::fittedWidth(double current, double titleWidth, std::optional<double> limit)
{
    const double needed = titleWidth + 10;
    if (needed <= current)
        return current;
    return limit ? std::min(needed, *limit) : needed;
}

void QVTopContainerViewController::fitButtonWidths()
{
    m_loginButton->setImageWidth(kImageWidth);
    setWidth(m_loginButton,
             fittedWidth(widthConstraint(m_loginButton), m_loginButton->titleSize().width(), std::nullopt));
    for (PZButton *button : std::as_const(m_buttons)) {
        button->setImageWidth(kImageWidth);
        setWidth(button, fittedWidth(widthConstraint(button), button->titleSize().width(), kMaxButtonWidth));
    }
}

void QVTopContainerViewController::setDevice(DevicePtr device)
{
    // Stored first because updateUIWithDevice may run the select callback, and a receiver that
    // reads device() must find the new logger there.
    QVBaseViewController::setDevice(device);
    updateUIWithDevice(device);
}

void QVTopContainerViewController::updateUIWithDevice(const DevicePtr &device)
{
    // Until a callback is set, a logger selects no page. Afterwards a call with a logger brings
    // the device page forward, even when the same logger is set again.
    if (device && m_selectCallback)
        toolbarDidClick(buttonWithTag(TagInfo));
    buttonWithTag(TagInfo)->setEnabled(device != nullptr);
    buttonWithTag(TagSetting)->setEnabled(device != nullptr);
    if (isSettingLocked(device))
        buttonWithTag(TagSetting)->setEnabled(false);
}

void QVTopContainerViewController::changeToSetting()
{
    toolbarDidClick(buttonWithTag(TagSetting));
}

void QVTopContainerViewController::disselectAllToolbarItem()
{
    for (PZButton *button : m_toolbarView->findChildren<PZButton *>())
        button->setSelected(false);
}

// The index is stored before the callback runs, so a receiver that asks selectIndex() gets the new
// page.
void QVTopContainerViewController::selectPage(PZButton *button, qint64 tag)
{
    disselectAllToolbarItem();
    button->setSelected(true);
    m_selectIndex = tag;
    if (m_selectCallback)
        m_selectCallback(tag);
}

void QVTopContainerViewController::toolbarDidClick(PZButton *button)
{
    const qint64 tag = viewTag(button);
    // The commands return from inside the switch, which leaves the selected page as it was; a
    // break leads on to selectPage.
    switch (tag) {
    case TagAbout:
        ShellServices::shared().aboutWindow->showAboutMeWindow();
        return;
    case TagHelp:
        HelpManual::showHelp();
        return;
    case TagCheck:
        DesktopOpening::openWebPage(calibrationPageUrl());
        return;
    case TagSetting: {
        // The right comes before the password, so an account that is refused is not asked for one.
        // Returning here keeps the previous page selected.
        if (!RightGate::allows(UserRights::AuthorityConfigureDevice, openingPage(QStringLiteral("参数配置"))))
            return;
        const bool passwordKnown =
            m_passwordCheck ? m_passwordCheck() : QVDeviceManager::shareInstance().checkLocalPassword();
        if (!passwordKnown) {
            // The dialog's callback may run after the band or the button is gone; the guarded
            // pointers are then null and the callback does nothing.
            QPointer<QVTopContainerViewController> self(this);
            QPointer<PZButton> clicked(button);
            ShellServices::shared().devicePasswordDialog->showWithPassword(std::nullopt, [self, clicked, tag] {
                // Asked again: the dialog may have waited through a re-login by somebody
                // without the right.
                if (!self || !clicked
                    || !RightGate::allows(UserRights::AuthorityConfigureDevice, openingPage(QStringLiteral("参数配置"))))
                    return;
                self->disselectAllToolbarItem();
                clicked->setSelected(true);
                if (self->m_selectCallback)
                    self->m_selectCallback(tag);
            });
            return;
        }
        break;
    }
    case TagSystem:
        if (!RightGate::allows(UserRights::AuthorityModifyPreferences, openingPage(QStringLiteral("系统设置"))))
            return;
        break;
    default:
        break;
    }
    selectPage(button, tag);
}

QUrl QVTopContainerViewController::calibrationPageUrl()
{
    // A deployment value of the calibration service; the button that opens it is hidden.
    return QUrl(QStringLiteral("http://calibration.corvanelog.example:8888/"));
}

void QVTopContainerViewController::clickClouldLogin()
{
    CloudAccount &account = *ShellServices::shared().cloudAccount;
    // Asks the account itself rather than m_isLogin, which is only the band's own note of the
    // notifications.
    if (account.isLogin())
        account.showUserPopover(m_loginButton);
    else
        account.showLogin(m_loginButton);
}

void QVTopContainerViewController::loginSuccess()
{
    m_isLogin = true;
    m_loginButton->setSelected(true);
    const QString name = ShellServices::shared().cloudAccount->username();
    m_loginButton->setText(name.isEmpty() ? localizedString(QStringLiteral("云用户")) : name);
    // Measured after the text is set, and without a limit, so a long user name widens the button
    // as far as it needs.
    setWidth(m_loginButton,
             fittedWidth(widthConstraint(m_loginButton), m_loginButton->titleSize().width(), std::nullopt));
}

void QVTopContainerViewController::closePop()
{
    m_isLogin = false;
    m_loginButton->setSelected(false);
    m_loginButton->setText(localizedString(QStringLiteral("未登录")));
    // The recorded width is the starting point, so the button does not shrink back: widened to 105
    // for a name, it keeps 105 for a shorter title.
    setWidth(m_loginButton,
             fittedWidth(widthConstraint(m_loginButton), m_loginButton->titleSize().width(), std::nullopt));
}

void QVTopContainerViewController::autoLogin()
{
    m_isLogin = false;
    CloudAccount &account = *ShellServices::shared().cloudAccount;
    const CloudAccount::RememberedLogin remembered = account.rememberedLogin();
    // A blank name, a blank password or a cleared isSave each end the attempt with the account
    // button unselected.
    if (QVTool::isBlankString(remembered.name) || QVTool::isBlankString(remembered.password) || !remembered.isSave) {
        m_loginButton->setSelected(false);
        return;
    }
    // The button is not changed here; loginSuccess does that when the CloudLogin notification
    // arrives.
    account.autoLoginWithUserName(remembered.name, remembered.password);
}
