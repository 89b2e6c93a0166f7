/*
 * Builds the settings page's side panel and ties its two switches to the stored user settings.
 * Each appearance loads the stored values into the boxes, and each click writes one back. When a
 * write fails the user is told and the box returns to what is stored. The two buttons are only
 * created here; their actions are attached from outside.
 */
#include "pages/devicesetting/QVDeviceSettingRightViewController.h"

#include "foundation/NotificationCenter.h"
#include "foundation/QVUserManager.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "toolkit/OMBFontManeger.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVCustomButton.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kSidePanelMargin = 25;
// Narrower at the sides: the switches' titles take one line in every language.
constexpr int kSidePanelSideMargin = 20;
constexpr int kSidePanelButtonHeight = 38;

QCheckBox *switchBox(const QString &title, QWidget *parent)
{
    auto *box = new QCheckBox(title, parent);
    box->setFont(OMBFontManeger::sharedInstance().fontPingfangRegular14());
    return box;
}

} // namespace

QVDeviceSettingRightViewController::QVDeviceSettingRightViewController(QWidget *parent)
    : QVBaseViewController(parent)
{
    build();
}

// Runs once from the constructor, so the accessors return real widgets before the view has loaded.
void QVDeviceSettingRightViewController::build()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kSidePanelSideMargin, kSidePanelMargin, kSidePanelSideMargin, kSidePanelMargin);
    layout->setSpacing(16);
    m_alwaysConfigButton = switchBox(u"连续配置模式"_s, this);
    m_syncLocalTimeZoneButton = switchBox(u"同步本地时区"_s, this);
    m_categoryButton = new QVCustomButton(u"行业应用标准参数推荐"_s, this);
    m_deviceUpdateButton = new QVCustomButton(u"固件升级"_s, this);
    // Long translations take two lines: the panel keeps its width at every window size.
    for (QVCustomButton *button : {m_categoryButton, m_deviceUpdateButton}) {
        button->setMinimumHeight(kSidePanelButtonHeight);
        button->setTitleWraps(true);
    }
    layout->addWidget(m_alwaysConfigButton);
    layout->addWidget(m_syncLocalTimeZoneButton);
    layout->addSpacing(8);
    layout->addWidget(m_categoryButton);
    layout->addWidget(m_deviceUpdateButton);
    // The stretch takes the spare height and keeps the controls together at the top.
    layout->addStretch();

    // Clicks only: the state set when the panel shows must not count as the user's.
    connect(m_alwaysConfigButton, &QCheckBox::clicked, this, [this] { alwaysConfigClick(); });
    connect(m_syncLocalTimeZoneButton, &QCheckBox::clicked, this, [this] { syncLocalTimeZoneClick(); });
}

void QVDeviceSettingRightViewController::viewWillAppear()
{
    QVBaseViewController::viewWillAppear();
    const QVUserManager *settings = QVUserManager::shareInstance();
    // Read at each appearance, so a value changed elsewhere while the panel was hidden is picked
    // up.
    m_alwaysConfigButton->setChecked(settings->isContinueConfig());
    m_syncLocalTimeZoneButton->setChecked(settings->isSyncLocalTimeZone());
}

void QVDeviceSettingRightViewController::alwaysConfigClick()
{
    QVUserManager *settings = QVUserManager::shareInstance();
    // clicked arrives after the box has toggled, so this is the state the user has just asked for.
    const bool on = m_alwaysConfigButton->isChecked();
    if (on) {
        // A notice, not a question: the mode is on whatever the user does with it.
        QVAlertWndController::showWarningWithTitle(
            u"警告"_s,
            localizedString(u"重要:连续配置模式用于连续配置多个设备,软件识别到设备连接后,自动进入配置设备界面并忽略下载数据"_s),
            {});
    }
    // On failure the box is set back from the store; otherwise it would show a mode that is not in
    // force.
    if (!settings->setIsContinueConfig(on)) {
        m_alwaysConfigButton->setChecked(settings->isContinueConfig());
        QVAlertWndController::showInfoMessage(localizedString(u"保存失败"_s));
    }
}

void QVDeviceSettingRightViewController::syncLocalTimeZoneClick()
{
    QVUserManager *settings = QVUserManager::shareInstance();
    // The new value comes from the store and not from the box: with true stored, a click asks for
    // false even if the box had drifted out of step.
    const bool stored = settings->isSyncLocalTimeZone();
    if (!settings->setIsSyncLocalTimeZone(!stored)) {
        QVAlertWndController::showInfoMessage(localizedString(u"保存失败"_s));
    }
    // Read back after success and failure alike, so the box ends on the stored value in both
    // cases.
    m_syncLocalTimeZoneButton->setChecked(settings->isSyncLocalTimeZone());
    // Posted after a failed save as well, so a receiver must read the setting and not assume that
    // it changed.
    NotificationCenter::sharedInstance().post(u"isSyncLocalTimeZone"_s);
}
