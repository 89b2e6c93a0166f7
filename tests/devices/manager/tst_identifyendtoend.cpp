/*
 * Runs the real identification, the HID protocol code and the device manager against a simulated
 * logger, from a scripted plug-in to the removal. SimulatedBus installs the HID opener, so
 * whatever the factory opens during a test talks to a simulator built from one memory image. The
 * tests cover a complete connection with its audit entry, the settings of models behind the
 * bridge, and a logger that never answers. A bus must exist before the arrival is scripted and
 * stay alive for as long as devices may be opened.
 */
#include "devices/DeviceConfig.h"
#include "devices/manager/DeviceFactory.h"
#include "devices/manager/DeviceMonitor.h"
#include "devices/manager/QVDeviceManager.h"
#include "devices/statistics/DeviceStatistics.h"
#include "devices/usb/UsbDevice.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "foundation/store/LocalStore.h"
#include "support/StoreTestProfile.h"
#include "support/RecordingSleeper.h"
#include "support/ScriptedHotplug.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/simulator/HidLoggerSimulator.h"
#include "support/simulator/SimulatedUsbLogger.h"

#include <QSettings>
#include <QTest>

namespace {

// Every opening of the node reaches a fresh simulator holding the same logger memory, as
// each opening of a real hidraw node reaches the same logger.
struct SimulatedBus
{
    // The opener captures this object's address, so the bus must stay where it was constructed and
    // outlive every opening made through it.
    explicit SimulatedBus(UsbLoggerImage image) : image(std::move(image))
    {
        setHidOpener([this](Device &device, qint32, qint32, quint32, const QString &path) {
            auto *logger = dynamic_cast<UsbDevice *>(&device);
            // Only a UsbDevice can be opened through a HID transport; for any other device the
            // opening is reported as failed.
            if (!logger)
                return false;
            // Written with this-> because plain "image" would name the constructor's parameter,
            // which has been moved from and is not captured.
            auto simulator = std::make_unique<HidLoggerSimulator>(this->image);
            // Read at each opening and not at construction, so a test can set the fault after it
            // has created the bus.
            if (fault)
                simulator->injectFault(*fault, 0x03, 0);
            // Counted before the logger is opened, so failed attempts are included.
            ++openings;
            // The loggers' pauses are kept, but not waited for.
            logger->setSleeper(sleeper);
            return logger->openLogger(std::move(simulator), path);
        });
    }
    // Removes the opener together with the object it points to, also when a failed check leaves
    // the test early.
    ~SimulatedBus() { setHidOpener({}); }

    UsbLoggerImage image;
    RecordingSleeper sleeper;
    // Empty means a logger that answers normally.
    std::optional<HidLoggerSimulator::Fault> fault;
    int openings = 0;
};

} // namespace

