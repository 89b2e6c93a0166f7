#include "app/mainwindow/QVMainViewController.h"

#include "app/mainwindow/QVOperatorContainerViewController.h"
#include "app/session/LoggerName.h"
#include "app/session/ReadExpectation.h"
#include "app/session/ReadingSaver.h"
#include "devices/DeviceConfig.h"
#include "devices/statistics/DeviceStatistics.h"
#include "foundation/AuditCodes.h"
#include "foundation/Constants.h"
#include "foundation/QVUserManager.h"
#include "foundation/UserRights.h"
#include "foundation/store/LocalStore.h"
#include "frame/rights/RightGate.h"
#include "frame/services/ShellServices.h"
#include "toolkit/QVAlertWndController.h"
#include "frame/progress/QVProgressViewController.h"
#include "app/toolbar/QVTopContainerViewController.h"
#include "toolkit/OrvHud.h"
#include "devices/manager/QVDeviceManager.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "foundation/dates/DateDisplay.h"
#include "foundation/i18n/LocalizedStringManager.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPointer>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>

#include <utility>

QVMainViewController::QVMainViewController(QWidget *parent)
    : QVBaseViewController(parent)
{
    NotificationCenter::sharedInstance().observe(QString(NotificationName::RefreshData), this,
                                                 [this](const Notification &note) { reloadData(note.userInfo); });
    NotificationCenter::sharedInstance().observe(QString(NotificationName::CurrentUserChanged), this,
                                                 [this](const Notification &) { closePagesUserMayNotSee(); });
}

void QVMainViewController::closePagesUserMayNotSee()
{
    if (!m_operatorContainerVC || !m_topContainerVC)
        return;
    const qint64 shown = m_operatorContainerVC->currentIndex();
    const bool refused =
        (shown == QVTopContainerViewController::TagSetting && RightGate::refusal(UserRights::AuthorityConfigureDevice))
        || (shown == QVTopContainerViewController::TagSystem
            && RightGate::refusal(UserRights::AuthorityModifyPreferences));
    if (refused)
        m_topContainerVC->toolbarDidClick(m_topContainerVC->buttonWithTag(QVTopContainerViewController::TagInfo));
}

QVMainViewController::~QVMainViewController()
{
    NotificationCenter::sharedInstance().removeObserver(this);
}

void QVMainViewController::viewDidLoad()
{
    QVBaseViewController::viewDidLoad();
    loadAndUpdateSubviews();
    QTimer::singleShot(m_delays.monitorMs, this, [this] { startMonitor(); });
}

void QVMainViewController::loadAndUpdateSubviews()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(topContainerVC());
    column->addWidget(operatorContainerVC(), 1);
    QPointer<QVMainViewController> self(this);
    topContainerVC()->setSelectCallback([self](qint64 tag) {
        if (self)
            self->operatorContainerVC()->toolbarSelectIndex(tag);
    });
}

QVTopContainerViewController *QVMainViewController::topContainerVC()
{
    if (!m_topContainerVC)
        m_topContainerVC = new QVTopContainerViewController(this);
    return m_topContainerVC;
}

QVOperatorContainerViewController *QVMainViewController::operatorContainerVC()
{
    if (!m_operatorContainerVC)
        m_operatorContainerVC = new QVOperatorContainerViewController(this);
    return m_operatorContainerVC;
}

QVProgressViewController *QVMainViewController::readHud()
{
    if (!m_readHud) {
        m_readHud = new QVProgressViewController(this);
        m_readHud->setTitleString(QStringLiteral("正在读取数据"));
        m_readHud->hide();
        // The worker reads a copy of the logger: the stop goes to the read itself, which
        // hands it to the transport's wait, whatever the read is doing.
        m_readHud->setCancelHandler([this] {
            if (isReading())
                m_readJob->cancel();
        });
    }
    return m_readHud;
}

