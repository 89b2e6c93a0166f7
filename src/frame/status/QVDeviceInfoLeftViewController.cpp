/*
 * Shows a logger's status lines and runs the actions on it. A device handed to setDevice goes
 * through updateDataArray, which sets the picture, captions, values, rows and button states; the
 * values in m_dataDic are reused until m_valuesCurrent is cleared or another device is shown. Stop
 * and quick format share one path: find the connected logger, ask the user, look the logger up
 * again, check the account, then leave the blocking exchange to LoggerActionJob and report its
 * outcome on the main thread. A successful action ends in reloadLog, which posts the request for a
 * new read.
 */
#include "frame/status/QVDeviceInfoLeftViewController.h"

#include "devices/DeviceConfig.h"
#include "devices/statistics/DeviceStatistics.h"
#include "foundation/AuditCodes.h"
#include "foundation/Constants.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "foundation/dates/DateDisplay.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "frame/rights/RightGate.h"
#include "frame/services/ConnectedLogger.h"
#include "frame/status/CalibrationCertificateHook.h"
#include "frame/status/DeviceStatusRows.h"
#include "frame/status/LoggerActionJob.h"
#include "frame/status/StatusRowView.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVCustomButton.h"
#include "toolkit/ToolkitImages.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcStatusPanel, "corvane.status")

namespace {

constexpr int kImageHeight = 150;
constexpr int kButtonHeight = 32;

// Audit operation codes and categories of the two logger actions.
void setOffered(QVCustomButton *button, bool offered)
{
    button->setCustomState(offered ? QVCustomButton::kSecondary : QVCustomButton::kInactive);
}

// The question of a logger action, with "取消"; true when the user confirmed.
bool confirmed(const QString &title, const QString &message, quint64 alertType)
{
    // The callback writes this local by reference, so showWithTitle has to return only after the
    // question is closed. Every way out other than the confirm button leaves the answer false.
    bool answer = false;
    QVAlertWndController::showWithTitle(title, message, u"取消"_s, {}, u"确定"_s, [&answer] { answer = true; },
                                        alertType);
    return answer;
}

QString withReason(const QString &message, const QString &reason)
{
    // A message "A" with reason "B" gives "A" and "B" on two lines; an empty reason adds no
    // trailing line break.
    return reason.isEmpty() ? message : message + u"\n"_s + reason;
}

} // namespace

// Returns the slot itself by reference, so a lookup is installed by assigning to it. The slot
// starts out empty, which is why each use in the panel tests it first.
std::shared_ptr<CalibrationCertificateHook> &CalibrationCertificateHook::shared()
{
    static std::shared_ptr<CalibrationCertificateHook> hook;
    return hook;
}

QVDeviceInfoLeftViewController::QVDeviceInfoLeftViewController(QWidget *parent)
    : QVBaseViewController(parent)
{
    buildView();
    addEvent();
    // Until its view loads the panel follows none of the notifications that change its lines
    // (observeNotifications); one arriving meanwhile has them worked out again when it loads.
    NotificationCenter &center = NotificationCenter::sharedInstance();
    for (const QLatin1StringView name :
         {NotificationName::SystemSettingChange, NotificationName::DeviceTimeChange, NotificationName::DeviceDataLoaded}) {
        // Once the view has loaded this handler does nothing, and the handlers from
        // observeNotifications do the work at once instead of marking it for later.
        center.observe(QString(name), this, [this](const Notification &) {
            if (!isDidLoad())
                m_valuesCurrent = false;
        });
    }
    m_dataArray = DeviceStatusRows::captions(nullptr);
    updateDataArray(nullptr);
}

QVDeviceInfoLeftViewController::~QVDeviceInfoLeftViewController()
{
    // The handlers capture a plain this, so they must be gone from the center before the panel is.
    NotificationCenter::sharedInstance().removeObserver(this);
}

