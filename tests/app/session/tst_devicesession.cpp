#include "app/mainwindow/QVMainViewController.h"
#include "app/mainwindow/QVOperatorContainerViewController.h"
#include "app/session/ReadExpectation.h"
#include "app/session/ReadingDataSet.h"
#include "app/session/ReadingSaver.h"
#include "app/toolbar/QVTopContainerViewController.h"
#include "devices/DeviceConfig.h"
#include "devices/com/ComModels.h"
#include "devices/comToUsb/ComToUsbModels.h"
#include "devices/manager/DeviceMonitor.h"
#include "devices/manager/HotplugSource.h"
#include "devices/manager/QVDeviceManager.h"
#include "devices/statistics/DeviceStatistics.h"
#include "devices/usb/UsbModels.h"
#include "foundation/ComplianceMode.h"
#include "foundation/Constants.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "foundation/QVUserManager.h"
#include "foundation/store/LocalStore.h"
#include "frame/compliance/PasswordDigest.h"
#include "frame/progress/QVProgressViewController.h"
#include "frame/rights/RightGate.h"
#include "frame/services/ShellServices.h"
#include "pages/devicepage/QVDeviceInfoViewController.h"
#include "toolkit/QVBaseWindowController.h"
#include "toolkit/QVCustomButton.h"
#include "toolkit/QVDialogWindowController.h"
#include "support/ScriptedHotplug.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QLabel>
#include <QSet>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

// A logger whose record read is scripted: `count` records, a cancel honoured between
// records, optionally a failure part-way (reported as the device layer does today: false,
// the records read so far kept).
struct ReadScript
{
    qint64 count = 0;
    qint64 failAfter = -1;
    QString failure; // what the device layer says of it
    int frameSleepMs = 0;
    // The read stops after this many records until it is cancelled (an unplug) or released,
    // so that an event lands mid-read however fast the reading thread runs.
    qint64 holdAt = -1;
    std::atomic<bool> holding{false};
    std::atomic<bool> release{false};
    // Told to the delegate while the read holds (a logger asked again), and taken back after.
    QString noteWhileHeld;
    std::atomic<int> readsStarted{0};
    std::atomic<bool> readOnMainThread{false};
    // The settings read of a refresh waits until it is cancelled (and then fails, as the
    // device layer's does).
    std::atomic<bool> holdSettings{false};
    std::atomic<bool> holdingSettings{false};
};

class ScriptedLogger : public Device
{
public:
    explicit ScriptedLogger(std::shared_ptr<ReadScript> script)
        : m_script(std::move(script))
    {
        setDeviceName(u"KQ-T"_s);
    }
    bool readSetting() override
    {
        ReadScript &s = *m_script;
        for (int waited = 0; s.holdSettings && !cancelReadData && waited < TestSupport::kPatienceMs; ++waited) {
            s.holdingSettings = true;
            QThread::msleep(1);
        }
        return !cancelReadData;
    }
    bool readStatistics() override { return true; }
    bool readData() override
    {
        ReadScript &s = *m_script;
        ++s.readsStarted;
        if (QThread::currentThread() == qApp->thread())
            s.readOnMainThread = true;
        RecordList.clear();
        const QDateTime start(QDate(2026, 3, 1), QTime(8, 0), QTimeZone::utc());
        for (qint64 i = 0; i < s.count; ++i) {
            if (cancelReadData) {
                readExtent = ReadExtent::Cancelled;
                break;
            }
            if (i == s.failAfter) {
                endReadEarly(ReadExtent::Failed, s.failure);
                return false;
            }
            const bool noted = i == s.holdAt && !s.noteWhileHeld.isEmpty() && delegate();
            if (noted)
                delegate()->readDataNote(s.noteWhileHeld);
            for (int waited = 0; i == s.holdAt && !cancelReadData && !s.release && waited < TestSupport::kPatienceMs;
                 ++waited) {
                s.holding = true;
                QThread::msleep(1);
            }
            if (noted)
                delegate()->readDataNote(QString());
            DeviceDataRecord record;
            record.date = start.addSecs(60 * i);
            record.Temperature = float(i % 50) / 2.0f;
            RecordList.append(record);
            if ((i + 1) % 10 == 0 || i + 1 == s.count) {
                if (DeviceDelegate *d = delegate())
                    d->readDataProgress(s.count, RecordList.size());
                if (s.frameSleepMs)
                    QThread::msleep(s.frameSleepMs);
            }
        }
        completeRead();
        return true;
    }

protected:
    std::shared_ptr<Device> makeEmpty() const override { return std::make_shared<ScriptedLogger>(m_script); }

private:
    std::shared_ptr<ReadScript> m_script;
};

class PasswordDouble : public DevicePasswordDialog
{
public:
    explicit PasswordDouble(QVDeviceManager &manager)
        : m_manager(manager)
    {
    }
    void showWithPassword(const std::optional<QString> &password, std::function<void()> onRight) override
    {
        ++shown;
        if (!accept)
            return;
        m_manager.setPassword(password.value_or(QString()));
        onRight();
    }
    bool accept = true;
    int shown = 0;

private:
    QVDeviceManager &m_manager;
};

class CloudDouble : public CloudAccount
{
public:
    bool isLogin() const override { return login; }
    QString username() const override { return u"cloud"_s; }
    void showLogin(QWidget *) override {}
    void showUserPopover(QWidget *) override {}
    RememberedLogin rememberedLogin() const override { return {}; }
    void autoLoginWithUserName(const QString &, const QString &) override {}
    bool login = false;
};

class PostDouble : public CloudRecordPost
{
public:
    void addRecorderToCloud(const DeviceLog &log, const DevicePtr &, const QDateTime &) override
    {
        posted.append(log.logid);
    }
    QStringList posted;
};

class PromptDouble : public UploadPrompt
{
public:
    void showWithDefineCallback(std::function<void(int)> answer) override
    {
        ++shown;
        answer(reply);
    }
    int reply = 0;
    int shown = 0;
};