void QVMainViewController::startMonitor()
{
    QVDeviceManager &manager = m_deviceManager ? *m_deviceManager : QVDeviceManager::shareInstance();
    QPointer<QVMainViewController> self(this);
    QVDeviceManager *watched = &manager;
    manager.setStatusChangeCallback([self, watched](std::shared_ptr<Device> device) {
        // The manager tells every change in order, also those that happened while a dialog
        // of an earlier one was open: a logger already gone or replaced is left alone.
        if (self && (!device || device == watched->device()))
            self->deviceStatusChanged(device);
    });
    // A logger unplugged while it is read ends its read at once, whether or not it is the
    // connected one (a second logger plugged in meanwhile is).
    connect(&manager, &QVDeviceManager::loggerRemoved, this, [this](const std::shared_ptr<Device> &gone) {
        if (isReading() && m_readJob->device() == gone)
            m_readJob->cancelUnplugged();
    });
    connect(&manager, &QVDeviceManager::loggerRefused, this, &QVMainViewController::tellRefused);
    manager.start();
}

void QVMainViewController::deviceStatusChanged(const DevicePtr &device)
{
    NotificationCenter &center = NotificationCenter::sharedInstance();
    const QString name(NotificationName::DeviceConnectionChanged);
    const bool afterRefusal = std::exchange(m_refusalTold, false);
    if (device) {
        m_connected = device;
        if (device == this->device()) {
            // The manager came back to the logger shown: another one plugged in meanwhile has
            // gone again. It is read, or being read, already.
            m_waitingLogger.reset();
            m_waitingNote.clear();
            showReadNotes();
            return;
        }
        if (m_takenUp.contains(device)) {
            // Back as the connected logger after another one went: read and stored already in
            // this plug-in, so only its pages come back. A read on the page goes first.
            if (isReading() && m_readJob->device() == this->device()) {
                m_waitingLogger = device;
                return;
            }
            m_waitingLogger.reset();
            showAgain(device);
            return;
        }
        // The page and the progress window stay with the logger being read until its read
        // has ended; the new one is taken up then.
        if (isReading() && m_readJob->device() != device) {
            m_waitingLogger = device;
            tellWaiting(m_readJob->device(), device);
            return;
        }
        m_waitingLogger.reset();
        m_takenUp.add(device);
        m_forbidUploadPDF = false;
        QPointer<QVMainViewController> self(this);
        const bool asksPassword = !manager().checkLocalPassword();
        loadDataWithDevice(device, true, false);
        // The password dialog closes by itself when its logger goes away or is replaced.
        if (!self || (asksPassword && device != manager().device()))
            return;
        center.post(name, {}, {{QStringLiteral("connect"), true}, {QStringLiteral("device"), QVariant::fromValue(device)}});
        return;
    }
    // "None" is about the logger the manager held: it was removed, or, with none connected,
    // a device could not be identified. A logger that waited for its turn and went before
    // it came leaves the read and the page alone; so does any change that is not about the
    // logger shown.
    const DevicePtr gone = std::exchange(m_connected, nullptr);
    if (gone && gone == m_waitingLogger) {
        m_waitingLogger.reset();
        m_waitingNote.clear();
        showReadNotes();
        return;
    }
    if (gone != this->device())
        return;
    // The read of the unplugged logger ends on its own (the progress window cancels it) and
    // what it read is stored as partial.
    if (isReading() && m_readJob->device() == gone)
        m_readJob->cancelUnplugged();
    m_pendingRead.reset();
    setDevice(nullptr);
    operatorContainerVC()->setDevice(nullptr);
    topContainerVC()->setDevice(nullptr);
    // A refused logger was never connected: its message has said what happened.
    if (gone || !afterRefusal)
        OrvHud::showSuccess(localizedString(QStringLiteral("设备已断开")), this, 1.5);
    center.post(name, {}, {{QStringLiteral("connect"), false}});
}

