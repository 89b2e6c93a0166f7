#include "app/mainwindow/QVMainViewController.h"

#include "app/mainwindow/QVOperatorContainerViewController.h"
#include "app/session/ReadExpectation.h"
#include "app/session/ReadingSaver.h"
#include "devices/DeviceConfig.h"
#include "devices/statistics/DeviceStatistics.h"
#include "foundation/Constants.h"
#include "foundation/QVUserManager.h"
#include "foundation/UserRights.h"
#include "foundation/store/LocalStore.h"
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

#include <QPointer>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>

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
    const std::optional<SystemUser> user = Constants::getInstance()->currentUser();
    const qint64 shown = m_operatorContainerVC->currentIndex();
    const bool refused =
        (shown == QVTopContainerViewController::TagSetting
         && !UserRights::allows(user, UserRights::AuthorityConfigureDevice))
        || (shown == QVTopContainerViewController::TagSystem
            && !UserRights::allows(user, UserRights::AuthorityModifyPreferences));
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
    QTimer::singleShot(kMonitorDelayMs, this, [this] { startMonitor(); });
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
    }
    return m_readHud;
}

void QVMainViewController::startMonitor()
{
    QVDeviceManager &manager = m_deviceManager ? *m_deviceManager : QVDeviceManager::shareInstance();
    QPointer<QVMainViewController> self(this);
    manager.setStatusChangeCallback([self](std::shared_ptr<Device> device) {
        if (self)
            self->deviceStatusChanged(device);
    });
    manager.start();
}

void QVMainViewController::deviceStatusChanged(const DevicePtr &device)
{
    NotificationCenter &center = NotificationCenter::sharedInstance();
    const QString name(NotificationName::DeviceConnectionChanged);
    if (device) {
        m_forbidUploadPDF = false;
        loadDataWithDevice(device, true, false);
        center.post(name, {}, {{QStringLiteral("connect"), true}, {QStringLiteral("device"), QVariant::fromValue(device)}});
        return;
    }
    // The read of the unplugged logger ends on its own (the progress window cancels it) and
    // what it read is stored as partial.
    if (m_readJob && m_readJob->isRunning())
        m_readJob->cancel();
    setDevice(nullptr);
    operatorContainerVC()->setDevice(nullptr);
    topContainerVC()->setDevice(nullptr);
    OrvHud::showSuccess(localizedString(QStringLiteral("设备已断开")), this, 1.5);
    center.post(name, {}, {{QStringLiteral("connect"), false}});
}