// The whole session around one main view: a scripted hot-plug, a manager whose factory
// makes scripted loggers, the collaborators as doubles, and alerts recorded instead of run.
struct Session
{
    StoreTestProfile profile;
    ScriptedHotplug *hotplug = new ScriptedHotplug;
    DeviceMonitor monitor{std::unique_ptr<HotplugSource>(hotplug)};
    std::shared_ptr<ReadScript> script = std::make_shared<ReadScript>();
    std::optional<QString> password;
    // Loggers at these locations are held by another program: identification refuses them.
    QSet<quint32> heldElsewhere;
    // The bridge is listed, but nothing answers behind it: its identification fails.
    QVDeviceManager manager{QList<DeviceListEntry>{{0x04D8, 0x0133, u"hid"_s}, {0x1A86, 0x7523, u"com"_s}},
                            [this](qint32, qint32, quint64 type, quint32 location, const QString &path) -> Identification {
                                if (type == 0)
                                    return {};
                                if (heldElsewhere.contains(location)) {
                                    Identification refused;
                                    refused.refusal = heldElsewhereRefusal(u"KQ-T"_s, path);
                                    return refused;
                                }
                                auto logger = std::make_shared<ScriptedLogger>(script);
                                logger->location = qint32(location);
                                logger->identifier = u"logger-%1"_s.arg(location);
                                logger->config->Serial = u"SN42"_s;
                                logger->statistics->RecordCount = script->count;
                                if (password) {
                                    logger->config->isPasswordEnable = 1;
                                    logger->config->Password = password;
                                }
                                return std::shared_ptr<Device>(logger);
                            },
                            &monitor};
    std::shared_ptr<PasswordDouble> passwordDialog = std::make_shared<PasswordDouble>(manager);
    std::shared_ptr<CloudDouble> cloud = std::make_shared<CloudDouble>();
    std::shared_ptr<PostDouble> post = std::make_shared<PostDouble>();
    std::shared_ptr<PromptDouble> prompt = std::make_shared<PromptDouble>();
    ScopedShellServices services{[this] {
        ShellServices s = ShellServices::standIns();
        s.devicePasswordDialog = passwordDialog;
        s.cloudAccount = cloud;
        s.cloudRecordPost = post;
        s.uploadPrompt = prompt;
        return s;
    }()};
    ScopedModalRunner runner{[this](QVBaseWindowController &window) {
        collectTexts(window);
        return 0;
    }};
    QStringList texts;
    QObject receiver;
    int loaded = 0;
    int reloads = 0;
    QVMainViewController main;

    Session()
    {
        NotificationCenter::sharedInstance().observe(QString(NotificationName::DeviceDataLoaded), &receiver,
                                                     [this](const Notification &) { ++loaded; });
        // The history page asks for a reload at every device change as well; counted here
        // are the reloads once the reading is stored.
        NotificationCenter::sharedInstance().observe(QString(NotificationName::HistoryReload), &receiver,
                                                     [this](const Notification &) {
                                                         if (LocalStore::shared().count<DeviceLog>().value > 0)
                                                             ++reloads;
                                                     });
        main.setDeviceManager(&manager);
        // The view's timers fire as soon as the event loop runs: loggers are watched from
        // then on, and refreshes and history reloads follow at once.
        main.setDelays({0, 0, 0});
        main.resize(1200, 800);
        main.show();
        if (!QTest::qWaitFor([this] { return bool(hotplug->arrived); }, TestSupport::kPatienceMs))
            qFatal("the main view did not start watching for loggers");
    }

    void collectTexts(QWidget &window)
    {
        for (QLabel *label : window.findChildren<QLabel *>())
            texts.append(label->text());
    }

    DevicePtr plugIn(quint32 location = 0x01230000)
    {
        hotplug->arrived({0x04D8, 0x0133, location, u"/dev/hidraw3"_s, true});
        return manager.device();
    }

    void plugInMuteBridge(quint32 location)
    {
        hotplug->arrived({0x1A86, 0x7523, location, u"/dev/ttyUSB0"_s, false});
    }

    // A transient message of the window, such as "设备已断开".
    bool shows(const QString &text)
    {
        for (QLabel *label : main.findChildren<QLabel *>()) {
            if (label->isVisible() && label->text() == text)
                return true;
        }
        return false;
    }

    QList<DeviceLog> stored()
    {
        return LocalStore::shared().findAll<DeviceLog>().value;
    }
};

bool anyTextContains(const QStringList &texts, const QString &part)
{
    for (const QString &text : texts) {
        if (text.contains(part))
            return true;
    }
    return false;
}

} // namespace

class TestDeviceSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void expectedRecords_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("shadow");
        QTest::addColumn<qint64>("expected");
        QTest::addColumn<bool>("canShadow");
        // 100 recorded, 7 after the stop, 30 before the start.
        QTest::newRow("serial ignores shadow") << u"serial"_s << 9 << true << qint64(100) << false;
        QTest::newRow("usb, connect") << u"usb"_s << 4 << false << qint64(100) << true;
        QTest::newRow("usb, shadow") << u"usb"_s << 4 << true << qint64(107) << true;
        QTest::newRow("usb, state 7 offers none") << u"usb"_s << 7 << false << qint64(100) << false;
        QTest::newRow("usb, state 8 offers none") << u"usb"_s << 8 << false << qint64(100) << false;
        QTest::newRow("pro, recording") << u"pro"_s << 3 << true << qint64(130) << true;
        QTest::newRow("pro, stopped") << u"pro"_s << 9 << true << qint64(107) << true;
        QTest::newRow("pro, state 7") << u"pro"_s << 7 << true << qint64(100) << false;
        QTest::newRow("pro, no shadow") << u"pro"_s << 3 << false << qint64(100) << true;
    }
    void expectedRecords()
    {
        QFETCH(QString, model);
        QFETCH(int, status);
        QFETCH(bool, shadow);
        QFETCH(qint64, expected);
        QFETCH(bool, canShadow);
        DevicePtr device;
        if (model == u"serial"_s)
            device = std::make_shared<KQ4>();
        else if (model == u"usb"_s)
            device = std::make_shared<KQ5>();
        else
            device = std::make_shared<HDQ6GPro>();
        device->config->DeviceStatus = status;
        device->config->numberAfterStop = 7;
        device->statistics->RecordCount = 100;
        device->statistics->PreShadowData = 30;
        ReadExpectation::prepareShadowFlags(*device, shadow);
        QCOMPARE(ReadExpectation::expectedRecords(*device), expected);
        QCOMPARE(bool(device->canReadShadowData), canShadow);
    }

    void emptyShadowFallsBackToPreStart()
    {
        KQ5 device;
        device.statistics->RecordCount = 0;
        device.config->numberAfterStop = 0;
        device.statistics->PreShadowData = 12;
        device.isReadShadowData = true;
        QCOMPARE(ReadExpectation::expectedRecords(device), qint64(12));
    }

    void storedExtremes_data()
    {
        QTest::addColumn<int>("protocol");
        QTest::addColumn<std::optional<float>>("minTemp");
        QTest::addColumn<std::optional<float>>("maxTemp");
        QTest::addColumn<std::optional<float>>("maxHumi");
        QTest::addColumn<bool>("minStored");
        QTest::addColumn<bool>("maxStored");
        QTest::addColumn<bool>("maxHumiStored");
        QTest::newRow("ordinary") << 0 << std::optional<float>(-49.9f) << std::optional<float>(299.9f)
                                  << std::optional<float>(80.f) << true << true << true;
        QTest::newRow("cold minimum kept") << 0 << std::optional<float>(-60.5f) << std::optional<float>(300.f)
                                           << std::optional<float>() << true << false << false;
        QTest::newRow("unused-limit marks") << 0 << std::optional<float>(-300.f) << std::optional<float>(888.8f)
                                            << std::optional<float>(888.8f) << false << false << false;
        QTest::newRow("protocol 2 bound") << 2 << std::optional<float>(-399.f) << std::optional<float>(399.f)
                                          << std::optional<float>(300.f) << true << true << true;
    }
    void storedExtremes()
    {
        QFETCH(int, protocol);
        QFETCH(std::optional<float>, minTemp);
        QFETCH(std::optional<float>, maxTemp);
        QFETCH(std::optional<float>, maxHumi);
        QFETCH(bool, minStored);
        QFETCH(bool, maxStored);
        QFETCH(bool, maxHumiStored);
        Device device;
        device.setHasHumidity(true);
        device.config->protolVer = quint32(protocol);
        device.statistics->MinTemp = minTemp;
        device.statistics->MaxTemp = maxTemp;
        device.statistics->MaxHumi = maxHumi;
        DeviceDataRecord record;
        record.date = QDateTime(QDate(2026, 1, 2), QTime(3, 4), QTimeZone::utc());
        device.RecordList.append(record);
        const DeviceLog log = readingDataSet(device, {u"id"_s, QDateTime::currentDateTime(), 1, false, u"run"_s});
        QCOMPARE(log.minTemp.has_value(), minStored);
        QCOMPARE(log.maxTemp.has_value(), maxStored);
        QCOMPARE(log.maxHumi.has_value(), maxHumiStored);
        QCOMPARE(log.startTime, record.date);
        QCOMPARE(log.loginid, u"run"_s);
        QVERIFY(log.logName.startsWith(u"_"_s) || log.logName.contains(u"_"_s));
    }

    void uploadDecision_data()
    {
        QTest::addColumn<bool>("login");
        QTest::addColumn<bool>("forbidden");
        QTest::addColumn<bool>("partial");
        QTest::addColumn<bool>("isAuto");
        QTest::addColumn<bool>("ask");
        QTest::addColumn<int>("choice");
        QTest::newRow("automatic") << true << false << false << true << true << int(UploadChoice::Yes);
        QTest::newRow("prompt") << true << false << false << false << true << int(UploadChoice::Ask);
        QTest::newRow("prompt off") << true << false << false << false << false << int(UploadChoice::No);
        QTest::newRow("nobody logged in") << false << false << false << true << true << int(UploadChoice::No);
        QTest::newRow("after a settings write") << true << true << false << true << true << int(UploadChoice::No);
        QTest::newRow("partial reading") << true << false << true << true << true << int(UploadChoice::No);
    }
    void uploadDecision()
    {
        QFETCH(bool, login);
        QFETCH(bool, forbidden);
        QFETCH(bool, partial);
        QFETCH(bool, isAuto);
        QFETCH(bool, ask);
        QFETCH(int, choice);
        QCOMPARE(int(uploadChoice(login, forbidden, partial, isAuto, ask)), choice);
    }

    // Connect, read on the worker with progress, save: the stored data set carries the
    // whole reading, the run's loginid, and the history is told to reload.
    void connectReadAndSave()
    {
        Session s;
        s.script->count = 250;
        s.script->frameSleepMs = 2;
        const DevicePtr device = s.plugIn();
        QVERIFY(device);
        QVERIFY(s.main.readHud()->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(s.loaded, 1, TestSupport::kPatienceMs);
        QTRY_VERIFY_WITH_TIMEOUT(!s.main.isSaving(), TestSupport::kPatienceMs);
        QVERIFY(!s.script->readOnMainThread);
        QCOMPARE(device->RecordList.size(), 250);
        QVERIFY(!s.main.readHud()->isVisible());
        const QList<DeviceLog> logs = s.stored();
        QCOMPARE(logs.size(), 1);
        const DeviceLog &log = logs.first();
        QCOMPARE(log.readCount, 250);
        QCOMPARE(log.recordCount, 250);
        QCOMPARE(log.partial, false);
        QCOMPARE(log.loginid, Constants::getInstance()->loginid());
        QCOMPARE(device->logid, log.logid);
        QVERIFY(log.logName.startsWith(u"SN42_"_s));
        const DevicePtr back = Device::unarchive(log.data);
        QVERIFY(back);
        QCOMPARE(back->RecordList.size(), 250);
        QCOMPARE(back->RecordList.last().date, device->RecordList.last().date);
        QTRY_VERIFY_WITH_TIMEOUT(s.reloads >= 1, TestSupport::kPatienceMs);
        // The pages take the read logger in steps: the history page's own reload for it may
        // come once the reading is stored too, but nothing more.
        QTRY_VERIFY_WITH_TIMEOUT(!s.main.operatorContainerVC()->pagesPending(), TestSupport::kPatienceMs);
        QVERIFY(TestSupport::passTimersOf(std::chrono::milliseconds(1)));
        QVERIFY2(s.reloads <= 2, qPrintable(QString::number(s.reloads)));
        QVERIFY(s.post->posted.isEmpty());
    }

    void uploadFollowsTheAnswer_data()
    {
        QTest::addColumn<bool>("isAuto");
        QTest::addColumn<int>("reply");
        QTest::addColumn<int>("prompts");
        QTest::addColumn<int>("posts");
        QTest::newRow("automatic") << true << 0 << 0 << 1;
        QTest::newRow("asked, yes") << false << 1 << 1 << 1;
        QTest::newRow("asked, no") << false << 0 << 1 << 0;
    }
    void uploadFollowsTheAnswer()
    {
        QFETCH(bool, isAuto);
        QFETCH(int, reply);
        QFETCH(int, prompts);
        QFETCH(int, posts);
        Session s;
        QVariantMap settings = QVUserManager::shareInstance()->settingConfigMap();
        settings.insert(u"auto"_s, isAuto);
        settings.insert(u"showUploadAlert"_s, 1);
        QVUserManager::shareInstance()->setSettingConfigMap(settings);
        s.cloud->login = true;
        s.prompt->reply = reply;
        s.script->count = 20;
        s.plugIn();
        QTRY_COMPARE_WITH_TIMEOUT(s.loaded, 1, TestSupport::kPatienceMs);
        QTRY_VERIFY_WITH_TIMEOUT(!s.main.isSaving(), TestSupport::kPatienceMs);
        QCOMPARE(s.prompt->shown, prompts);
        QCOMPARE(s.post->posted.size(), posts);
        QCOMPARE(s.stored().size(), 1);
        if (posts)
            QCOMPARE(s.post->posted.first(), s.stored().first().logid);
    }

    // The connect notification follows the dialog; cancelling leaves the logger unread, the
    // right password reads it, and a refresh of the same connection does not ask again.
    void passwordGatesTheRead()
    {
        Session s;
        s.password = u"Pa55"_s;
        s.script->count = 30;
        QObject connections;
        int connects = 0;
        int dialogsAtConnect = -1;
        NotificationCenter::sharedInstance().observe(QString(NotificationName::DeviceConnectionChanged), &connections,
                                                     [&](const Notification &note) {
                                                         if (note.userInfo.value(u"connect"_s).toBool()) {
                                                             ++connects;
                                                             dialogsAtConnect = s.passwordDialog->shown;
                                                         }
                                                     });
        s.passwordDialog->accept = false;
        s.plugIn();
        QCOMPARE(dialogsAtConnect, 1);
        // The read would have started on the connect.
        QVERIFY(!s.main.isReading());
        QCOMPARE(s.script->readsStarted.load(), 0);
        QCOMPARE(s.loaded, 0);

        s.hotplug->removed(0x01230000);
        s.passwordDialog->accept = true;
        const DevicePtr device = s.plugIn(0x01240000);
        QTRY_COMPARE_WITH_TIMEOUT(s.loaded, 1, TestSupport::kPatienceMs);
        QTRY_VERIFY_WITH_TIMEOUT(!s.main.isSaving(), TestSupport::kPatienceMs);
        QCOMPARE(s.passwordDialog->shown, 2);
        QCOMPARE(s.stored().size(), 1);

        NotificationCenter::sharedInstance().post(QString(NotificationName::RefreshData), {},
                                                  {{u"device"_s, QVariant::fromValue(device)}});
        QTRY_COMPARE_WITH_TIMEOUT(s.loaded, 2, TestSupport::kPatienceMs);
        QTRY_VERIFY_WITH_TIMEOUT(!s.main.isSaving(), TestSupport::kPatienceMs);
        QCOMPARE(s.passwordDialog->shown, 2);
        QCOMPARE(s.stored().size(), 2);
        QCOMPARE(connects, 2);
    }

    void continuousConfiguration_data()
    {
        QTest::addColumn<int>("userType"); // -1: nobody logged in
        QTest::addColumn<int>("authority");
        QTest::addColumn<bool>("toSettings");
        QTest::newRow("compliance off") << -1 << 0 << true;
        QTest::newRow("administrator") << 0 << 0 << true;
        QTest::newRow("ordinary, may configure") << 1 << 1 << true;
        QTest::newRow("ordinary, may not") << 1 << 4 << false;
    }
    void continuousConfiguration()
    {
        QFETCH(int, userType);
        QFETCH(int, authority);
        QFETCH(bool, toSettings);
        Session s;
        s.script->count = 10;
        QVUserManager::shareInstance()->setConnectedDeviceNameSource([] { return u"KQ-T"_s; });
        QVUserManager::shareInstance()->setIsContinueConfig(true);
        std::optional<SystemUser> user;
        if (userType >= 0) {
            QSettings().setValue(u"fda"_s, true); // users log in only in the compliance mode
            user = SystemUser();
            user->username = u"u"_s;
            user->type = qint16(userType);
            user->authority = qint16(authority);
            user->status = 0;
        }
        Constants::getInstance()->setCurrentUser(user);
        s.plugIn();
        QVERIFY(!s.main.isReading());
        QCOMPARE(s.script->readsStarted.load(), 0);
        QCOMPARE(s.main.operatorContainerVC()->currentIndex() == QVTopContainerViewController::TagSetting, toSettings);
        Constants::getInstance()->setCurrentUser(std::nullopt);
        QVUserManager::shareInstance()->setIsContinueConfig(false);
    }

    // Unplugged mid-read: the records read so far are stored as what they are, the user is
    // told how far the read got, and nothing partial goes to the cloud.
    void unplugMidReadStoresPartial()
    {
        Session s;
        QVariantMap settings = QVUserManager::shareInstance()->settingConfigMap();
        settings.insert(u"auto"_s, true);
        QVUserManager::shareInstance()->setSettingConfigMap(settings);
        s.cloud->login = true;
        s.script->count = 5000;
        s.script->holdAt = 100;
        const DevicePtr device = s.plugIn();
        QTRY_VERIFY_WITH_TIMEOUT(device->RecordList.isEmpty() && s.main.readHud()->countLabel()->text() != u"0 / 0"_s,
                                 TestSupport::kPatienceMs);
        s.hotplug->removed(0x01230000);
        QTRY_COMPARE_WITH_TIMEOUT(s.loaded, 1, TestSupport::kPatienceMs);
        QTRY_VERIFY_WITH_TIMEOUT(!s.main.isSaving(), TestSupport::kPatienceMs);
        const QList<DeviceLog> logs = s.stored();
        QCOMPARE(logs.size(), 1);
        QCOMPARE(logs.first().partial, true);
        QVERIFY(logs.first().readCount < 5000);
        QCOMPARE(logs.first().recordCount, 5000);
        QVERIFY(s.post->posted.isEmpty());
        QVERIFY(anyTextContains(s.texts, u"%1"_s.arg(logs.first().readCount.value())));
    }

    // A reading is stored, and audited, in the name of whoever is logged in: an account that
    // is not normal when the logger is plugged in reads nothing, and one locked or disabled
    // (by another program on the same store) while the logger is read stores nothing. Either
    // way one entry says who was refused what and why, and one that the session ended; those
    // are the only entries in the account's name (the logger's connection and a read that was
    // running are written in nobody's).
    void readingRefusedToAnAccountNotNormal_data()
    {
        QTest::addColumn<QVariant>("status");
        QTest::addColumn<bool>("duringTheRead");
        for (const auto &[name, status] :
             {std::pair{"locked", QVariant(1)}, std::pair{"disabled", QVariant(2)},
              std::pair{"in a state nobody here knows", QVariant(-7)}, std::pair{"65536", QVariant(qlonglong(65536))},
              std::pair{"a text state", QVariant(u"off"_s)}}) {
            QTest::addRow("%s when plugged in", name) << status << false;
            QTest::addRow("%s while it is read", name) << status << true;
        }
    }
    void readingRefusedToAnAccountNotNormal()
    {
        QFETCH(QVariant, status);
        QFETCH(bool, duringTheRead);
        Session s;
        QSettings().setValue(u"fda"_s, true);
        QVERIFY(ComplianceMode::switchOn());
        SystemUser user;
        user.username = u"opall1"_s;
        user.password = PasswordDigest::hash(u"abc123"_s);
        user.type = 1;
        user.status = 0;
        user.authority = 31;
        user.initFlag = 1;
        QVERIFY(LocalStore::shared().save(user));
        struct Ended
        {
            int count = 0;
            Ended() { RightGate::setSessionEnd([this] { ++count; }); }
            ~Ended()
            {
                RightGate::setSessionEnd({});
                Constants::getInstance()->setCurrentUser(std::nullopt);
            }
        } ended;
        Constants::getInstance()->setCurrentUser(
            LocalStore::shared().findFirst<SystemUser>(u"username"_s, u"opall1"_s).value);
        const auto changeState = [status] {
            QVERIFY(LocalStore::shared().saveAndWait([status](StoreContext &ctx) {
                QSqlQuery query(ctx.database());
                query.prepare(u"UPDATE \"SystemUser\" SET \"status\" = ? WHERE \"username\" = 'opall1'"_s);
                query.addBindValue(status);
                return query.exec() && query.numRowsAffected() == 1;
            }));
        };
        s.script->count = 30;
        if (duringTheRead)
            s.script->holdAt = 10;
        else
            changeState();
        const DevicePtr device = s.plugIn();
        QVERIFY(device);
        if (duringTheRead) {
            QTRY_VERIFY_WITH_TIMEOUT(s.script->holding.load(), TestSupport::kPatienceMs);
            changeState();
            s.script->release = true;
            QTRY_COMPARE_WITH_TIMEOUT(s.loaded, 1, TestSupport::kPatienceMs);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!s.main.isReading() && !s.main.isSaving(), TestSupport::kPatienceMs);
        QCOMPARE(ended.count, 1);
        QCOMPARE(s.script->readsStarted.load(), duringTheRead ? 1 : 0);
        QCOMPARE(s.stored().size(), 0);
        const bool locked = status == QVariant(1);
        const QString reason = locked ? u"账户已被锁定"_s : u"账户已被停用"_s;
        QVERIFY(anyTextContains(s.texts, locked ? u"用户opall1已被锁定,不能继续操作,请重新登录"_s
                                                : u"用户opall1已被停用,不能继续操作,请重新登录"_s));
        QStringList trail;
        for (const UserLog &entry : LocalStore::shared().findAll<UserLog>().value)
            trail.append(u"%1 | %2 | %3"_s.arg(entry.username).arg(entry.opttype.value_or(-1)).arg(entry.detail));
        // The refusal and the session's end have operations of their own.
        const QStringList refused = duringTheRead
                                        ? QStringList{u"opall1 | 1 | KQ-T已连接"_s, u" | 17 | KQ-T读取数据"_s,
                                                      u"opall1 | 28 | 用户opall1的操作被拒绝:保存数据,原因:"_s + reason}
                                        : QStringList{u" | 1 | KQ-T已连接"_s,
                                                      u"opall1 | 28 | 用户opall1的操作被拒绝:读取数据,原因:"_s + reason};
        QCOMPARE(trail, refused + QStringList{u"opall1 | 29 | 用户opall1被强制退出登录,原因:"_s + reason});
    }

    // A device that cannot be identified (a bridge with nothing behind it) plugged in while
    // a logger is read: the logger stays connected, its read runs whole and is stored so, the
    // page stays with it and nobody is told of a disconnection.
    void muteBridgeLeavesTheReadWhole()
    {
        Session s;
        s.script->count = 300;
        s.script->holdAt = 100;
        const DevicePtr logger = s.plugIn();
        QTRY_VERIFY_WITH_TIMEOUT(s.script->holding, TestSupport::kPatienceMs);
        s.plugInMuteBridge(0x01250000);
        QCOMPARE(s.manager.device(), logger);
        QVERIFY(!s.shows(u"设备已断开"_s));
        s.script->release = true;
        QTRY_COMPARE_WITH_TIMEOUT(s.loaded, 1, TestSupport::kPatienceMs);
        QTRY_VERIFY_WITH_TIMEOUT(!s.main.isSaving(), TestSupport::kPatienceMs);
        QCOMPARE(logger->RecordList.size(), 300);
        QCOMPARE(logger->readExtent, Device::ReadExtent::Whole);
        QCOMPARE(s.main.device(), logger);
        QCOMPARE(s.main.operatorContainerVC()->deviceInfoVC()->device(), logger);
        const QList<DeviceLog> logs = s.stored();
        QCOMPARE(logs.size(), 1);
        QCOMPARE(logs.first().partial, false);
        QCOMPARE(logs.first().readCount, 300);
    }

    // A second logger plugged in while the first is being read: the page and the progress
    // window stay with the first, the window tells that the second waits its turn; the
    // first read runs to its end and is stored, then the second logger is read and stored
    // too. Unplugged while it waits, the second leaves the first's read and page alone.
    void secondLoggerWaitsItsTurn_data()
    {
        QTest::addColumn<bool>("secondUnplugged");
        QTest::newRow("second stays") << false;
        QTest::newRow("second unplugged while it waits") << true;
    }
    void secondLoggerWaitsItsTurn()
    {
        QFETCH(bool, secondUnplugged);
        Session s;
        s.script->count = 400;
        s.script->holdAt = 100;
        const DevicePtr first = s.plugIn(0x01230000);
        QTRY_VERIFY_WITH_TIMEOUT(s.script->holding, TestSupport::kPatienceMs);
        const DevicePtr second = s.plugIn(0x01240000);
        QVERIFY(second && second != first);
        QCOMPARE(s.main.device(), first);
        // The read may reach its hold before the pages have had their turns for the first
        // logger (a slow machine); the page must come to show the first, never the second.
        QTRY_VERIFY_WITH_TIMEOUT(!s.main.operatorContainerVC()->pagesPending(), TestSupport::kPatienceMs);
        QCOMPARE(s.main.operatorContainerVC()->deviceInfoVC()->device(), first);
        QVERIFY(s.main.readHud()->isVisible());
        QVERIFY(s.main.readHud()->noteLabel()->isVisible());
        QVERIFY2(s.main.readHud()->noteLabel()->text().contains(u"另一台设备"_s),
                 qPrintable(s.main.readHud()->noteLabel()->text()));
        if (secondUnplugged) {
            s.hotplug->removed(0x01240000);
            QVERIFY(!s.shows(u"设备已断开"_s));
            QVERIFY(!s.main.readHud()->noteLabel()->isVisible());
            QCOMPARE(s.main.operatorContainerVC()->deviceInfoVC()->device(), first);
        }
        s.script->release = true;
        if (secondUnplugged) {
            QTRY_COMPARE_WITH_TIMEOUT(s.loaded, 1, TestSupport::kPatienceMs);
            QTRY_VERIFY_WITH_TIMEOUT(!s.main.isSaving(), TestSupport::kPatienceMs);
            QVERIFY(TestSupport::passTimersOf(std::chrono::milliseconds(100)));
            QCOMPARE(s.script->readsStarted.load(), 1);
            QCOMPARE(first->RecordList.size(), 400);
            QCOMPARE(first->readExtent, Device::ReadExtent::Whole);
            QCOMPARE(s.main.operatorContainerVC()->deviceInfoVC()->device(), first);
            QCOMPARE(s.stored().size(), 1);
            QCOMPARE(s.stored().first().partial, false);
            // The first logger is still plugged in: it stays the connected one, and reading
            // it again reads it.
            QCOMPARE(s.manager.device(), first);
            QVERIFY(!s.shows(u"设备已断开"_s));
            NotificationCenter::sharedInstance().post(QString(NotificationName::RefreshData), {},
                                                      {{u"device"_s, QVariant::fromValue(first)}});
            QTRY_COMPARE_WITH_TIMEOUT(s.loaded, 2, TestSupport::kPatienceMs);
            QTRY_VERIFY_WITH_TIMEOUT(!s.main.isSaving(), TestSupport::kPatienceMs);
            QCOMPARE(s.script->readsStarted.load(), 2);
            QCOMPARE(s.stored().size(), 2);
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(s.loaded, 2, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!s.main.isSaving(), TestSupport::kPatienceMs);
        QCOMPARE(s.script->readsStarted.load(), 2);
        QCOMPARE(first->RecordList.size(), 400);
        QCOMPARE(second->RecordList.size(), 400);
        QCOMPARE(first->readExtent, Device::ReadExtent::Whole);
        QCOMPARE(s.main.device(), second);
        QCOMPARE(s.main.operatorContainerVC()->deviceInfoVC()->device(), second);
        const QList<DeviceLog> logs = s.stored();
        QCOMPARE(logs.size(), 2);
        QVERIFY(first->logid && second->logid && *first->logid != *second->logid);
        for (const DeviceLog &log : logs)
            QCOMPARE(log.partial, false);
    }

    // A logger that does not answer is asked again: the progress window tells each retry
    // below the count, beside the note of a logger waiting its turn, and takes it away when
    // the read goes on.
    void retryIsToldInTheProgressWindow()
    {
        Session s;
        s.script->count = 300;
        s.script->holdAt = 100;
        const QString retry = u"没有应答，正在重试（第3次，共5次）"_s;
        s.script->noteWhileHeld = retry;
        const DevicePtr first = s.plugIn(0x01230000);
        QTRY_VERIFY_WITH_TIMEOUT(s.script->holding, TestSupport::kPatienceMs);
        QLabel *note = s.main.readHud()->noteLabel();
        QTRY_VERIFY_WITH_TIMEOUT(note->isVisible() && note->text() == retry, TestSupport::kPatienceMs);
        s.plugIn(0x01240000);
        QVERIFY2(note->text().contains(u"另一台设备"_s) && note->text().endsWith(retry), qPrintable(note->text()));
        s.hotplug->removed(0x01240000);
        QCOMPARE(note->text(), retry);
        s.script->release = true;
        QTRY_VERIFY_WITH_TIMEOUT(!note->isVisible(), TestSupport::kPatienceMs);
        QTRY_COMPARE_WITH_TIMEOUT(s.loaded, 1, TestSupport::kPatienceMs);
        QTRY_VERIFY_WITH_TIMEOUT(!s.main.isSaving(), TestSupport::kPatienceMs);
        QCOMPARE(first->RecordList.size(), 300);
    }

    // The logger being read is unplugged while a second one waits its turn: its read ends at
    // once and is stored as partial, and the notice, which comes while the second logger is
    // taken up, names the logger it is about and says that it was unplugged.
    void firstUnpluggedWhileTheSecondWaits()
    {
        Session s;
        s.script->count = 400;
        s.script->holdAt = 100;
        const DevicePtr first = s.plugIn(0x01230000);
        first->config->Serial = u"SN-A"_s;
        QTRY_VERIFY_WITH_TIMEOUT(s.script->holding, TestSupport::kPatienceMs);
        const DevicePtr second = s.plugIn(0x01240000);
        second->config->Serial = u"SN-B"_s;
        s.hotplug->removed(0x01230000);
        QTRY_COMPARE_WITH_TIMEOUT(s.loaded, 1, TestSupport::kPatienceMs);
        QCOMPARE(first->readExtent, Device::ReadExtent::Cancelled);
        QTRY_VERIFY2_WITH_TIMEOUT(
            anyTextContains(s.texts, u"KQ-T (SN-A)在读取时被拔出:已读取%1条记录,共400条"_s.arg(first->RecordList.size())),
            qPrintable(s.texts.join(u'|')), TestSupport::kPatienceMs);
        QVERIFY2(!anyTextContains(s.texts, u"SN-B"_s), qPrintable(s.texts.join(u'|')));
        // The second logger has its turn.
        s.script->release = true;
        QTRY_COMPARE_WITH_TIMEOUT(s.loaded, 2, TestSupport::kPatienceMs);
        QTRY_VERIFY_WITH_TIMEOUT(!s.main.isSaving(), TestSupport::kPatienceMs);
        QCOMPARE(s.manager.device(), second);
        QCOMPARE(s.main.device(), second);
        QCOMPARE(second->RecordList.size(), 400);
        QCOMPARE(s.stored().size(), 2);
    }

    // A logger read and stored, then a second one plugged in, read and stored, then the
    // second unplugged: the first is the connected logger again and its page comes back,
    // but it is neither read, stored nor uploaded again, however often that happens. The
    // same for a first logger whose read the user declined (no password given): it is not
    // asked for again. Reading it again is the user's to ask for.
    void twoLoggerUnplugStoresNothing_data()
    {
        QTest::addColumn<bool>("passwordDeclined");
        QTest::newRow("first one read") << false;
        QTest::newRow("first one's password declined") << true;
    }
    void twoLoggerUnplugStoresNothing()
    {
        QFETCH(bool, passwordDeclined);
        Session s;
        QVariantMap settings = QVUserManager::shareInstance()->settingConfigMap();
        settings.insert(u"auto"_s, true);
        QVUserManager::shareInstance()->setSettingConfigMap(settings);
        s.cloud->login = true;
        s.script->count = 20;
        if (passwordDeclined) {
            s.password = u"Pa55"_s;
            s.passwordDialog->accept = false;
        }
        const DevicePtr first = s.plugIn(0x01230000);
        QObject connections;
        QList<DevicePtr> connected;
        NotificationCenter::sharedInstance().observe(QString(NotificationName::DeviceConnectionChanged), &connections,
                                                     [&](const Notification &note) {
                                                         if (note.userInfo.value(u"connect"_s).toBool())
                                                             connected << note.userInfo.value(u"device"_s).value<DevicePtr>();
                                                     });
        const int firstReads = passwordDeclined ? 0 : 1;
        QTRY_COMPARE_WITH_TIMEOUT(s.loaded, firstReads, TestSupport::kPatienceMs);
        QTRY_VERIFY_WITH_TIMEOUT(!s.main.isSaving(), TestSupport::kPatienceMs);
        s.passwordDialog->accept = true;
        const int dialogs = s.passwordDialog->shown;
        for (int round = 1; round <= 2; ++round) {
            const DevicePtr second = s.plugIn(0x01240000);
            QTRY_COMPARE_WITH_TIMEOUT(s.loaded, firstReads + round, TestSupport::kPatienceMs);
            QTRY_VERIFY_WITH_TIMEOUT(!s.main.isSaving(), TestSupport::kPatienceMs);
            QCOMPARE(s.main.device(), second);
            const qsizetype stored = s.stored().size();
            const qsizetype posted = s.post->posted.size();
            const int reads = s.script->readsStarted;
            const int shown = s.passwordDialog->shown;
            QCOMPARE(stored, firstReads + round);
            connected.clear();

            s.hotplug->removed(0x01240000);
            QCOMPARE(s.manager.device(), first);
            QCOMPARE(s.main.device(), first);
            QTRY_COMPARE_WITH_TIMEOUT(s.main.operatorContainerVC()->deviceInfoVC()->device(), first,
                                      TestSupport::kPatienceMs);
            QCOMPARE(connected, QList<DevicePtr>{first});
            QVERIFY(TestSupport::passTimersOf(std::chrono::milliseconds(100)));
            QVERIFY(!s.main.isReading());
            QVERIFY(!s.main.isSaving());
            QCOMPARE(s.script->readsStarted.load(), reads);
            QCOMPARE(s.loaded, firstReads + round);
            QCOMPARE(s.stored().size(), stored);
            QCOMPARE(s.post->posted.size(), posted);
            QCOMPARE(s.passwordDialog->shown, shown);
        }
        QCOMPARE(s.passwordDialog->shown, passwordDeclined ? dialogs + 2 : dialogs);

        NotificationCenter::sharedInstance().post(QString(NotificationName::RefreshData), {},
                                                  {{u"device"_s, QVariant::fromValue(first)}});
        QTRY_COMPARE_WITH_TIMEOUT(s.loaded, firstReads + 3, TestSupport::kPatienceMs);
        QTRY_VERIFY_WITH_TIMEOUT(!s.main.isSaving(), TestSupport::kPatienceMs);
        QCOMPARE(s.stored().size(), firstReads + 3);
        QCOMPARE(first->RecordList.size(), 20);
    }

    // A logger another program holds is refused: the user is told which and why, and no
    // "disconnected" follows, whether or not another logger is connected meanwhile (which
    // stays connected and shown).
    void loggerHeldElsewhereIsTold_data()
    {
        QTest::addColumn<bool>("anotherConnected");
        QTest::newRow("none connected") << false;
        QTest::newRow("another one connected") << true;
    }
    void loggerHeldElsewhereIsTold()
    {
        QFETCH(bool, anotherConnected);
        Session s;
        s.script->count = 10;
        DevicePtr connected;
        if (anotherConnected) {
            connected = s.plugIn(0x01230000);
            QTRY_COMPARE_WITH_TIMEOUT(s.loaded, 1, TestSupport::kPatienceMs);
            QTRY_VERIFY_WITH_TIMEOUT(!s.main.isSaving(), TestSupport::kPatienceMs);
            QTRY_VERIFY_WITH_TIMEOUT(!s.shows(u"设备已断开"_s), TestSupport::kPatienceMs);
        }
        s.heldElsewhere.insert(0x01240000);
        s.texts.clear();
        s.plugIn(0x01240000);
        QVERIFY2(s.texts.contains(
                     u"另一个程序正在使用记录仪KQ-T (/dev/hidraw3),本程序无法读取它。请关闭那个程序,然后重新插入记录仪。"_s),
                 qPrintable(s.texts.join(u'|')));
        QVERIFY(!s.shows(u"设备已断开"_s));
        QCOMPARE(s.manager.device(), connected);
        QCOMPARE(s.main.device(), connected);
        QCOMPARE(s.main.operatorContainerVC()->deviceInfoVC()->device(), connected);
        QCOMPARE(s.script->readsStarted.load(), anotherConnected ? 1 : 0);
    }

    // A refresh cut short while the settings are read again: an unplug says which logger went
    // (by its model and serial number), that the read did not finish and that nothing was
    // stored, and claims no earlier reading on a page the unplug emptied; the user's own
    // cancel says nothing and leaves the earlier reading on the page. Nothing is stored.
    void refreshCutShortNamesItsCause_data()
    {
        QTest::addColumn<bool>("unplug");
        QTest::addColumn<int>("records");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("alert");
        QTest::newRow("unplugged, nothing read before")
            << true << 0 << u"读取数据失败:KQ-T (SN42)在读取时被拔出"_s << QString();
        QTest::newRow("cancelled by the user, nothing read before") << false << 0 << QString() << QString();
        QTest::newRow("unplugged after a reading")
            << true << 30 << QString() << u"重新读取失败:KQ-T (SN42)在读取时被拔出。读取未完成,没有保存任何数据。"_s;
        QTest::newRow("cancelled by the user after a reading") << false << 30 << QString() << QString();
    }
    void refreshCutShortNamesItsCause()
    {
        QFETCH(bool, unplug);
        QFETCH(int, records);
        QFETCH(QString, error);
        QFETCH(QString, alert);
        Session s;
        s.script->count = records;
        const DevicePtr logger = s.plugIn();
        QTRY_COMPARE_WITH_TIMEOUT(s.loaded, 1, TestSupport::kPatienceMs);
        QTRY_VERIFY_WITH_TIMEOUT(!s.main.isSaving(), TestSupport::kPatienceMs);
        QCOMPARE(logger->RecordList.size(), records);
        const qsizetype stored = s.stored().size();
        s.texts.clear();
        s.script->holdSettings = true;
        NotificationCenter::sharedInstance().post(QString(NotificationName::RefreshData), {},
                                                  {{u"device"_s, QVariant::fromValue(logger)}});
        QTRY_VERIFY_WITH_TIMEOUT(s.script->holdingSettings, TestSupport::kPatienceMs);
        if (unplug)
            s.hotplug->removed(0x01230000);
        else
            s.main.readHud()->cancelButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(s.loaded, 2, TestSupport::kPatienceMs);
        const auto failureShown = [&](QString *text) {
            for (QLabel *label : s.main.findChildren<QLabel *>()) {
                if (label->isVisible() && label->text().startsWith(u"读取数据失败:"_s)) {
                    *text = label->text();
                    return true;
                }
            }
            return false;
        };
        QString shown;
        QCOMPARE(failureShown(&shown), !error.isEmpty());
        QCOMPARE(shown, error);
        if (alert.isEmpty())
            QVERIFY2(s.texts.isEmpty(), qPrintable(s.texts.join(u'|')));
        else
            QVERIFY2(s.texts.contains(alert), qPrintable(s.texts.join(u'|')));
        QVERIFY(TestSupport::passTimersOf(std::chrono::milliseconds(1)));
        QCOMPARE(s.stored().size(), stored);
        QCOMPARE(logger->RecordList.size(), records);
        QCOMPARE(s.main.operatorContainerVC()->deviceInfoVC()->device(), unplug ? DevicePtr() : logger);
    }

    // A read that fails part-way keeps its records and is stored as partial even when the
    // device layer does not mark it; the notice says why the device layer stopped, where it
    // says it.
    void failedReadIsPartial_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("unmarked") << QString();
        QTest::newRow("a reply that could not be used")
            << u"从地址42读取记录失败：/dev/hidraw3在2000毫秒内发来了1个应答，但没有一个是该请求可用的应答"_s;
    }

    void failedReadIsPartial()
    {
        QFETCH(QString, failure);
        Session s;
        s.script->count = 100;
        s.script->failAfter = 40;
        s.script->failure = failure;
        s.plugIn();
        QTRY_COMPARE_WITH_TIMEOUT(s.loaded, 1, TestSupport::kPatienceMs);
        QTRY_VERIFY_WITH_TIMEOUT(!s.main.isSaving(), TestSupport::kPatienceMs);
        const QList<DeviceLog> logs = s.stored();
        QCOMPARE(logs.size(), 1);
        QCOMPARE(logs.first().readCount, 40);
        QCOMPARE(logs.first().partial, true);
        if (!failure.isEmpty())
            QTRY_VERIFY2_WITH_TIMEOUT(anyTextContains(s.texts, failure), qPrintable(s.texts.join(u'|')),
                                      TestSupport::kPatienceMs);
    }

    // The store refuses the save: an error names the reason, the reading stays in memory,
    // no audit entry claims a save, and a retry once the store accepts again stores it.
    void refusedSaveKeepsTheReading()
    {
        Session s;
        s.script->count = 15;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"lock"_s);
            db.setDatabaseName(s.profile.storePath());
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec(u"CREATE TRIGGER readonly BEFORE INSERT ON DeviceLog "
                                       "BEGIN SELECT RAISE(ABORT, 'the disk is read-only'); END"_s));
        }
        QSqlDatabase::removeDatabase(u"lock"_s);
        const DevicePtr device = s.plugIn();
        QTRY_COMPARE_WITH_TIMEOUT(s.loaded, 1, TestSupport::kPatienceMs);
        QTRY_VERIFY_WITH_TIMEOUT(!s.main.isSaving(), TestSupport::kPatienceMs);
        QTRY_VERIFY_WITH_TIMEOUT(anyTextContains(s.texts, u"the disk is read-only"_s), TestSupport::kPatienceMs);
        QCOMPARE(s.stored().size(), 0);
        QCOMPARE(device->RecordList.size(), 15);
        QVERIFY(!device->logid);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"unlock"_s);
            db.setDatabaseName(s.profile.storePath());
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec(u"DROP TRIGGER readonly"_s));
        }
        QSqlDatabase::removeDatabase(u"unlock"_s);
        s.main.saveDeviceLog(device, false);
        QTRY_VERIFY_WITH_TIMEOUT(!s.main.isSaving(), TestSupport::kPatienceMs);
        QCOMPARE(s.stored().size(), 1);
        QCOMPARE(device->logid, s.stored().first().logid);
    }

    // The store refuses the partial reading of a logger unplugged mid-read: the offer to try
    // again does not send the user to a device page that the unplug emptied, and names the
    // logger whose reading it holds; trying again stores it.
    void refusedSaveOfAnUnpluggedLogger()
    {
        Session s;
        s.script->count = 500;
        s.script->holdAt = 100;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"lock"_s);
            db.setDatabaseName(s.profile.storePath());
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec(u"CREATE TRIGGER readonly BEFORE INSERT ON DeviceLog "
                                       "BEGIN SELECT RAISE(ABORT, 'the disk is read-only'); END"_s));
        }
        QSqlDatabase::removeDatabase(u"lock"_s);
        const DevicePtr device = s.plugIn();
        QTRY_VERIFY_WITH_TIMEOUT(s.script->holding, TestSupport::kPatienceMs);
        s.hotplug->removed(0x01230000);
        QTRY_COMPARE_WITH_TIMEOUT(s.loaded, 1, TestSupport::kPatienceMs);
        QTRY_VERIFY_WITH_TIMEOUT(!s.main.isSaving(), TestSupport::kPatienceMs);
        const QString told = s.texts.join(u'|');
        QVERIFY2(told.contains(u"数据保存失败:"_s) && told.contains(u"KQ-T (SN42)的读取数据已不在设备页面上"_s),
                 qPrintable(told));
        QVERIFY2(!told.contains(u"仍在设备页面"_s), qPrintable(told));
        QVERIFY(!s.main.operatorContainerVC()->deviceInfoVC()->device());
        QCOMPARE(s.stored().size(), 0);
        QVERIFY(!device->RecordList.isEmpty() && device->RecordList.size() < 500);
    }

    // The save stores the reading it was given: the window may change the device while the
    // archive is written on the worker.
    void saveStoresTheReadingAsAsked()
    {
        Session s;
        s.script->count = 15;
        const DevicePtr device = s.plugIn();
        QTRY_COMPARE_WITH_TIMEOUT(s.loaded, 1, TestSupport::kPatienceMs);
        QTRY_VERIFY_WITH_TIMEOUT(!s.main.isSaving(), TestSupport::kPatienceMs);
        const auto firstId = device->logid;
        s.main.saveDeviceLog(device, false);
        const DeviceDataRecordList records = device->RecordList;
        device->RecordList.clear();
        device->RecordList.append(records.first());
        QTRY_VERIFY_WITH_TIMEOUT(!s.main.isSaving(), TestSupport::kPatienceMs);
        const QList<DeviceLog> logs = s.stored();
        QCOMPARE(logs.size(), 2);
        for (const DeviceLog &log : logs) {
            QCOMPARE(log.readCount, 15);
            const DevicePtr back = Device::unarchive(log.data);
            QVERIFY(back);
            QCOMPARE(back->RecordList.size(), 15);
        }
        QVERIFY(device->logid != firstId);
        QVERIFY(device->logid == logs.first().logid || device->logid == logs.last().logid);
    }

    // A refresh for another logger, or with none connected, closes the window and reads nothing.
    void refreshForAnotherLoggerDoesNothing()
    {
        Session s;
        s.script->count = 5;
        s.plugIn();
        QTRY_COMPARE_WITH_TIMEOUT(s.loaded, 1, TestSupport::kPatienceMs);
        QTRY_VERIFY_WITH_TIMEOUT(!s.main.isSaving(), TestSupport::kPatienceMs);
        auto other = std::make_shared<Device>();
        other->identifier = u"someone else"_s;
        NotificationCenter::sharedInstance().post(QString(NotificationName::RefreshData), {},
                                                  {{u"device"_s, QVariant::fromValue(DevicePtr(other))}});
        QVERIFY(s.main.readHud()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!s.main.readHud()->isVisible(), TestSupport::kPatienceMs);
        s.hotplug->removed(0x01230000);
        NotificationCenter::sharedInstance().post(QString(NotificationName::RefreshData));
        QTRY_VERIFY_WITH_TIMEOUT(!s.main.readHud()->isVisible(), TestSupport::kPatienceMs);
        // The window closed in the refresh's own turn, which started no read.
        QVERIFY(!s.main.isReading());
        QCOMPARE(s.script->readsStarted.load(), 1);
        QCOMPARE(s.loaded, 1);
    }
};

CORVANE_TEST_MAIN(TestDeviceSession)
#include "tst_devicesession.moc"
