#include "app/mainwindow/QVMainViewController.h"
#include "app/mainwindow/QVMainWindowManager.h"
#include "app/mainwindow/QVMainWndController.h"
#include "app/mainwindow/QVOperatorContainerViewController.h"
#include "app/session/LoggerName.h"
#include "app/startup/InstalledServices.h"
#include "devices/DeviceLayer.h"
#include "devices/manager/DeviceFactory.h"
#include "devices/manager/DeviceMonitor.h"
#include "devices/manager/HotplugSource.h"
#include "devices/manager/QVDeviceManager.h"
#include "devices/usb/UsbDevice.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "foundation/store/LocalStore.h"
#include "frame/progress/QVProgressViewController.h"
#include "pages/devicepage/QVDeviceInfoViewController.h"
#include "pages/devicepage/graph/QVDeviceInfoDataBoardViewController.h"
#include "pages/devicesetting/dialogs/QVDevicePasswordWndController.h"
#include "toolkit/QVBaseWindowController.h"
#include "toolkit/QVCustomButton.h"
#include "toolkit/QVVerticalSecureTextField.h"
#include "support/RecordingSleeper.h"
#include "support/ScriptedHotplug.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/Waits.h"
#include "support/serial/SerialTestRig.h"
#include "support/simulator/HidLoggerSimulator.h"
#include "support/simulator/SimulatedUsbLogger.h"

#include <QApplication>
#include <QLabel>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The simulated loggers behind the factory's injection points: every opening of the HID
// node reaches a fresh simulator of the current image, the serial scan the rig's port.
struct SimulatedLoggers
{
    std::optional<UsbLoggerImage> image;
    std::optional<HidLoggerSimulator::Fault> fault;
    std::unique_ptr<SerialTestRig> serial;
    RecordingSleeper sleeper;
    // Applied to each new simulator (a pause per reply, so an unplug can land mid-read).
    std::function<void(HidLoggerSimulator &)> tune;

    SimulatedLoggers()
    {
        setHidOpener([this](Device &device, qint32, qint32, quint32, const QString &path) {
            auto *logger = dynamic_cast<UsbDevice *>(&device);
            if (!logger || !image)
                return false;
            auto simulator = std::make_unique<HidLoggerSimulator>(*image);
            if (fault)
                simulator->injectFault(*fault, 0x03, 0);
            if (tune)
                tune(*simulator);
            logger->setSleeper(sleeper);
            return logger->openLogger(std::move(simulator), path);
        });
        setSerialScanner([this]() -> std::shared_ptr<Device> {
            if (!serial || !serial->connectAndIdentify())
                return nullptr;
            return serial->device;
        });
    }
    ~SimulatedLoggers()
    {
        setHidOpener({});
        setSerialScanner({});
    }
};

struct Model
{
    const char *className;
    quint16 mode;
    qint32 vid;
    qint32 pid;
};

} // namespace

// The real main window with the real identification, device code and store, against the
// in-tree logger simulators.
class TestSessionEndToEnd : public QObject
{
    Q_OBJECT

    StoreTestProfile *m_profile = nullptr;
    SimulatedLoggers *m_loggers = nullptr;
    ScriptedHotplug *m_hotplug = nullptr;
    DeviceMonitor *m_monitor = nullptr;
    QVDeviceManager *m_manager = nullptr;
    QObject *m_receiver = nullptr;
    int m_loaded = 0;
    int m_reloads = 0;
    int m_passwordDialogs = 0;
    QStringList m_alertTexts;
    std::unique_ptr<ScopedModalRunner> m_runner;

    QVMainViewController &mainView() { return *QVMainWindowManager::shareInstance().mainWC()->mainVC(); }

private slots:
    void initTestCase()
    {
        TestSupport::initTestApplication();
        installDeviceLayerHooks();
        installRealServices();
        // The view's second before it watches for loggers, waited out at every session,
        // tells nothing here: a timer of 0 keeps the events' order. The history's reload
        // keeps its delay, which gathers a save's reloads into one.
        QVMainWindowManager::shareInstance().setViewDelays(QVMainViewController::Delays{
            0, QVMainViewController::kRefreshDelayMs, QVMainViewController::kHistoryReloadDelayMs});
    }
    void cleanupTestCase() { QVMainWindowManager::shareInstance().setViewDelays(std::nullopt); }