void QVDeviceInfoLeftViewController::buildView()
{
    // In a window too low for the picture, the rows and the buttons (a small screen at a
    // large scale factor) the column scrolls rather than pressing its rows over each other.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content takes the width of the viewport. With the horizontal bar off, a long status line
    // must therefore wrap within the column instead of widening it.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    m_content = new QWidget(scroll);
    scroll->setWidget(m_content);
    // QScrollArea::setWidget turns the background fill of its widget on, so switching it off has
    // to come after that call.
    m_content->setAutoFillBackground(false);
    outer->addWidget(scroll);

    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);

    m_deviceImage = new QLabel(m_content);
    m_deviceImage->setAlignment(Qt::AlignCenter);
    m_deviceImage->setFixedHeight(kImageHeight);
    column->addWidget(m_deviceImage);

    // The rows have a layout of their own, so reloadTable can append one at any time without it
    // landing below the stretch and the buttons.
    m_rowsLayout = new QVBoxLayout;
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    column->addLayout(m_rowsLayout);
    column->addStretch(1);

    const auto button = [this, column](const QString &title) {
        auto *b = new QVCustomButton(title, m_content);
        b->setFixedHeight(kButtonHeight);
        column->addWidget(b);
        return b;
    };
    // The order of these calls is the order of the buttons down the column.
    m_viewCalibraCerButton = button(u"查看校准证书"_s);
    m_shadowButton = button(u"读取影子数据"_s);
    m_stopButton = button(u"停止记录"_s);
    m_resetButton = button(u"快速格式化"_s);
    m_reloadButton = button(u"重新读取"_s);
    // Shown by the certificate lookup once it has found a certificate.
    m_viewCalibraCerButton->hide();
}

void QVDeviceInfoLeftViewController::addEvent()
{
    // The callbacks hold the panel weakly: one that runs after the panel was destroyed does
    // nothing.
    QPointer<QVDeviceInfoLeftViewController> self(this);
    // The lookup is fetched at each click rather than captured here, so one installed after the
    // panel was built is still found.
    m_viewCalibraCerButton->setClickCallback([self] {
        if (self && CalibrationCertificateHook::shared())
            CalibrationCertificateHook::shared()->buttonClicked(*self);
    });
    m_stopButton->setClickCallback([self] {
        if (self)
            self->stopLog();
    });
    m_resetButton->setClickCallback([self] {
        if (self)
            self->resetLog();
    });
    m_reloadButton->setClickCallback([self] {
        if (self)
            self->reloadLog();
    });
    m_shadowButton->setClickCallback([self] {
        if (self)
            self->readShadowData();
    });
}

void QVDeviceInfoLeftViewController::viewDidLoad()
{
    QVBaseViewController::viewDidLoad();
    m_showViewCalibraCerButton = false;
    m_viewCalibraCerButton->setText(localizedString(u"查看校准证书"_s));
    for (QVCustomButton *b : {m_shadowButton, m_stopButton, m_resetButton, m_reloadButton})
        b->setVisible(!m_showHistory);
    // Values worked out when the page handed the logger over are reused here, unless a
    // notification cleared m_valuesCurrent in between. The captions, picture and button states are
    // set again in either case.
    updateDataArray(device());
    showCalibrationButton();
    observeNotifications();
}

void QVDeviceInfoLeftViewController::observeNotifications()
{
    NotificationCenter &center = NotificationCenter::sharedInstance();
    center.observe(QString(NotificationName::SystemSettingChange), this, [this](const Notification &) { settingChange(); });
    center.observe(QString(NotificationName::DeviceTimeChange), this, [this](const Notification &) { deviceTimeChange(); });
    center.observe(QString(NotificationName::DeviceDataLoaded), this, [this](const Notification &) { deviceConnect(); });
    // The handler only passes the notification on to the certificate lookup; it does not redraw
    // the lines itself.
    center.observe(QString(NotificationName::DeviceConnectionChanged), this, [this](const Notification &note) {
        if (CalibrationCertificateHook::shared())
            CalibrationCertificateHook::shared()->showCalibrationButtonAction(*this, note);
    });
}

void QVDeviceInfoLeftViewController::showCalibrationButton()
{
    if (CalibrationCertificateHook::shared())
        CalibrationCertificateHook::shared()->showCalibrationButton(*this);
}