void QVMainViewController::showAgain(const DevicePtr &device)
{
    qInfo().noquote() << "the logger is the connected one again; its pages are shown without a new read:"
                      << loggerDisplayName(*device);
    setDevice(device);
    showOnPages(device);
    NotificationCenter::sharedInstance().post(QString(NotificationName::DeviceConnectionChanged), {},
                                              {{QStringLiteral("connect"), true},
                                               {QStringLiteral("device"), QVariant::fromValue(device)}});
}

void QVMainViewController::tellRefused(const QString &why)
{
    m_refusalTold = true;
    QVAlertWndController::showInfoMessage(why);
}

void QVMainViewController::readDataProgress(qint64 total, qint64 current)
{
    // The window and the logger belong to the main thread; the relay takes the latest
    // report there once a frame.
    m_progressRelay.report(total, current);
}

void QVMainViewController::showReadProgress(qint64 total, qint64 current)
{
    QVProgressViewController *hud = readHud();
    // The window follows the logger being read, which is not always the one shown.
    hud->setProgress(isReading() ? m_readJob->device() : device(), total, current);
    if (total == current)
        QMetaObject::invokeMethod(hud, [hud] { hud->hideHud(); }, Qt::QueuedConnection);
}

QString QVMainViewController::GetUUID()
{
    return QUuid::createUuid().toString(QUuid::Id128).toLower();
}

QString QVMainViewController::formatterTime(const std::optional<QDateTime> &date)
{
    return formatterTime(date, QStringLiteral("yyyyMMddHHmmss"));
}

QString QVMainViewController::formatterTime(const std::optional<QDateTime> &date, const QString &pattern)
{
    return formatDate(date ? *date : QDateTime::currentDateTime(), pattern);
}

QVDeviceManager &QVMainViewController::manager()
{
    return m_deviceManager ? *m_deviceManager : QVDeviceManager::shareInstance();
}

void QVMainViewController::loadDataWithDevice(const DevicePtr &device, bool autoRead, bool showShadow)
{
    setDevice(device);

    if (!manager().checkLocalPassword()) {
        showOnPages(device);
        readHud()->hideHud();
        const std::optional<QString> password = device->config ? device->config->Password : std::nullopt;
        QPointer<QVMainViewController> self(this);
        ShellServices::shared().devicePasswordDialog->showForManager(manager(), password, [self, device, autoRead, showShadow] {
            // The logger may have gone while the dialog was up.
            if (self && self->manager().device() == device)
                self->continueWithDevice(device, autoRead, showShadow, true);
        });
        return;
    }
    continueWithDevice(device, autoRead, showShadow, false);
}

void QVMainViewController::showOnPages(const DevicePtr &device)
{
    // The toolbar first: it selects the page the user will see, which the container then
    // builds before the others.
    topContainerVC()->setDevice(device);
    operatorContainerVC()->setDevice(device);
}

void QVMainViewController::continueWithDevice(const DevicePtr &device, bool autoRead, bool showShadow, bool onPages)
{
    if (autoRead && QVUserManager::shareInstance()->isContinueConfig()) {
        if (!onPages)
            showOnPages(device);
        if (!RightGate::refusal(UserRights::AuthorityConfigureDevice))
            topContainerVC()->changeToSetting();
        return;
    }
    PendingRead read;
    read.device = device;
    // A refresh reads the settings and statistics again on the worker, before the records.
    read.settingsFirst = !autoRead;
    if (autoRead) {
        ReadExpectation::prepareShadowFlags(*device, showShadow);
        read.showProgress = ReadExpectation::expectedRecords(*device) != 0;
    }
    // The worker reads into a copy of its own, so the pages are built while the logger is
    // being read instead of before: the user's wait is the read's alone.
    startRead(read);
    if (!onPages)
        showOnPages(device);
}