    void init()
    {
        m_profile = new StoreTestProfile;
        m_loggers = new SimulatedLoggers;
        m_hotplug = new ScriptedHotplug;
        m_monitor = new DeviceMonitor(std::unique_ptr<HotplugSource>(m_hotplug));
        m_manager = new QVDeviceManager(loadDeviceList(), {}, m_monitor);
        m_manager->setIdentifyInBackground(true);
        m_receiver = new QObject;
        m_loaded = 0;
        m_reloads = 0;
        m_passwordDialogs = 0;
        m_alertTexts.clear();
        NotificationCenter::sharedInstance().observe(QString(NotificationName::DeviceDataLoaded), m_receiver,
                                                     [this](const Notification &) { ++m_loaded; });
        NotificationCenter::sharedInstance().observe(QString(NotificationName::HistoryReload), m_receiver,
                                                     [this](const Notification &) {
                                                         // Device changes ask the history page
                                                         // for reloads too; these count after the save.
                                                         if (LocalStore::shared().count<DeviceLog>().value > 0)
                                                             ++m_reloads;
                                                     });
        m_runner = std::make_unique<ScopedModalRunner>([this](QVBaseWindowController &window) {
            // The simulated loggers are protected with this password.
            if (auto *password = qobject_cast<QVDevicePasswordWndController *>(&window)) {
                ++m_passwordDialogs;
                password->psdTF()->setText(u"246810"_s);
                password->defineButtonClick();
                return 0;
            }
            for (QLabel *label : window.findChildren<QLabel *>())
                m_alertTexts.append(label->text());
            return 0;
        });
        QVMainWindowManager::shareInstance().showMainWindow();
        mainView().setDeviceManager(m_manager);
        QTRY_VERIFY_WITH_TIMEOUT(bool(m_hotplug->arrived), TestSupport::kPatienceMs);
    }

    void cleanup()
    {
        QVMainWindowManager::shareInstance().releaseMainWindow();
        m_runner.reset();
        delete m_receiver;
        delete m_manager;
        delete m_monitor;
        delete m_loggers;
        delete m_profile;
    }