void QVDeviceInfoLeftViewController::setDevice(DevicePtr device)
{
    // The base class comes first because reloadTable and the stop and format checks, all reached
    // through updateDataArray, read device() and not the parameter.
    QVBaseViewController::setDevice(device);
    // Cleared even when the same logger is handed in again, since its contents may have changed.
    // deviceConnect and settingChange pass the current device and rely on this to have the values
    // worked out anew.
    m_valuesCurrent = false;
    updateDataArray(device);
}

void QVDeviceInfoLeftViewController::setShowHistory(bool showHistory)
{
    m_showHistory = showHistory;
    for (QVCustomButton *b : {m_stopButton, m_resetButton, m_reloadButton})
        b->setVisible(!showHistory);
    // History mode blanks the values.
    m_valuesCurrent = false;
    // This blanks the values only when history mode is switched on. When it is switched off, the
    // dashes stay until the next updateDataArray, which works the values out again because the
    // flag was cleared.
    showInHistoryStatus();
    reloadTable();
}

void QVDeviceInfoLeftViewController::showInHistoryStatus()
{
    if (!m_showHistory)
        return;
    // The values are keyed by translated caption, so each source string is translated before its
    // entry is overwritten.
    for (const QString &source : DeviceStatusRows::captionSources())
        m_dataDic.insert(localizedString(source), u"--"_s);
}

void QVDeviceInfoLeftViewController::updateDataArray(const DevicePtr &device)
{
    const Device *d = device.get();
    showDeviceImage(d);
    m_dataArray = DeviceStatusRows::captions(d);
    // Values are worked out once per logger and change. For example, setDevice before the first
    // showing fills them, and viewDidLoad with the same logger finds the flag set and the pointers
    // equal, and skips the work. The weak pointer keeps no logger alive for the sake of the cache.
    if (!m_valuesCurrent || m_valuesOf.lock() != device) {
        m_dataDic = DeviceStatusRows::values(d, false);
        m_valuesOf = device;
        m_valuesCurrent = true;
    }
    // Has to follow the values, which it overwrites in history mode, and precede reloadTable,
    // which draws them.
    showInHistoryStatus();
    reloadTable();
    applyButtonStates(d);
}

void QVDeviceInfoLeftViewController::showDeviceImage(const Device *device)
{
    // This picture stands for "no device". With a device, the picture named after its model is
    // tried first, and "0x01" replaces it when that resource cannot be loaded.
    QString name = u"编组 2"_s;
    QPixmap picture;
    if (device) {
        name = u"Corvane"_s + device->deviceName().value_or(QString());
        picture = pz_imageNamed(name);
        if (picture.isNull())
            name = u"0x01"_s;
    }
    if (picture.isNull())
        picture = pz_imageNamed(name);
    // Records the name settled on after the fallback, so a model without a picture of its own
    // reports "0x01".
    m_deviceImageName = name;
    m_deviceImage->setPixmap(picture);
}

void QVDeviceInfoLeftViewController::applyButtonStates(const Device *device)
{
    setOffered(m_shadowButton, DeviceStatusRows::isShadowEnabled(device));
    // Stop and format are judged from device() and also need a connected logger behind it, while
    // the shadow and reload buttons depend on the parameter alone.
    setOffered(m_stopButton, isSupportStopLogging());
    setOffered(m_resetButton, isSupportFormat());
    setOffered(m_reloadButton, device && device->isConnecting);
}

void QVDeviceInfoLeftViewController::reloadTable()
{
    // Row widgets are only ever added, never removed. After a device with 12 captions, one with 9
    // reuses rows 0 to 8 and the loop below hides rows 9 to 11.
    while (m_rows.size() < m_dataArray.size()) {
        auto *row = new StatusRowView(m_content);
        m_rowsLayout->addWidget(row);
        m_rows.append(row);
    }
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        StatusRowView *row = m_rows.at(i);
        row->setVisible(i < m_dataArray.size());
        if (i >= m_dataArray.size())
            continue;
        const QString &caption = m_dataArray.at(i);
        // The condition groups as (device() || m_showHistory). With neither a device nor history
        // mode the line shows dashes, whatever m_dataDic still holds.
        const QString value = device() || m_showHistory ? DeviceStatusRows::valueFor(m_dataDic, caption) : u"--"_s;
        row->setTexts(caption, value, DeviceStatusRows::isRed(caption, value));
    }
}