void QVMainViewController::startRead(const PendingRead &read)
{
    // A read is audited, and stored, in the name of whoever is logged in.
    if (RightGate::refusedAccount({AuditOperation::DownloadData, AuditCategory::Data})) {
        readHud()->hideHud();
        return;
    }
    if (isReading()) {
        if (m_readJob->device() == read.device) {
            qWarning() << "the logger is being read already; the new read request is left out";
            return;
        }
        // A second logger was plugged in meanwhile: it is read when this read has ended.
        qInfo() << "a read is running; the next logger is read after it";
        m_pendingRead = read;
        return;
    }
    if (read.showProgress) {
        readHud()->hideHud();
        readHud()->presentAsModalWindow(this);
    }
    read.device->setDelegate(this);
    DeviceReadJob::Options options;
    options.settingsFirst = read.settingsFirst;
    // A logger that does not answer is asked again for many seconds: the window says so.
    options.note = [self = QPointer<QVMainViewController>(this)](const QString &note) {
        QMetaObject::invokeMethod(
            qApp,
            [self, note] {
                if (!self)
                    return;
                self->m_readNote = note;
                self->showReadNotes();
            },
            Qt::QueuedConnection);
    };
    m_progressRelay.begin();
    m_readJob = DeviceReadJob::start(
        read.device, this, options, [this](qint64 total, qint64 current) { readDataProgress(total, current); },
        [this](const DeviceReadJob::Outcome &outcome) { readFinished(outcome); });
}

void QVMainViewController::readDateWithDevice(const DevicePtr &device, bool settingsFirst)
{
    PendingRead read;
    read.device = device;
    read.settingsFirst = settingsFirst;
    startRead(read);
}

void QVMainViewController::startPendingRead()
{
    if (!m_pendingRead || isReading())
        return;
    const PendingRead next = *std::exchange(m_pendingRead, std::nullopt);
    // Only the logger that is still connected and shown is read.
    if (next.device != manager().device() || next.device != device())
        return;
    startRead(next);
}

void QVMainViewController::readFinished(const DeviceReadJob::Outcome &outcome)
{
    m_progressRelay.end();
    const DevicePtr &read = outcome.device;
    read->setDelegate(nullptr);
    NotificationCenter::sharedInstance().post(QString(NotificationName::DeviceDataLoaded), {},
                                              {{QStringLiteral("load"), true}});
    m_readNote.clear();
    m_waitingNote.clear();
    readHud()->hideHud();
    // The pages show the records now; an unplugged logger is not handed back to them, and
    // a reading kept as it was needs no new pages.
    if (device() == read && !outcome.keptEarlierReading)
        showOnPages(read);
    QPointer<QVMainViewController> self(this);
    saveData(outcome);
    if (self)
        startPendingRead();
    if (self)
        takeUpWaitingLogger();
}

void QVMainViewController::tellWaiting(const DevicePtr &reading, const DevicePtr &waiting)
{
    const QString message =
        localizedString(QStringLiteral("正在读取%1。另一台设备%2已连接,将在本次读取结束后读取。"))
            .arg(loggerDisplayName(*reading), loggerDisplayName(*waiting));
    qInfo().noquote() << "a logger was connected during a read; it is read after it:" << loggerDisplayName(*waiting);
    // The progress window is in front while it is up; a read without one is short.
    if (readHud()->isVisible()) {
        m_waitingNote = message;
        showReadNotes();
    } else {
        OrvHud::showMessage(message, this, 3.0);
    }
}

void QVMainViewController::showReadNotes()
{
    QStringList lines;
    for (const QString *note : {&m_waitingNote, &m_readNote}) {
        if (!note->isEmpty())
            lines.append(*note);
    }
    readHud()->setNote(lines.join(QLatin1Char('\n')));
}

void QVMainViewController::takeUpWaitingLogger()
{
    if (!m_waitingLogger || isReading())
        return;
    const DevicePtr next = std::exchange(m_waitingLogger, nullptr);
    // Only the logger that is still the connected one is taken up.
    if (next == manager().device())
        deviceStatusChanged(next);
}