    void fourModelsReadAndStored_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("vid");
        QTest::addColumn<int>("pid");
        QTest::addColumn<bool>("hid");
        QTest::newRow("HID, 8-byte records") << u"MirEX1TH"_s << 0x0101 << 0x04D8 << 0x0133 << true;
        QTest::newRow("HID, compact 0xD009") << u"HDQ_8A"_s << 0xD009 << 0x0416 << 0x3006 << true;
        QTest::newRow("HDQ-6 Pro") << u"HDQ6GPro"_s << 0xD006 << 0x246C << 0x9001 << true;
        QTest::newRow("serial") << u"KQ4"_s << 0 << 0x1A86 << 0x7523 << false;
    }
    void fourModelsReadAndStored()
    {
        QFETCH(QString, className);
        QFETCH(int, mode);
        QFETCH(int, vid);
        QFETCH(int, pid);
        QFETCH(bool, hid);
        if (hid) {
            m_loggers->image = SimulatedUsbLogger::imageFor(className, 300, quint16(mode));
        } else {
            m_loggers->serial = std::make_unique<SerialTestRig>(className);
            m_loggers->serial->simulator.setSamples(SerialLoggerSimulator::rampSamples(120));
        }
        m_hotplug->arrived({vid, pid, 0x01230000, hid ? SimulatedUsbLogger::NodePath : u"/dev/ttyUSB0"_s, hid});
        QTRY_VERIFY_WITH_TIMEOUT(m_manager->device(), TestSupport::kPatienceMs);
        QCOMPARE(m_manager->device()->className(), className);
        QTRY_COMPARE_WITH_TIMEOUT(m_loaded, 1, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!mainView().isSaving(), TestSupport::kPatienceMs);
        const DevicePtr device = m_manager->device();
        QVERIFY(!device->RecordList.isEmpty());
        const QList<DeviceLog> logs = LocalStore::shared().findAll<DeviceLog>().value;
        QCOMPARE(logs.size(), 1);
        QCOMPARE(logs.first().partial, false);
        QCOMPARE(logs.first().readCount, qint32(device->RecordList.size()));
        const DevicePtr back = Device::unarchive(logs.first().data);
        QVERIFY(back);
        QCOMPARE(back->className(), className);
        QCOMPARE(back->RecordList.size(), device->RecordList.size());
        for (qsizetype i = 0; i < device->RecordList.size(); i += 37) {
            QCOMPARE(back->RecordList.at(i).date, device->RecordList.at(i).date);
            QCOMPARE(back->RecordList.at(i).Temperature, device->RecordList.at(i).Temperature);
        }
        QTRY_COMPARE_WITH_TIMEOUT(m_reloads, 1, TestSupport::kPatienceMs);
        // The device page shows the reading, graph and table alike.
        QVDeviceInfoViewController *page = mainView().operatorContainerVC()->deviceInfoVC();
        QCOMPARE(page->device(), device);
        QCOMPARE(page->boardVC()->deviceList(), QList<DevicePtr>{device});
        QCOMPARE(page->tableVC()->device(), device);
        // The protected HID loggers asked once for their password.
        QCOMPARE(m_passwordDialogs, hid ? 1 : 0);
    }

    // Unplugged while its records come in: "设备已断开", and nothing stored as complete.
    void unplugMidRead()
    {
        m_loggers->image = SimulatedUsbLogger::imageFor(u"MirEX1TH"_s, 3000, 0x0101);
        // The cable comes out after the logger took the 101st record request; the removal
        // is announced once it has, so records were read before it.
        auto frames = std::make_shared<std::atomic<int>>(0);
        m_loggers->tune = [frames](HidLoggerSimulator &simulator) {
            simulator.injectFault(HidLoggerSimulator::Fault::CablePulled, 0x01, 100);
            simulator.setFrameObserver([frames](const QByteArray &) { ++*frames; });
        };
        m_hotplug->arrived({0x04D8, 0x0133, 0x01230000, SimulatedUsbLogger::NodePath, true});
        QTRY_VERIFY_WITH_TIMEOUT(m_manager->device(), TestSupport::kPatienceMs);
        QTRY_VERIFY_WITH_TIMEOUT(frames->load() > 100, TestSupport::kPatienceMs);
        m_hotplug->removed(0x01230000);
        QTRY_VERIFY_WITH_TIMEOUT(anyLabel(u"设备已断开"_s), TestSupport::kPatienceMs);
        QTRY_COMPARE_WITH_TIMEOUT(m_loaded, 1, TestSupport::kPatienceMs);
        QTRY_VERIFY_WITH_TIMEOUT(!mainView().isSaving(), TestSupport::kPatienceMs);
        const QList<DeviceLog> logs = LocalStore::shared().findAll<DeviceLog>().value;
        QCOMPARE(logs.size(), 1);
        QCOMPARE(logs.first().partial, true);
        QVERIFY(logs.first().readCount < 3000);
        QVERIFY(anyText(m_alertTexts, QString::number(logs.first().readCount.value())));
    }

    // A bridge with no logger behind it is plugged in while a logger is read: its failed
    // identification leaves the logger connected and its read whole, stored whole, with the
    // page still showing it and no word of a disconnection.
    void muteBridgeDuringRead()
    {
        // Identified within the plug-in call, so that the failed identification has been
        // told before the read goes on.
        m_manager->setIdentifyInBackground(false);
        m_loggers->image = SimulatedUsbLogger::imageFor(u"MirEX1TH"_s, 3000, 0x0101);
        auto gate = std::make_shared<QSemaphore>();
        auto requests = std::make_shared<std::atomic<int>>(0);
        m_loggers->tune = [gate, requests](HidLoggerSimulator &simulator) {
            // The read waits at its 100th record request until the bridge has come.
            simulator.setFrameObserver([gate, requests](const QByteArray &frame) {
                if (quint8(frame.at(4)) == 0x01 && ++*requests == 100)
                    gate->tryAcquire(1, TestSupport::kPatienceMs);
            });
        };
        m_hotplug->arrived({0x04D8, 0x0133, 0x01230000, SimulatedUsbLogger::NodePath, true});
        const DevicePtr logger = m_manager->device();
        QVERIFY(logger);
        QTRY_VERIFY_WITH_TIMEOUT(requests->load() >= 100, TestSupport::kPatienceMs);
        m_hotplug->arrived({0x1A86, 0x7523, 0x01250000, u"/dev/ttyUSB0"_s, false});
        QCOMPARE(m_manager->device(), logger);
        gate->release();
        QTRY_COMPARE_WITH_TIMEOUT(m_loaded, 1, TestSupport::kPatienceMs);
        QTRY_VERIFY_WITH_TIMEOUT(!mainView().isSaving(), TestSupport::kPatienceMs);
        QVERIFY(!anyLabel(u"设备已断开"_s));
        QCOMPARE(logger->RecordList.size(), 3000);
        QCOMPARE(logger->readExtent, Device::ReadExtent::Whole);
        const QList<DeviceLog> logs = LocalStore::shared().findAll<DeviceLog>().value;
        QCOMPARE(logs.size(), 1);
        QCOMPARE(logs.first().partial, false);
        QCOMPARE(logs.first().readCount, 3000);
        QCOMPARE(mainView().operatorContainerVC()->deviceInfoVC()->device(), logger);
    }

    // The read the settings page asks for after writing the parameters brings nothing: its
    // settings block arrives short, or the user cancels it while the statistics are read
    // again. The page keeps the reading it showed (which is stored), nothing new is stored,
    // and a failure is told with its cause.
    void reReadThatBringsNothingKeepsThePage_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("short settings block") << false;
        QTest::newRow("cancelled in the statistics") << true;
    }
    void reReadThatBringsNothingKeepsThePage()
    {
        QFETCH(bool, cancel);
        m_loggers->image = SimulatedUsbLogger::imageFor(u"MirEX1TH"_s, 40, 0x0101);
        auto simulator = std::make_shared<std::atomic<HidLoggerSimulator *>>(nullptr);
        m_loggers->tune = [simulator](HidLoggerSimulator &opened) { *simulator = &opened; };
        m_hotplug->arrived({0x04D8, 0x0133, 0x01230000, SimulatedUsbLogger::NodePath, true});
        QTRY_COMPARE_WITH_TIMEOUT(m_loaded, 1, TestSupport::kPatienceMs);
        QTRY_VERIFY_WITH_TIMEOUT(!mainView().isSaving(), TestSupport::kPatienceMs);
        const DevicePtr device = m_manager->device();
        HidLoggerSimulator *logger = simulator->load();
        QVERIFY(device && logger);
        const auto statistics = device->statistics;
        if (cancel) {
            // The user cancels once the re-read's third statistics request has gone out.
            auto requests = std::make_shared<std::atomic<int>>(0);
            QVProgressViewController *hud = mainView().readHud();
            logger->setFrameObserver([requests, hud](const QByteArray &frame) {
                if (quint8(frame.at(4)) == 0x05 && ++*requests == 3)
                    QMetaObject::invokeMethod(hud, [hud] { hud->cancelButton()->click(); },
                                              Qt::BlockingQueuedConnection);
            });
        } else {
            // The fifth settings piece of the re-read comes back empty.
            logger->injectFault(HidLoggerSimulator::Fault::CountZero, 0x03, logger->framesOf(0x03) + 4);
        }
        m_alertTexts.clear();
        NotificationCenter::sharedInstance().post(QString(NotificationName::RefreshData), {},
                                                  {{u"device"_s, QVariant::fromValue(device)}, {u"config"_s, u"YES"_s}});
        QTRY_COMPARE_WITH_TIMEOUT(m_loaded, 2, TestSupport::kPatienceMs);
        QTRY_VERIFY_WITH_TIMEOUT(!mainView().isSaving(), TestSupport::kPatienceMs);
        QCOMPARE(device->RecordList.size(), 40);
        QCOMPARE(device->statistics, statistics);
        QVDeviceInfoViewController *page = mainView().operatorContainerVC()->deviceInfoVC();
        QCOMPARE(page->device(), device);
        QCOMPARE(page->boardVC()->deviceList(), QList<DevicePtr>{device});
        QCOMPARE(LocalStore::shared().findAll<DeviceLog>().value.size(), 1);
        if (cancel) {
            QVERIFY(!anyText(m_alertTexts, u"重新读取失败"_s));
        } else {
            QVERIFY2(anyText(m_alertTexts, u"重新读取失败"_s), qPrintable(m_alertTexts.join(u'|')));
            QVERIFY2(anyText(m_alertTexts, u"450字节中的200字节"_s), qPrintable(m_alertTexts.join(u'|')));
        }
    }

    // "Read again" cut short as the only logger is unplugged: the stream finds its node gone
    // before the removal is announced. The user is told by the logger's model and serial
    // number (not its node) that it was unplugged, that the read did not finish and that
    // nothing was stored; the page, emptied by the removal, is not said to show the earlier
    // reading.
    void readAgainCutShortByUnplug()
    {
        m_loggers->image = SimulatedUsbLogger::imageFor(u"MirEX1TH"_s, 40, 0x0101);
        // The serial number sits in the settings block's bytes 2 to 14.
        UsbLoggerImage::putText(m_loggers->image->settings, 2, 13, u"SIM-0042"_s);
        auto simulator = std::make_shared<std::atomic<HidLoggerSimulator *>>(nullptr);
        m_loggers->tune = [simulator](HidLoggerSimulator &opened) { *simulator = &opened; };
        m_hotplug->arrived({0x04D8, 0x0133, 0x01230000, SimulatedUsbLogger::NodePath, true});
        QTRY_COMPARE_WITH_TIMEOUT(m_loaded, 1, TestSupport::kPatienceMs);
        QTRY_VERIFY_WITH_TIMEOUT(!mainView().isSaving(), TestSupport::kPatienceMs);
        const DevicePtr device = m_manager->device();
        HidLoggerSimulator *logger = simulator->load();
        QVERIFY(device && logger);
        const QString name = loggerDisplayName(*device);
        QCOMPARE(name, u"MirEx1 TH (SIM-0042)"_s);
        // The cable comes out once the re-read has asked for the settings again.
        logger->injectFault(HidLoggerSimulator::Fault::CablePulled, 0x03, logger->framesOf(0x03) + 1);
        m_alertTexts.clear();
        NotificationCenter::sharedInstance().post(QString(NotificationName::RefreshData), {},
                                                  {{u"device"_s, QVariant::fromValue(device)}});
        QTRY_COMPARE_WITH_TIMEOUT(m_loaded, 2, TestSupport::kPatienceMs);
        QVERIFY(logger->unplugged());
        m_hotplug->removed(0x01230000);
        QTRY_VERIFY_WITH_TIMEOUT(anyLabel(u"设备已断开"_s), TestSupport::kPatienceMs);
        QTRY_VERIFY_WITH_TIMEOUT(!mainView().isSaving(), TestSupport::kPatienceMs);
        const QString told = m_alertTexts.join(u'|');
        QVERIFY2(anyText(m_alertTexts, u"重新读取失败:%1在读取时被拔出。读取未完成,没有保存任何数据。"_s.arg(name)),
                 qPrintable(told));
        QVERIFY2(!told.contains(SimulatedUsbLogger::NodePath) && !told.contains(u"页面仍显示"_s), qPrintable(told));
        QVERIFY(!mainView().operatorContainerVC()->deviceInfoVC()->device());
        QCOMPARE(LocalStore::shared().findAll<DeviceLog>().value.size(), 1);
    }

    // The progress window's cancel while the serial read tries a silent record group again:
    // the read stops at once, as cancelled, with its first group kept, and tries no more.
    void serialCancelDuringRetries()
    {
        m_loggers->serial = std::make_unique<SerialTestRig>(u"KQ4"_s);
        SerialLoggerSimulator &simulator = m_loggers->serial->simulator;
        simulator.setSamples(SerialLoggerSimulator::rampSamples(120));
        // The first group of 100 records is answered, then the logger falls silent.
        constexpr quint8 kGroupRequest = 0x02;
        simulator.injectFault(kGroupRequest, SerialLoggerSimulator::Fault::None, 1);
        simulator.injectFault(kGroupRequest, SerialLoggerSimulator::Fault::NoAnswer, 100);
        m_hotplug->arrived({0x1A86, 0x7523, 0x01230000, u"/dev/ttyUSB0"_s, false});
        QTRY_VERIFY_WITH_TIMEOUT(m_manager->device(), TestSupport::kPatienceMs);
        // The silent group asked for twice: the read is retrying.
        QTRY_VERIFY_WITH_TIMEOUT(simulator.framesWithCode(kGroupRequest).size() >= 3, TestSupport::kPatienceMs);
        QVProgressViewController *hud = mainView().readHud();
        QVERIFY(hud->isVisible());
        hud->cancelButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(m_loaded, 1, TestSupport::kPatienceMs);
        const qsizetype requests = simulator.framesWithCode(kGroupRequest).size();
        const DevicePtr device = m_manager->device();
        QCOMPARE(device->readExtent, Device::ReadExtent::Cancelled);
        QCOMPARE(device->RecordList.size(), 100);
        // One answered request, and fewer tries of the silent group than a failing read uses.
        QVERIFY2(requests < 1 + 6, qPrintable(QString::number(requests)));
        QTRY_VERIFY_WITH_TIMEOUT(!mainView().isSaving(), TestSupport::kPatienceMs);
        const QList<DeviceLog> logs = LocalStore::shared().findAll<DeviceLog>().value;
        QCOMPARE(logs.size(), 1);
        QCOMPARE(logs.first().partial, true);
        QCOMPARE(logs.first().readCount, 100);
        QCOMPARE(simulator.framesWithCode(kGroupRequest).size(), requests);
    }

    // The logger is unplugged, or another one plugged in, while its password dialog is open:
    // the change is handled at once, the dialog closes, nothing reads the gone logger, and a
    // new logger is identified, asks for its own password and is read.
    void hotplugUnderThePasswordDialog_data()
    {
        QTest::addColumn<bool>("replaced");
        QTest::newRow("unplugged") << false;
        QTest::newRow("another logger plugged in") << true;
    }
    void hotplugUnderThePasswordDialog()
    {
        QFETCH(bool, replaced);
        m_loggers->image = SimulatedUsbLogger::imageFor(u"MirEX1TH"_s, 40, 0x0101);
        int dialogs = 0;
        bool closedByItself = false;
        bool managerFollowed = false;
        m_runner.reset();
        m_runner = std::make_unique<ScopedModalRunner>([&](QVBaseWindowController &window) {
            auto *password = qobject_cast<QVDevicePasswordWndController *>(&window);
            if (!password) {
                for (QLabel *label : window.findChildren<QLabel *>())
                    m_alertTexts.append(label->text());
                return 0;
            }
            if (++dialogs > 1) {
                password->psdTF()->setText(u"246810"_s);
                password->defineButtonClick();
                return 0;
            }
            // The dialog stays open, running the event loop as a modal dialog does, while
            // the cable comes out or a second logger goes in.
            window.open();
            QTimer::singleShot(0, this, [this, replaced] {
                if (replaced)
                    m_hotplug->arrived({0x04D8, 0x0133, 0x01240000, SimulatedUsbLogger::NodePath, true});
                else
                    m_hotplug->removed(0x01230000);
            });
            closedByItself = QTest::qWaitFor([&] { return !window.isVisible(); }, TestSupport::kPatienceMs);
            managerFollowed = replaced ? m_manager->device() && m_manager->device()->location == 0x01240000
                                       : !m_manager->device();
            if (!closedByItself)
                window.done(0);
            return 0;
        });
        m_hotplug->arrived({0x04D8, 0x0133, 0x01230000, SimulatedUsbLogger::NodePath, true});
        QTRY_VERIFY_WITH_TIMEOUT(dialogs >= 1, TestSupport::kPatienceMs);
        QTRY_VERIFY_WITH_TIMEOUT(closedByItself, TestSupport::kPatienceMs);
        QVERIFY(managerFollowed);
        if (!replaced) {
            QTRY_VERIFY_WITH_TIMEOUT(anyLabel(u"设备已断开"_s), TestSupport::kPatienceMs);
            QVERIFY(!mainView().device());
            QVERIFY(!mainView().operatorContainerVC()->deviceInfoVC()->device());
            QVERIFY(!m_manager->device());
            QVERIFY(TestSupport::passTimersOf(std::chrono::milliseconds(100)));
            QVERIFY(!mainView().isReading());
            QCOMPARE(m_loaded, 0);
            QCOMPARE(dialogs, 1);
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(m_loaded, 1, TestSupport::kPatienceMs);
        QTRY_VERIFY_WITH_TIMEOUT(!mainView().isSaving(), TestSupport::kPatienceMs);
        QCOMPARE(dialogs, 2);
        const DevicePtr device = m_manager->device();
        QCOMPARE(device->location, 0x01240000);
        QCOMPARE(mainView().device(), device);
        QCOMPARE(device->RecordList.size(), 40);
        QCOMPARE(LocalStore::shared().findAll<DeviceLog>().value.size(), 1);
    }

    // A logger that never answers: identification gives up with a message, and the window
    // keeps running meanwhile.
    void muteLoggerKeepsTheWindowAlive()
    {
        m_loggers->image = SimulatedUsbLogger::imageFor(u"MirEX1TH"_s, 5, 0x0101);
        m_loggers->fault = HidLoggerSimulator::Fault::NoAnswer;
        // The simulated logger keeps simulated time; here each of its silences also lasts
        // until the window's event loop has turned, on whichever thread talks to it. A window
        // waiting on the logger would never turn, and the silence would end only at the bound.
        struct Silence
        {
            std::atomic<bool> waiting{false};
            QSemaphore turned;
            std::atomic<int> frames{0};
            std::atomic<int> unanswered{0};
            std::atomic<bool> onMainThread{false};
        };
        auto silence = std::make_shared<Silence>();
        m_loggers->tune = [silence](HidLoggerSimulator &simulator) {
            simulator.setFrameObserver([silence](const QByteArray &) {
                ++silence->frames;
                if (QThread::currentThread() == qApp->thread()) {
                    silence->onMainThread = true;
                    return;
                }
                silence->waiting = true;
                if (!silence->turned.tryAcquire(1, TestSupport::kPatienceMs))
                    ++silence->unanswered;
            });
        };
        QTimer tick;
        connect(&tick, &QTimer::timeout, this, [silence] {
            if (silence->waiting.exchange(false))
                silence->turned.release();
        });
        tick.start(20);
        m_hotplug->arrived({0x04D8, 0x0133, 0x01230000, SimulatedUsbLogger::NodePath, true});
        QTRY_VERIFY_WITH_TIMEOUT(anyLabel(u"设备已断开"_s), TestSupport::kPatienceMs);
        QVERIFY(!m_manager->device());
        QVERIFY(silence->frames > 0);
        QVERIFY(!silence->onMainThread);
        QCOMPARE(silence->unanswered.load(), 0);
    }

private:
    static bool anyText(const QStringList &texts, const QString &part)
    {
        for (const QString &text : texts) {
            if (text.contains(part))
                return true;
        }
        return false;
    }

    bool anyLabel(const QString &text)
    {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            for (QLabel *label : top->findChildren<QLabel *>()) {
                if (label->isVisible() && label->text() == text)
                    return true;
            }
        }
        return false;
    }
};

CORVANE_TEST_MAIN(TestSessionEndToEnd)
#include "tst_sessionendtoend.moc"