void QVMainViewController::readDataProgress(qint64 total, qint64 current)
{
    // The window and the logger belong to the main thread; the report goes there in order.
    QMetaObject::invokeMethod(
        this,
        [this, total, current] {
            QVProgressViewController *hud = readHud();
            hud->setProgress(device(), total, current);
            if (total == current)
                QMetaObject::invokeMethod(hud, [hud] { hud->hideHud(); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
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
    operatorContainerVC()->setDevice(device);
    topContainerVC()->setDevice(device);

    if (!manager().checkLocalPassword()) {
        readHud()->hideHud();
        const std::optional<QString> password = device->config ? device->config->Password : std::nullopt;
        QPointer<QVMainViewController> self(this);
        ShellServices::shared().devicePasswordDialog->showForManager(manager(), password, [self, device, autoRead, showShadow] {
            // The logger may have gone while the dialog was up.
            if (self && self->manager().device() == device)
                self->continueWithDevice(device, autoRead, showShadow);
        });
        return;
    }
    continueWithDevice(device, autoRead, showShadow);
}

void QVMainViewController::continueWithDevice(const DevicePtr &device, bool autoRead, bool showShadow)
{
    if (autoRead && QVUserManager::shareInstance()->isContinueConfig()) {
        if (UserRights::allows(Constants::getInstance()->currentUser(), UserRights::AuthorityConfigureDevice))
            topContainerVC()->changeToSetting();
        return;
    }
    if (autoRead) {
        ReadExpectation::prepareShadowFlags(*device, showShadow);
        if (ReadExpectation::expectedRecords(*device) != 0) {
            readHud()->hideHud();
            readHud()->presentAsModalWindow(this);
        }
    }
    // A refresh reads the settings and statistics again on the worker, before the records.
    readDateWithDevice(device, !autoRead);
}

void QVMainViewController::readDateWithDevice(const DevicePtr &device, bool settingsFirst)
{
    if (isReading()) {
        qWarning() << "a read is already running; the new read request is left out";
        return;
    }
    device->setDelegate(this);
    DeviceReadJob::Options options;
    options.settingsFirst = settingsFirst;
    m_readJob = DeviceReadJob::start(
        device, this, options, [this](qint64 total, qint64 current) { readDataProgress(total, current); },
        [this](const DeviceReadJob::Outcome &outcome) { readFinished(outcome); });
}

void QVMainViewController::readFinished(const DeviceReadJob::Outcome &outcome)
{
    const DevicePtr &read = outcome.device;
    read->setDelegate(nullptr);
    NotificationCenter::sharedInstance().post(QString(NotificationName::DeviceDataLoaded), {},
                                              {{QStringLiteral("load"), true}});
    readHud()->hideHud();
    // The pages show the records now; an unplugged logger is not handed back to them.
    if (device() == read) {
        operatorContainerVC()->setDevice(read);
        topContainerVC()->setDevice(read);
    }
    saveData(outcome);
}

void QVMainViewController::saveData(const DeviceReadJob::Outcome &outcome)
{
    const DevicePtr &read = outcome.device;
    m_isUpload = false;
    if (read->RecordList.isEmpty()) {
        // Nothing was read: said over the window, without stopping the user.
        if (!outcome.ok)
            OrvHud::showError(localizedString(QStringLiteral("读取数据失败:%1")).arg(outcome.error), this, 3.0);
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
    saveDeviceLog(read, false, outcome.partial);
}

void QVMainViewController::saveDeviceLog(const DevicePtr &device, bool alert, bool partial)
{
    if (!device || device->RecordList.isEmpty())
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
                             [this, device, alert, partial, upload, facts](const StoreResult &result,
                                                                          const DeviceLog &stored) {
                                 deviceLogStored(result, stored, device, facts, alert, partial, upload);
                             });
}

void QVMainViewController::deviceLogStored(const StoreResult &result, const DeviceLog &stored,
                                           const DevicePtr &device, const ReadingFacts &facts, bool alert,
                                           bool partial, bool upload)
{
    --m_savesRunning;
    if (!result) {
        QPointer<QVMainViewController> self(this);
        QVAlertWndController::showWarningWithTitle(
            localizedString(QStringLiteral("保存失败")), localizedString(QStringLiteral("重试")),
            localizedString(QStringLiteral("取消")),
            localizedString(QStringLiteral("数据保存失败:%1。读取的数据仍在设备页面,可以重试保存,或从设备页面导出。"))
                .arg(result.error),
            [self, device, alert, partial, upload] {
                if (!self)
                    return;
                self->m_isUpload = upload;
                self->saveDeviceLog(device, alert, partial);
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
        tellPartial(*device, facts.recordCount);
    else if (alert)
        QVAlertWndController::showInfoMessage(localizedString(QStringLiteral("数据保存成功")));
    QTimer::singleShot(kHistoryReloadDelayMs, this, [] {
        NotificationCenter::sharedInstance().post(QString(NotificationName::HistoryReload));
    });
}

void QVMainViewController::tellPartial(const Device &device, qint64 expected)
{
    const QString message =
        localizedString(QStringLiteral("读取未完成:已读取%1条记录,共%2条。已保存的数据标记为不完整。"))
            .arg(device.RecordList.size())
            .arg(expected);
    QVAlertWndController::showInfoMessage(message);
}

void QVMainViewController::reloadData(const QVariantMap &userInfo)
{
    readHud()->hideHud();
    readHud()->presentAsModalWindow(this);
    QTimer::singleShot(kRefreshDelayMs, this, [this, userInfo] {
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