void QVMainViewController::saveData(const DeviceReadJob::Outcome &outcome)
{
    const DevicePtr &read = outcome.device;
    m_isUpload = false;
    if (outcome.keptEarlierReading || read->RecordList.isEmpty()) {
        tellNothingStored(outcome);
        return;
    }
    const QVariantMap settings = QVUserManager::shareInstance()->settingConfigMap();
    const UploadChoice choice =
        uploadChoice(ShellServices::shared().cloudAccount->isLogin(), m_forbidUploadPDF, outcome.partial,
                     QVUserManager::shareInstance()->isAuto(), settings.value(QStringLiteral("showUploadAlert")).toBool());
    switch (choice) {
    case UploadChoice::Yes:
        m_isUpload = true;
        break;
    case UploadChoice::Ask: {
        QPointer<QVMainViewController> self(this);
        bool upload = false;
        ShellServices::shared().uploadPrompt->showWithDefineCallback([&upload](int answer) { upload = answer == 1; });
        if (!self)
            return;
        m_isUpload = upload;
        break;
    }
    case UploadChoice::No:
        break;
    }
    saveDeviceLog(read, false, outcome.partial, outcome.unplugged);
}

void QVMainViewController::tellNothingStored(const DeviceReadJob::Outcome &outcome)
{
    // A cancel of the user's own needs no word; an unplug says which logger went.
    if (outcome.cancelled && !outcome.unplugged)
        return;
    if (outcome.ok && !outcome.unplugged)
        return;
    const Device &read = *outcome.device;
    // The transport's own text names only the node: the user knows the logger by its model
    // and serial number.
    QString cause;
    if (outcome.unplugged)
        cause = localizedString(QStringLiteral("%1在读取时被拔出")).arg(loggerDisplayName(read));
    else if (!outcome.error.isEmpty())
        cause = QStringLiteral("%1: %2").arg(loggerDisplayName(read), outcome.error);
    else
        return;
    if (!outcome.keptEarlierReading) {
        // Nothing was read: said over the window, without stopping the user.
        OrvHud::showError(localizedString(QStringLiteral("读取数据失败:%1")).arg(cause), this, 3.0);
        return;
    }
    // Nothing new came and nothing was stored. The reading stored before stays on the page
    // only while the logger does: an unplugged one's page is emptied (its removal may be
    // told just after this).
    const QString text = device() == outcome.device && !outcome.unplugged
                             ? localizedString(QStringLiteral("重新读取失败:%1。页面仍显示之前读取的数据。"))
                             : localizedString(QStringLiteral("重新读取失败:%1。读取未完成,没有保存任何数据。"));
    QVAlertWndController::showInfoMessage(text.arg(cause));
}

void QVMainViewController::saveDeviceLog(const DevicePtr &device, bool alert, bool partial, bool unplugged)
{
    if (!device || device->RecordList.isEmpty())
        return;
    // The account may have been locked or disabled while the logger was read: the reading
    // stays on the device page, unsaved, for whoever logs in next.
    if (RightGate::refusedAccount({AuditOperation::SaveData, AuditCategory::Data}))
        return;
    ReadingFacts facts;
    facts.logid = GetUUID();
    facts.savedAt = QDateTime::currentDateTime();
    facts.recordCount = ReadExpectation::storedRecordCount(*device, manager().device().get());
    facts.partial = partial;
    facts.loginid = Constants::getInstance()->loginid();
    device->loginid = facts.loginid;
    const bool upload = m_isUpload;
    m_isUpload = false;
    ++m_savesRunning;
    storeReadingInBackground(device, facts, m_store ? *m_store : LocalStore::shared(), this,
                             [this, device, alert, partial, unplugged, upload, facts](const StoreResult &result,
                                                                                     const DeviceLog &stored) {
                                 deviceLogStored(result, stored, device, facts, alert, partial, unplugged, upload);
                             });
}