// From a cable plugged in to a connected logger, through the real identification, the real
// HID protocol code and a simulated logger.
class TestIdentifyEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void plugInIdentifyReadAuditUnplug()
    {
        StoreTestProfile profile;
        QSettings().setValue(QStringLiteral("fda"), true); // compliance mode: audited
        // The code 0x0101 in the image is what leads the dispatcher for 04D8:0133 to MirEX1TH; it
        // is found again in the config below.
        SimulatedBus bus(SimulatedUsbLogger::imageFor(QStringLiteral("MirEX1TH"), 20, 0x0101));
        auto source = std::make_unique<ScriptedHotplug>();
        ScriptedHotplug *events = source.get();
        DeviceMonitor monitor(std::move(source));
        // With an empty function the manager identifies through the real factory, and so through
        // the bus.
        QVDeviceManager manager(loadDeviceList(), {}, &monitor);
        QList<std::shared_ptr<Device>> statuses;
        manager.setStatusChangeCallback([&](std::shared_ptr<Device> d) { statuses << d; });
        QStringList removals;
        QObject receiver;
        NotificationCenter::sharedInstance().observe(QString(NotificationName::DeviceDisconnect), &receiver,
                                                     [&](const Notification &n) { removals << n.object.toString(); });
        manager.start();

        events->arrived({0x04D8, 0x0133, 0x01230000, QStringLiteral("/dev/hidraw-sim"), true});
        QCOMPARE(statuses.size(), 1);
        const std::shared_ptr<Device> device = statuses.first();
        QVERIFY(device);
        QCOMPARE(device->className(), QStringLiteral("MirEX1TH"));
        QCOMPARE(bus.openings, 2); // the dispatcher's look at the model code, then the model
        QCOMPARE(device->config->mode, std::optional<qint64>(0x0101));
        QVERIFY(device->config->deviceTime);
        QVERIFY(device->statistics->RecordCount || device->statistics->StartRecordTime);
        QCOMPARE(device->location, 0x01230000);
        QVERIFY(device->isConnecting);
        const auto audit = LocalStore::shared().findAll<UserLog>();
        QVERIFY(audit);
        QCOMPARE(audit.value.size(), 1);
        // The ending means "connected".
        QVERIFY(audit.value.first().detail.endsWith(QStringLiteral("已连接")));

        events->removed(0x01230000);
        QVERIFY(!manager.device());
        // The location is posted in decimal: 0x01230000 becomes 19070976.
        QCOMPARE(removals, QStringList{QString::number(0x01230000)});
        QCOMPARE(statuses.size(), 2);
        QVERIFY(!statuses.last());
        // Whoever still holds the logger keeps a usable object.
        QCOMPARE(device->className(), QStringLiteral("MirEX1TH"));
    }

    // Behind the bridge dispatcher: the serial-protocol models are marked for the alarm
    // zones they lack after every settings read; a USB model behind it keeps what it read.
    void bridgedModelsAreMarked_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("mode");
        // Tells whether the model is expected to have its missing alarm zones marked after the
        // settings were read.
        QTest::addColumn<bool>("marked");
        QTest::newRow("KQ4T") << "KQ4T" << 0x0040 << true;
        QTest::newRow("HDQ6GPro") << "HDQ6GPro" << 0xD006 << true;
        QTest::newRow("KQ17") << "KQ17" << 0x0011 << false;
    }

    void bridgedModelsAreMarked()
    {
        QFETCH(QString, model);
        QFETCH(int, mode);
        QFETCH(bool, marked);
        StoreTestProfile profile;
        // The table keeps the code as an int; the highest one used, 0xD006, still fits into 16
        // bits.
        SimulatedBus bus(SimulatedUsbLogger::imageFor(model, 5, quint16(mode)));
        // Product id first, then the vendor id: this is the bridge 246C:9001, so the class has to
        // follow from the model code in the image.
        const std::shared_ptr<Device> device = createDevice(0x9001, 0x246C, 1, 1, QStringLiteral("/dev/hidraw-sim"));
        QVERIFY(device);
        QCOMPARE(device->className(), model);
        const DeviceConfig &c = *device->config;
        if (marked) {
            // Marked with the logger's own "not in use" value.
            const double unused = device->alarmNoMax();
            QCOMPARE(c.TempAlarmHigh2, std::optional<double>(unused));
            QCOMPARE(c.TempAlarmLow2, std::optional<double>(unused));
            // The third zone is checked through isLimitInUse(), the question that readers of the
            // config ask, and not by comparing the raw value.
            QVERIFY(!c.isLimitInUse(c.TempAlarmHigh3));
            QCOMPARE(c.TH3Type, std::optional<qint64>(0));
            QCOMPARE(c.HumiAlarmLowDelay, std::optional<qint64>(0));
        } else {
            // Fails only if the limit has the "not in use" value and the type is 0 as well, which
            // together would be the marking. One of them alone may come from the logger's own
            // settings.
            QVERIFY(c.TempAlarmHigh2 != std::optional<double>(device->alarmNoMax()) || c.TH2Type != std::optional<qint64>(0));
        }
    }

    void muteLoggerIsReportedAndReleased()
    {
        StoreTestProfile profile;
        SimulatedBus bus(SimulatedUsbLogger::imageFor(QStringLiteral("KQ5"), 5));
        // Has to be set before the arrival, since the logger is opened and questioned while
        // arrived() runs.
        bus.fault = HidLoggerSimulator::Fault::NoAnswer;
        auto source = std::make_unique<ScriptedHotplug>();
        ScriptedHotplug *events = source.get();
        DeviceMonitor monitor(std::move(source));
        QVDeviceManager manager(loadDeviceList(), {}, &monitor);
        QList<std::shared_ptr<Device>> statuses;
        manager.setStatusChangeCallback([&](std::shared_ptr<Device> d) { statuses << d; });
        manager.start();
        events->arrived({0x04D8, 0x3005, 0x01100000, QStringLiteral("/dev/hidraw-sim"), true});
        // The failure is told exactly once, as a null status, although no logger was connected
        // before.
        QCOMPARE(statuses.size(), 1);
        QVERIFY(!statuses.first());
        QVERIFY(!manager.device());
    }
};

CORVANE_TEST_GUILESS_MAIN(TestIdentifyEndToEnd)
#include "tst_identifyendtoend.moc"