QList<StatusRowView *> QVDeviceInfoLeftViewController::rows() const
{
    // reloadTable fills the rows from the front and hides the surplus at the end, so the first
    // m_dataArray.size() widgets are the ones in use.
    return m_rows.mid(0, m_dataArray.size());
}

bool QVDeviceInfoLeftViewController::isSupportStopLogging() const
{
    // Only the connected logger behind what the panel shows can be stopped.
    return ConnectedLogger::behind(device().get()) && DeviceStatusRows::isSupportStopLogging(device().get());
}

bool QVDeviceInfoLeftViewController::isSupportFormat() const
{
    return ConnectedLogger::behind(device().get()) && DeviceStatusRows::isSupportFormat(device().get());
}

void QVDeviceInfoLeftViewController::deviceConnect()
{
    if (CalibrationCertificateHook::shared())
        CalibrationCertificateHook::shared()->deviceDataLoaded(*this);
    const DevicePtr shown = device();
    if (!shown || !DeviceStatusRows::isUsbFamily(*shown))
        return;
    // Status 7 or 8 withdraws the permission and any other value grants it. A missing status
    // counts as 0 and so grants it too.
    const qint64 status = shown->config->DeviceStatus.value_or(0);
    shown->canReadShadowData = status != 7 && status != 8;
    // Comes after the permission is set, so that the lines and button states are worked out from
    // the new value.
    setDevice(shown);
}

void QVDeviceInfoLeftViewController::settingChange()
{
    showCalibrationButton();
    // Handing the same device in again drops the cached values, so captions and values are both
    // made under the new settings.
    setDevice(device());
}

void QVDeviceInfoLeftViewController::deviceTimeChange()
{
    showCalibrationButton();
    // A data set of the history is not a logger: its clock stays blank like its other lines.
    if (m_showHistory)
        return;
    // Index 2 is the place of the clock caption in captionSources(). Reordering that list means
    // changing this index, or the time lands on another line.
    const QString clock = localizedString(DeviceStatusRows::captionSources().at(2));
    const DevicePtr shown = device();
    if (!shown) {
        // No redraw is needed: without a device reloadTable shows dashes on each line anyway.
        m_dataDic.insert(clock, u"--"_s);
        return;
    }
    if (!shown->config->deviceTime)
        return;
    // Replaces this one entry and leaves m_valuesCurrent alone, so a clock tick does not make the
    // panel count the logger's records again.
    m_dataDic.insert(clock, format(*shown->config->deviceTime));
    reloadTable();
}

void QVDeviceInfoLeftViewController::reloadLog()
{
    const DevicePtr shown = device();
    if (shown)
        shown->logName.reset();
    // With no device shown an empty Device is posted, so the "device" entry never carries a null
    // pointer.
    NotificationCenter::sharedInstance().post(QString(NotificationName::RefreshData), {},
                                              {{u"device"_s, QVariant::fromValue(shown ? shown : std::make_shared<Device>())}});
}

void QVDeviceInfoLeftViewController::readShadowData()
{
    qCDebug(lcStatusPanel) << "loading shadow data..";
    const DevicePtr shown = device();
    if (shown && DeviceStatusRows::isUsbFamily(*shown)) {
        const qint64 status = shown->config->DeviceStatus.value_or(0);
        // A logger in status 7 or 8 gets the request only if it reports shadow-data support; in
        // any other status that support is not asked for.
        if ((status != 7 && status != 8) || shown->isSupportShadowData())
            shown->isReadShadowData = true;
    }
    if (!shown || !shown->isReadShadowData) {
        QVAlertWndController::showInfoMessage(localizedString(u"当前不支持影子数据"_s));
        return;
    }
    // The timer belongs to qApp and the callback holds the logger, so the read is still requested
    // if the panel is destroyed during the delay.
    QTimer::singleShot(kFollowUpDelayMs, qApp, [shown] {
        NotificationCenter::sharedInstance().post(QString(NotificationName::RefreshData), {},
                                                  {{u"device"_s, QVariant::fromValue(shown)}, {u"shadow"_s, true}});
    });
}