void QVMainViewController::deviceLogStored(const StoreResult &result, const DeviceLog &stored,
                                           const DevicePtr &device, const ReadingFacts &facts, bool alert,
                                           bool partial, bool unplugged, bool upload)
{
    --m_savesRunning;
    if (!result) {
        QPointer<QVMainViewController> self(this);
        // The page of an unplugged logger is emptied: the reading is then only in this offer.
        const QString message =
            this->device() == device && !unplugged
                ? localizedString(QStringLiteral("数据保存失败:%1。读取的数据仍在设备页面,可以重试保存,或从设备页面导出。"))
                      .arg(result.error)
                : localizedString(QStringLiteral("数据保存失败:%1。%2的读取数据已不在设备页面上,可以重试保存。"))
                      .arg(result.error, loggerDisplayName(*device));
        QVAlertWndController::showWarningWithTitle(
            localizedString(QStringLiteral("保存失败")), localizedString(QStringLiteral("重试")),
            localizedString(QStringLiteral("取消")), message,
            [self, device, alert, partial, unplugged, upload] {
                if (!self)
                    return;
                self->m_isUpload = upload;
                self->saveDeviceLog(device, alert, partial, unplugged);
            });
        return;
    }
    if (upload) {
        if (!ShellServices::shared().cloudAccount->isLogin()) {
            OrvHud::showError(localizedString(QStringLiteral("请先登录云账户")), this, 2.0);
            return;
        }
        if (const std::shared_ptr<CloudRecordPost> post = ShellServices::shared().cloudRecordPost)
            post->addRecorderToCloud(stored, device, facts.savedAt);
    }
    if (partial)
        tellPartial(*device, facts.recordCount, unplugged);
    else if (alert)
        QVAlertWndController::showInfoMessage(localizedString(QStringLiteral("数据保存成功")));
    QTimer::singleShot(m_delays.historyReloadMs, this, [] {
        NotificationCenter::sharedInstance().post(QString(NotificationName::HistoryReload));
    });
}

void QVMainViewController::tellPartial(const Device &device, qint64 expected, bool unplugged)
{
    // The notice may come while another logger's page is shown: it names its own.
    const QString text =
        unplugged ? localizedString(QStringLiteral("%1在读取时被拔出:已读取%2条记录,共%3条。已保存的数据标记为不完整。"))
                  : localizedString(QStringLiteral("%1的读取未完成:已读取%2条记录,共%3条。已保存的数据标记为不完整。"));
    QString message =
        text.arg(loggerDisplayName(device), QString::number(device.RecordList.size()), QString::number(expected));
    // Why it stopped, as the transport found it: a logger that answered but could not be read
    // is named with what came and why it was refused.
    if (!unplugged && !device.readError().isEmpty())
        message += QLatin1Char('\n') + localizedString(QStringLiteral("原因：%1")).arg(device.readError());
    QVAlertWndController::showInfoMessage(message);
}

void QVMainViewController::reloadData(const QVariantMap &userInfo)
{
    readHud()->hideHud();
    readHud()->presentAsModalWindow(this);
    QTimer::singleShot(m_delays.refreshMs, this, [this, userInfo] {
        const DevicePtr connected = manager().device();
        const DevicePtr asked = userInfo.value(QStringLiteral("device")).value<DevicePtr>();
        // A refresh for another logger, or with none connected, only closes the window.
        if (!connected || device() != connected || (asked && asked->identifier != connected->identifier) ||
            isReading()) {
            readHud()->hideHud();
            return;
        }
        operatorContainerVC()->setDevice(nullptr);
        topContainerVC()->setDevice(nullptr);
        const QVariant config = userInfo.value(QStringLiteral("config"));
        m_forbidUploadPDF = config.isValid() && !config.isNull();
        loadDataWithDevice(connected, false, false);
    });
}
