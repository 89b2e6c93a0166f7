/*
 * Asks for a device password in a modal dialog and runs the caller's action after a correct entry.
 * showWithPassword blocks until the dialog closes, then looks at the accepted flag, which
 * checkPassword sets only on a match. Wrong entries add to a counter that attemptDelayMs turns
 * into a pause; the pause's end time is shared by the entry check and the countdown text.
 */
#include "pages/devicesetting/dialogs/QVDevicePasswordWndController.h"

#include "devices/DeviceConfig.h"
#include "devices/manager/QVDeviceManager.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "toolkit/OMBFontManeger.h"
#include "toolkit/PZView.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVCustomButton.h"
#include "toolkit/QVVerticalSecureTextField.h"

#include <QDateTime>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kPasswordDialogWidth = 420;
constexpr int kPasswordHeight = 54 + 120 + 70;
constexpr int kFreeWrongEntries = 3;
constexpr int kLongestWaitMs = 30000;

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

QVDevicePasswordWndController::QVDevicePasswordWndController(const std::optional<QString> &password,
                                                             std::function<void()> callback,
                                                             QVDeviceManager *manager, QWidget *parent)
    : QVDialogWindowController(parent)
    , m_password(password)
    , m_tempCallback(std::move(callback))
    , m_manager(manager ? manager : &QVDeviceManager::shareInstance())
{
    // Whatever the change, the logger the password was asked for is no longer connected.
    connect(m_manager, &QVDeviceManager::deviceChanged, this, &QVDevicePasswordWndController::windowModelClose);
    // The widgets exist from construction, so psdTF() is usable before the window loads;
    // windowDidLoad only styles and arranges them.
    m_psdTF = new QVVerticalSecureTextField(bodyView());
    m_waitLabel = new QLabel(bodyView());
    m_waitTimer = new QTimer(this);
    m_waitTimer->setInterval(250);
    connect(m_waitTimer, &QTimer::timeout, this, &QVDevicePasswordWndController::updateWaitText);
    setDialogTitle(u"请输入设备密码"_s);
    setCancelTitle(u"取消"_s);
    setDefineTitle(u"确定"_s);
    setDefineClickCallback([this] { checkPassword(); });
    // A wrong entry keeps the dialog open: checkPassword() closes it.
    setAutoCloseWithDefineButton(false);
}

void QVDevicePasswordWndController::showWithPassword(const std::optional<QString> &password,
                                                     std::function<void()> callback, QVDeviceManager *manager)
{
    QVDevicePasswordWndController dialog(password, std::move(callback), manager);
    dialog.showDialogWindow();
    // The caller's action runs once the modal run is over, so it may open windows of its own.
    if (dialog.m_accepted && dialog.m_tempCallback)
        dialog.m_tempCallback();
}

// The first two wrong entries cost nothing, then the pause doubles: 3 gives 1000 ms, 4 gives 2000,
// 7 gives 16000, and from 8 on 32000 is cut to 30000. Limiting the doublings to 5 keeps the shift
// from overflowing however high the count goes.
int QVDevicePasswordWndController::attemptDelayMs(int wrongEntries)
{
    if (wrongEntries < kFreeWrongEntries)
        return 0;
    const int doublings = qMin(wrongEntries - kFreeWrongEntries, 5);
    return qMin(kLongestWaitMs, 1000 << doublings);
}

void QVDevicePasswordWndController::windowDidLoad()
{
    QVDialogWindowController::windowDidLoad();
    topLine()->hide();
    bottonLine()->hide();
    resize(kPasswordDialogWidth, kPasswordHeight);
    auto *column = new QVBoxLayout(bodyView());
    column->setContentsMargins(40, 28, 40, 8);
    column->setSpacing(10);
    m_psdTF->setFixedHeight(36);
    m_psdTF->setFont(OMBFontManeger::sharedInstance().fontPingfangRegular14());
    m_waitLabel->setFont(OMBFontManeger::sharedInstance().fontPingfangRegular12());
    m_waitLabel->setStyleSheet(u"color: #8A8F99;"_s);
    column->addWidget(m_psdTF);
    column->addWidget(m_waitLabel);
    column->addStretch(1);
    m_psdTF->setFocus();
}

// The end time starts at 0, so the first entry is accepted at once.
bool QVDevicePasswordWndController::isAcceptingEntry() const
{
    return nowMs() >= m_acceptAfterMs;
}

// Runs on each timer tick and once directly when a pause begins, so the text appears without
// waiting for the first tick. The tick that finds the time used up stops the timer and enables the
// button again.
void QVDevicePasswordWndController::updateWaitText()
{
    const qint64 left = m_acceptAfterMs - nowMs();
    if (left <= 0) {
        m_waitTimer->stop();
        m_waitLabel->clear();
        defineButton()->setEnabled(true);
        return;
    }
    // Rounds up to whole seconds, so 1001 ms shows 2 and the last millisecond still shows 1, not
    // 0.
    m_waitLabel->setText(localizedString(u"请%1秒后再试"_s).arg((left + 999) / 1000));
}

void QVDevicePasswordWndController::refuse(const QString &message)
{
    QVAlertWndController::showInfoMessage(localizedString(message));
}

void QVDevicePasswordWndController::checkPassword()
{
    // Goes by the clock, not the button's state, so a direct call during the pause is ignored too.
    if (!isAcceptingEntry())
        return;
    const QString typed = m_psdTF->text();
    // An empty field is turned away without counting as a wrong entry.
    if (typed.isEmpty()) {
        refuse(u"请输入密码"_s);
        return;
    }
    const DevicePtr &device = m_manager->device();
    const std::optional<QString> expected =
        device && device->config ? device->config->Password : std::optional<QString>();
    // With no device, no settings or no password set in them, nothing matches and the entry counts
    // as wrong.
    if (!expected || *expected != typed) {
        ++m_wrongEntries;
        if (const int wait = attemptDelayMs(m_wrongEntries); wait > 0) {
            m_acceptAfterMs = nowMs() + wait;
            defineButton()->setEnabled(false);
            updateWaitText();
            m_waitTimer->start();
        }
        refuse(u"您输入的密码有误,请重新输入"_s);
        return;
    }
    m_manager->setPassword(typed);
    // Must be set before the dialog closes, because showWithPassword reads it as soon as the modal
    // run ends; any other way of closing leaves it false.
    m_accepted = true;
    windowModelClose();
}