void QVDeviceInfoLeftViewController::stopLog()
{
    // Held across the question so that the second lookup can compare by identity: the action goes
    // on only if the very same logger object is still the connected one.
    const DevicePtr logger = ConnectedLogger::behind(device().get());
    if (!logger)
        return;
    if (!confirmed(u"停止记录"_s, localizedString(u"是否停止记录"_s), QVAlertWndController::kInformation))
        return;
    // The logger may have been unplugged while the question was up.
    if (ConnectedLogger::behind(device().get()) != logger) {
        QVAlertWndController::showInfoMessage(localizedString(u"停止记录失败"_s));
        return;
    }
    stopConfirmed(logger);
}

void QVDeviceInfoLeftViewController::stopConfirmed(const DevicePtr &logger)
{
    // The stop is audited in the user's name: an account locked or disabled while the
    // question was up stops nothing.
    if (RightGate::refusedAccount({AuditOperation::ConfigureDevice, AuditCategory::Device}))
        return;
    QPointer<QVDeviceInfoLeftViewController> self(this);
    // The first callback runs on the worker, so it uses only the writing copy it is given. The
    // second runs on the main thread, where the panel and messages may be used.
    LoggerActionJob::run(
        this, localizedString(u"正在停止记录"_s), logger, [](Device &writer) { return writer.stopLogging(); },
        [self, logger](const LoggerActionJob::Outcome &outcome) {
            // Tested before the failure case because a cancelled outcome has ok false as well. A
            // cancel that came too late, with the logger confirming, has cancelled false and is
            // reported as a success.
            if (outcome.cancelled) {
                // A stop that went out may have stopped the logger, answered or not.
                QVAlertWndController::showInfoMessage(localizedString(
                    outcome.changeSent ? u"已取消等待。停止记录的命令已经发往记录仪，记录仪可能已经停止记录；请重新读取记录仪，查看它现在的状态。"_s
                                       : u"已取消。停止记录的命令没有发往记录仪，记录仪没有改变。"_s));
                return;
            }
            if (!outcome.ok) {
                // A stop that went out and then failed (its answer unusable or missing) may
                // have stopped the logger all the same.
                const QString state = localizedString(
                    outcome.changeSent ? u"停止记录的命令已经发往记录仪，记录仪可能已经停止记录；请重新读取记录仪，查看它现在的状态。"_s
                                       : u"停止记录的命令没有发往记录仪，记录仪没有改变。"_s);
                QVAlertWndController::showInfoMessage(
                    withReason(localizedString(u"停止记录失败"_s) + u'\n' + state, outcome.error));
                return;
            }
            // The audit entry is written only once the logger has confirmed the stop; cancelled
            // and failed attempts have returned by now.
            Constants::addLog(AuditOperation::ConfigureDevice, AuditCategory::Device,
                              localizedFormat(u"用户停止了记录,型号:%@ SN:%@"_s,
                                              {logger->deviceName().value_or(QString()),
                                               logger->config->Serial.value_or(QString())}));
            // The panel is tested after the message, not before it, because it may be gone by the
            // time the message returns.
            QVAlertWndController::showInfoMessage(localizedString(u"停止记录成功"_s));
            if (!self)
                return;
            setOffered(self->m_stopButton, self->isSupportStopLogging());
            self->reloadLog();
        });
}

void QVDeviceInfoLeftViewController::resetLog()
{
    const DevicePtr logger = ConnectedLogger::behind(device().get());
    if (!logger)
        return;
    // Formatting erases what the logger holds: say so when part of it was never read.
    const qint64 unread = DeviceStatusRows::unreadRecords(*logger);
    // With 12 unread records the question names the 12; with none it is the plain warning.
    const QString question =
        unread > 0 ? localizedFormat(u"快速格式化将清空已记录数据，其中%ld条记录尚未读取，是否继续？"_s, {unread})
                   : localizedString(u"快速格式化将清空已记录数据，是否继续？"_s);
    if (!confirmed(u"警告"_s, question, QVAlertWndController::kWarning))
        return;
    if (ConnectedLogger::behind(device().get()) != logger) {
        QVAlertWndController::showInfoMessage(localizedString(u"快速格式化失败"_s));
        return;
    }
    formatConfirmed(logger);
}

void QVDeviceInfoLeftViewController::formatConfirmed(const DevicePtr &logger)
{
    if (RightGate::refusedAccount({AuditOperation::QuickFormat, AuditCategory::Data}))
        return;
    // A recording serial logger takes no settings: it is stopped first.
    const bool stopFirst = DeviceStatusRows::isSerial(*logger) && DeviceStatusRows::isSupportStopLogging(logger.get());
    // The outcome says only that the work failed, not which of its two steps did. Worker and main
    // thread share this flag for that; it is written before the outcome is queued, so the main
    // thread reads it after the write.
    auto stopFailed = std::make_shared<bool>(false);
    QPointer<QVDeviceInfoLeftViewController> self(this);
    LoggerActionJob::run(
        this, localizedString(u"正在快速格式化"_s), logger,
        [stopFirst, stopFailed](Device &writer) {
            if (stopFirst && !writer.stopLogging()) {
                *stopFailed = true;
                // Leaving here keeps the settings from being sent to a logger that is still
                // recording.
                return false;
            }
            // The quick format is carried out as a settings write: it sends the parameters that
            // the writing copy took when the job began.
            return writer.writeSetting();
        },
        [self, logger, stopFailed](const LoggerActionJob::Outcome &outcome) {
            if (self)
                self->formatDone(logger, outcome, *stopFailed);
        });
}

void QVDeviceInfoLeftViewController::formatDone(const DevicePtr &logger, const LoggerActionJob::Outcome &outcome,
                                                bool stopFailed)
{
    const bool ok = outcome.ok;
    const QString &error = outcome.error;
    // Comes before the stopFailed test because both can hold: a cancel during the stop makes
    // stopLogging return false, which sets stopFailed too, and the user should read about the
    // cancel.
    if (outcome.cancelled) {
        // The stop or the settings may have gone out: the logger may have stopped, or been
        // cleared, answered or not.
        QVAlertWndController::showInfoMessage(localizedString(
            outcome.changeSent ? u"已取消等待。快速格式化的命令已经发往记录仪，记录仪可能已经停止记录或清空了记录；请重新读取记录仪，查看它现在的状态。"_s
                               : u"已取消。快速格式化的命令没有发往记录仪，记录仪没有改变。"_s));
        return;
    }
    // ok is false here as well, so this has to precede the general failure message to tell the
    // user to stop the logger by hand.
    if (stopFailed) {
        QVAlertWndController::showInfoMessage(localizedString(u"停止记录仪失败,请手动停止！"_s));
        return;
    }
    if (!ok) {
        // Settings pieces that went out before the write broke off may have been taken.
        const QString state = localizedString(
            outcome.changeSent ? u"快速格式化的命令已经发往记录仪，记录仪可能已经停止记录或清空了记录；请重新读取记录仪，查看它现在的状态。"_s
                               : u"快速格式化的命令没有发往记录仪，记录仪没有改变。"_s);
        QVAlertWndController::showInfoMessage(withReason(localizedString(u"快速格式化失败"_s) + u'\n' + state, error));
        return;
    }
    // The entry is filled from the logger, not the writing copy. A missing calibration value is
    // logged as 0.0, just like a real zero.
    const DeviceConfig &config = *logger->config;
    Constants::addLog(AuditOperation::QuickFormat, AuditCategory::Data,
                      localizedFormat(u"%@快速格式化,序列号=%@，CT=%0.1f,CH=%0.1f"_s,
                                      {logger->deviceName().value_or(QString()), config.Serial.value_or(QString()),
                                       config.CalibrationTemp.value_or(0.0), config.CalibrationHumi.value_or(0.0)}));
    QVAlertWndController::showInfoMessage(localizedString(u"快速格式化成功"_s));
    QPointer<QVDeviceInfoLeftViewController> self(this);
    // The panel is the timer's context, so this read is dropped if the panel is destroyed during
    // the delay, unlike the one in readShadowData.
    QTimer::singleShot(kFollowUpDelayMs, this, [self] {
        if (self)
            self->reloadLog();
    });
}
