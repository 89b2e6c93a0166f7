/*
 * Drives the chain from a USB hotplug report to the connected logger, one stage at a time and then
 * together. Location packing, the device list and the choice of model class are checked through
 * their free functions; the remaining tests feed a scripted hotplug source into a DeviceMonitor,
 * which passes reports on to a recorder or a QVDeviceManager. Identification is either a lambda
 * given to the manager or the real one with a scripted HID opener beneath it. The manager's
 * callbacks and signals are written to lists whose order is part of the check. The HID opener and
 * the installed alert presenter outlive a single test, so they have to be put back afterwards.
 */
#include "devices/DeviceClasses.h"
#include "devices/DeviceConfig.h"
#include "devices/manager/DeviceFactory.h"
#include "devices/manager/DeviceMonitor.h"
#include "devices/manager/QVDeviceManager.h"
#include "devices/manager/UsbLocation.h"
#include "devices/transport/HidTransport.h"
#include "devices/transport/NodeLock.h"
#include "devices/usb/UsbDevice.h"
#include "foundation/AlertPresenter.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "foundation/QVUserManager.h"
#include "foundation/store/LocalStore.h"
#include "support/LockableHidNode.h"
#include "support/ScriptedHotplug.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QSettings>
#include <QTemporaryFile>
#include <QTest>

namespace {

// Takes the place of the alert window: it writes each warning to a list and returns at once. The
// list belongs to the test and is held by raw pointer, so it must outlive every alert shown. The
// caller's callback is ignored, so nothing that waits for an answer to the alert would continue.
class RecordingAlerts : public AlertPresenter
{
public:
    explicit RecordingAlerts(QStringList *shown, std::function<void()> whileOpen = {})
        : m_shown(shown), m_whileOpen(std::move(whileOpen))
    {
    }
    void showWarningWithTitle(const QString &title, const QString &message, Callback) override
    {
        *m_shown << title + QStringLiteral(": ") + message;
        // Calling an empty std::function throws, and most users of this class pass no hook.
        if (m_whileOpen)
            m_whileOpen(); // events that arrive while the modal alert runs the loop
    }

private:
    QStringList *m_shown;
    std::function<void()> m_whileOpen;
};

// One pair for each transport, vendor id first. Tests can thus report a HID logger and a serial
// bridge that both pass the monitor's filter.
const QList<DeviceListEntry> kList = {{0x04D8, 0x0133, QStringLiteral("hid")}, {0x1A86, 0x7523, QStringLiteral("com")}};

} // namespace

class TestDeviceManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }
    // Qt Test runs this after each test function, also after a failed one. The presenters point at
    // local variables of the test that installed them, so none may stay installed for the next
    // test.
    void cleanup() { AlertPresenter::install(nullptr); }

    void locationPacking_data()
    {
        // The packed form has the bus number in the top byte, then one hex digit for each port
        // down the hub chain, filled from the left and padded with zeros. So 1-2.3 gives 01, 2, 3
        // and becomes 0x01230000, and 2-1.4.2 becomes 0x02142000.
        QTest::addColumn<QString>("devpath");
        // Wider than the 32-bit location, so that -1 can mean "no location" without colliding with
        // a packed value.
        QTest::addColumn<qint64>("location");
        QTest::newRow("hidraw two ports deep")
            << "/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2.3/1-2.3:1.0/0003:04D8:0133.0005/hidraw/hidraw3"
            << qint64(0x01230000);
        QTest::newRow("tty on bus 3 port 4") << "/devices/pci0000:00/0000:00:1d.0/usb3/3-4/3-4:1.0/ttyUSB0/tty/ttyUSB0"
                                             << qint64(0x03400000);
        QTest::newRow("hub chain") << "/devices/x/usb2/2-1/2-1.4/2-1.4.2/2-1.4.2:1.0/hidraw/hidraw0" << qint64(0x02142000);
        QTest::newRow("not below USB") << "/devices/virtual/tty/tty1" << qint64(-1);
        // Port 16 is 0x10 and needs two hex digits. Packing it would spill into the neighbouring
        // port's digit and could equal another location, so no location is expected at all.
        QTest::newRow("port beyond a nibble") << "/devices/x/usb1/1-16/1-16:1.0/hidraw/hidraw1" << qint64(-1);
    }

    void locationPacking()
    {
        QFETCH(QString, devpath);
        QFETCH(qint64, location);
        const std::optional<quint32> packed = usbLocationFromSysfsPath(devpath);
        QCOMPARE(packed ? qint64(*packed) : qint64(-1), location);
    }

    void resourceListsTheLoggers()
    {
        const QList<DeviceListEntry> list = loadDeviceList();
        // The lookup result is tested before isHid() is called on it, so a missing entry fails the
        // check instead of being dereferenced.
        QVERIFY(findDeviceListEntry(list, 0x04D8, 0x0133) && findDeviceListEntry(list, 0x04D8, 0x0133)->isHid());
        QVERIFY(findDeviceListEntry(list, 0x10C4, 0xEA60) && !findDeviceListEntry(list, 0x10C4, 0xEA60)->isHid());
        // Every HID pair of the class table that names a class of its own is listed.
        QVERIFY(findDeviceListEntry(list, 0x246C, 0x9001));
        // A pair of zeros must not match, which also shows that the loaded list holds no entry
        // with both ids zero.
        QVERIFY(!findDeviceListEntry(list, 0, 0));
    }

    void monitorFiltersArrivalsNotRemovals()
    {
        auto source = std::make_unique<ScriptedHotplug>();
        // The monitor takes ownership of the source on construction. This plain pointer is kept to
        // script events and is valid only while the monitor lives.
        ScriptedHotplug *events = source.get();
        // These two are plugged in before the monitor starts. No arrived() call is made for them,
        // so the first "+" entry expected below can only come from start(); the second device is
        // not in kList and leaves no "+" entry.
        events->present = {{0x04D8, 0x0133, 0x01100000, "/dev/hidraw1", true}, {0x046D, 0xC52B, 0x01200000, "/dev/hidraw2", true}};
        DeviceMonitor monitor(std::move(source));
        struct Recorder : DeviceMonitorDelegate
        {
            QStringList seen;
            void didDeviceConnected(qint32 pid, qint32 vid, quint32 loc, const QString &path) override
            {
                // The callback passes the product id first, but the text puts the vendor id first.
                // The numbers are hexadecimal without leading zeros, so 0x04D8 reads "4d8".
                seen << QStringLiteral("+%1:%2@%3 %4").arg(vid, 0, 16).arg(pid, 0, 16).arg(loc, 0, 16).arg(path);
            }
            void didDeviceDisconnected(quint32 loc) override { seen << QStringLiteral("-%1").arg(loc, 0, 16); }
        } recorder;
        // The delegate has to be set before start(), because the devices already present are
        // reported from there.
        monitor.setDelegate(&recorder);
        QVERIFY(monitor.start(kList));
        events->arrived({0x1A86, 0x7523, 0x02300000, "/dev/ttyUSB0", false});
        // A removal carries nothing but a location, so there are no ids to filter by. It is passed
        // on even though this device's arrival was not.
        events->removed(0x01200000); // a keyboard
        QCOMPARE(recorder.seen, QStringList({"+4d8:133@1100000 /dev/hidraw1", "+1a86:7523@2300000 /dev/ttyUSB0", "-1200000"}));
    }

    void dispatcherTables_data()
    {
        QTest::addColumn<int>("vid");
        QTest::addColumn<int>("pid");
        // The model code decides the class when several models share one pair of USB ids:
        // 04D8:0133 gives MirEX1TH for 0x0101 and KQ51H for 0x0133.
        QTest::addColumn<qint64>("mode");
        QTest::addColumn<QString>("model");
        QTest::newRow("0133 mode 0101") << 0x04D8 << 0x0133 << qint64(0x0101) << "MirEX1TH";
        QTest::newRow("0133 mode 0133") << 0x04D8 << 0x0133 << qint64(0x0133) << "KQ51H";
        // An empty model means that createDevice() must return null: the code is known under other
        // ids, but not under this pair.
        QTest::newRow("0133 mode 4208 belongs elsewhere") << 0x04D8 << 0x0133 << qint64(0x4208) << "";
        QTest::newRow("D008") << 0x0416 << 0x3006 << qint64(0xD008) << "HDQ_8A";
        QTest::newRow("D009") << 0x0416 << 0x3006 << qint64(0xD009) << "HDQ_8A";
        QTest::newRow("3006 under Pral") << 0x0416 << 0x3006 << qint64(0x3006) << "MirEx_6";
        QTest::newRow("3006 under common") << 0x04D8 << 0xF564 << qint64(0x3006) << "MirEx_6";
        QTest::newRow("bridge D006") << 0x246C << 0x9001 << qint64(0xD006) << "HDQ6GPro";
    }

    void dispatcherTables()
    {
        QFETCH(int, vid);
        QFETCH(int, pid);
        QFETCH(qint64, mode);
        QFETCH(QString, model);
        // The logger answers its model code to whatever opens it.
        setHidOpener([mode](Device &device, qint32, qint32, quint32, const QString &) {
            // No report is exchanged here. The opener fills in the model code as if it had been
            // read, and returning true counts as a logger that opened and answered.
            device.config->mode = mode;
            return true;
        });
        // createDevice() takes the product id before the vendor id, the reverse of the order in
        // DeviceListEntry. Both are plain integers, so the compiler would not notice a swap.
        const std::shared_ptr<Device> d = createDevice(pid, vid, 1, 0x01100000, QStringLiteral("/dev/hidraw1"));
        // A null device is compared as an empty string, which lets the row without a model share
        // this check.
        QCOMPARE(d ? d->className() : QString(), model);
        if (d) {
            QCOMPARE(d->vid, vid);
            QVERIFY(d->isConnecting && d->isDevice);
            // 36 characters is the length of a UUID written without braces: 32 hex digits and 4
            // hyphens.
            QCOMPARE(d->identifier->size(), 36);
        }
        // Takes the scripted opener away again, so that later tests do not open devices through
        // it.
        setHidOpener({});
    }

    void directClassNeverDispatched()
    {
        int opened = 0;
        setHidOpener([&opened](Device &, qint32, qint32, quint32, const QString &) {
            ++opened;
            return true;
        });
        const auto a = createDevice(0x3008, 0x0416, 1, 1, QStringLiteral("/dev/hidraw1"));
        const auto b = createDevice(0x3008, 0x0416, 1, 1, QStringLiteral("/dev/hidraw1"));
        QCOMPARE(a->className(), QStringLiteral("Mirex8Device"));
        // Two devices cost two openings, one each. Going through a dispatcher would add an opening
        // per device to read the model code first.
        QCOMPARE(opened, 2);
        // Ids, location and path are the same in both calls, so the identifier must come from the
        // object's creation and not from where the logger is plugged in.
        QVERIFY(*a->identifier != *b->identifier);
        setHidOpener({});
    }

    // Another copy of the program holds the logger's node: identification sends it nothing
    // and is refused with a message naming the logger (its model when the class table names
    // one, its node always) and saying that another program is using it. The manager tells
    // it in its turn, before the "none" of the failed identification.
    void loggerHeldElsewhereIsRefused_data()
    {
        QTest::addColumn<int>("pid");
        QTest::addColumn<QString>("model");
        // Product id 0x3005 leads straight to a class, so the model is known before anything is
        // read. 0x0133 leads to a dispatcher that would have to read the model code first, which a
        // held node prevents, so only the node can be named.
        QTest::newRow("model class") << 0x3005 << QStringLiteral("KQ5");
        QTest::newRow("family dispatcher") << 0x0133 << QString();
    }
    void loggerHeldElsewhereIsRefused()
    {
        QFETCH(int, pid);
        QFETCH(QString, model);
        QTemporaryFile node;
        QVERIFY(node.open());
        // The other holder lives in this same process, so the lock has to conflict between two
        // holders and not merely between two processes. It must stay in scope until the end, since
        // both identifications below have to find the node taken.
        NodeLock otherProgram;
        // take() returns 0 when the lock was obtained.
        QCOMPARE(otherProgram.take(node.fileName()), 0);
        LockableHidNode backend;
        setHidOpener([&backend](Device &device, qint32, qint32, quint32, const QString &path) {
            // The opener is handed a plain Device, while openLogger() belongs to UsbDevice. A
            // device of another kind makes the cast null and counts as not opened.
            auto *logger = dynamic_cast<UsbDevice *>(&device);
            return logger && logger->openLogger(std::make_unique<HidTransport>(backend), path);
        });
        // With a known model the message reads "name (node)", otherwise the node stands alone.
        const QString logger = model.isEmpty() ? node.fileName()
                                               : QStringLiteral("%1 (%2)").arg(
                                                     DeviceClasses::create(model)->deviceName().value(), node.fileName());
        // In English: another program is using logger %1 and this program cannot read it; please
        // close that program, then plug the logger in again.
        const QString expected =
            QStringLiteral("另一个程序正在使用记录仪%1,本程序无法读取它。请关闭那个程序,然后重新插入记录仪。").arg(logger);

        // First the identification on its own, to see the refusal it returns; then the same
        // refusal as the manager passes it on.
        const Identification refused = identifyDevice(pid, 0x04D8, 1, 0x01100000, node.fileName());
        QVERIFY(!refused.device);
        QCOMPARE(refused.refusal, expected);

        auto source = std::make_unique<ScriptedHotplug>();
        ScriptedHotplug *events = source.get();
        DeviceMonitor monitor(std::move(source));
        // The empty function makes the manager use the real identification, which reaches the
        // opener set above.
        QVDeviceManager manager({{0x04D8, pid, QStringLiteral("hid")}}, {}, &monitor);
        QStringList told;
        manager.setStatusChangeCallback([&](std::shared_ptr<Device> d) { told << (d ? "connected" : "none"); });
        connect(&manager, &QVDeviceManager::loggerRefused, this, [&](const QString &why) { told << why; });
        manager.start();
        events->arrived({0x04D8, pid, 0x01100000, node.fileName(), true});
        QCOMPARE(told, QStringList({expected, QStringLiteral("none")}));
        QVERIFY(!manager.device());
        // The count covers both attempts, the direct one and the manager's.
        QCOMPARE(backend.reportsWritten(), 0);
        setHidOpener({});
    }

    void managerConnectsAuditsAndTicks()
    {
        StoreTestProfile profile;
        QSettings().setValue(QStringLiteral("fda"), true); // compliance mode: audited
        QStringList alerts;
        AlertPresenter::install(std::make_unique<RecordingAlerts>(&alerts));
        auto source = std::make_unique<ScriptedHotplug>();
        ScriptedHotplug *events = source.get();
        DeviceMonitor monitor(std::move(source));
        const QDateTime clock(QDate(2025, 1, 1), QTime(12, 0));
        QVDeviceManager manager(kList, [&](qint32, qint32, quint64 type, quint32 location, const QString &) {
            auto d = DeviceClasses::create(QStringLiteral("MirEX1TH"));
            // Removals are matched by this location, so a device without it would not be found
            // when its cable is pulled.
            d->location = qint32(location);
            d->config->deviceTime = clock;
            // The HID arrival comes with type 1. The serial one further down comes with another
            // type and gets null, which plays the bridge with no logger behind it.
            return type == 1 ? d : nullptr;
        }, &monitor);
        QList<std::shared_ptr<Device>> statuses;
        manager.setStatusChangeCallback([&](std::shared_ptr<Device> d) { statuses << d; });
        QStringList posted;
        QObject receiver;
        for (auto name : {NotificationName::DeviceDisconnect, NotificationName::DeviceTimeChange})
            NotificationCenter::sharedInstance().observe(QString(name), &receiver, [&](const Notification &n) {
                posted << n.name + QLatin1Char(' ') + n.object.toString();
            });
        manager.start();

        events->arrived({0x04D8, 0x0133, 0x01100000, "/dev/hidraw1", true});
        QCOMPARE(statuses.size(), 1);
        QVERIFY(statuses.first());
        // The logger's clock was read as 12:00:00 and is already one second on, because connecting
        // counts as a first tick. The start time is fixed, so the result does not depend on the
        // machine's clock.
        QCOMPARE(manager.device()->config->deviceTime, std::optional<QDateTime>(clock.addSecs(1)));
        const auto entries = LocalStore::shared().findAll<UserLog>().value;
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().opttype, std::optional<qint32>(1));

        // Each call moves the connected logger's clock by one second, here from 12:00:01 to
        // 12:00:02.
        manager.deviceChange();
        QCOMPARE(manager.device()->config->deviceTime, std::optional<QDateTime>(clock.addSecs(2)));

        events->removed(0x01200000); // another location: ignored
        QVERIFY(manager.device());
        events->removed(0x01100000);
        QVERIFY(!manager.device());
        QCOMPARE(statuses.size(), 2);
        QVERIFY(!statuses.last());
        // The notification carries the location as decimal text: 0x01100000 is posted as 17825792.
        QVERIFY(posted.contains(QStringLiteral("DeviceDisconnect ") + QString::number(0x01100000)));

        // A bridge with nothing behind it: the observer hears "none".
        events->arrived({0x1A86, 0x7523, 0x02300000, "/dev/ttyUSB0", false});
        // With no logger connected, a failed identification is still told, as a third status that
        // is null.
        QCOMPARE(statuses.size(), 3);
        QVERIFY(!statuses.last());
        QVERIFY(alerts.isEmpty());
    }

    // A device that cannot be identified while a logger is connected: at another location
    // (a bridge with nothing behind it) the logger stays and nobody is told, since only its
    // own removal ends it; at the logger's own location the logger is gone. A report at the
    // logger's location refused because the node is held, which the logger known there
    // holds (the same plug-in reported twice), changes nothing either.
    void failedIdentificationBesideALogger_data()
    {
        QTest::addColumn<bool>("elsewhere");
        // Set when the second report is refused because the node is taken, as opposed to a device
        // that simply gives no answer.
        QTest::addColumn<bool>("held");
        QTest::newRow("a bridge elsewhere") << true << false;
        QTest::newRow("at the logger's location") << false << false;
        QTest::newRow("the logger's node, held by it") << false << true;
    }
    void failedIdentificationBesideALogger()
    {
        QFETCH(bool, elsewhere);
        QFETCH(bool, held);
        StoreTestProfile profile;
        auto source = std::make_unique<ScriptedHotplug>();
        ScriptedHotplug *events = source.get();
        DeviceMonitor monitor(std::move(source));
        int identified = 0;
        QVDeviceManager manager(kList, [&](qint32, qint32, quint64, quint32 location, const QString &path) {
            // Only the first device answers.
            Identification answer;
            // The counter is compared before it is increased, so only the first report gets a
            // device. The second gets an empty answer, or one that holds just a refusal.
            if (identified++ == 0) {
                answer.device = DeviceClasses::create(QStringLiteral("MirEX1TH"));
                answer.device->location = qint32(location);
            } else if (held) {
                answer.refusal = heldElsewhereRefusal(QString(), path);
            }
            return answer;
        }, &monitor);
        int told = 0;
        // Both signals feed one counter, so a value of 0 means that neither a refusal nor a
        // removal was told.
        connect(&manager, &QVDeviceManager::loggerRefused, this, [&] { ++told; });
        connect(&manager, &QVDeviceManager::loggerRemoved, this, [&] { ++told; });
        QList<std::shared_ptr<Device>> statuses;
        manager.setStatusChangeCallback([&](std::shared_ptr<Device> d) { statuses << d; });
        manager.start();
        events->arrived({0x04D8, 0x0133, 0x01100000, "/dev/hidraw1", true});
        const std::shared_ptr<Device> logger = manager.device();
        QVERIFY(logger);
        int changes = 0;
        // Connected only after the first logger is in place, and the statuses are cleared as well,
        // so that just the effects of the second report are counted.
        connect(&manager, &QVDeviceManager::deviceChanged, this, [&] { ++changes; });
        statuses.clear();
        if (elsewhere)
            events->arrived({0x1A86, 0x7523, 0x02300000, "/dev/ttyUSB0", false});
        else
            events->arrived({0x04D8, 0x0133, 0x01100000, "/dev/hidraw1", true});
        // Proves that the second report really was identified. Otherwise "nothing changed" could
        // merely mean that it had been dropped earlier.
        QCOMPARE(identified, 2);
        // Only the row with both flags false ends the logger: one change, one null status, one
        // signal and no plugged logger left. In the other two rows all three counts stay 0 and one
        // logger is still known.
        const bool stays = elsewhere || held;
        QCOMPARE(manager.device() == logger, stays);
        QCOMPARE(changes, stays ? 0 : 1);
        QCOMPARE(statuses.size(), stays ? 0 : 1);
        QCOMPARE(told, stays ? 0 : 1);
        // QCOMPARE needs the same type on both sides, hence the casts to the container's size
        // type.
        QCOMPARE(manager.pluggedLoggers().size(), stays ? size_t(1) : size_t(0));
    }

    // A second logger plugged in beside the first and unplugged again: the first is still
    // plugged in, so it is the connected logger again (after the removal is told), and its
    // clock went on meanwhile. The first unplugged while the second is connected is forgotten.
    void pluggedLoggerStaysKnown()
    {
        StoreTestProfile profile;
        auto source = std::make_unique<ScriptedHotplug>();
        ScriptedHotplug *events = source.get();
        DeviceMonitor monitor(std::move(source));
        const QDateTime clock(QDate(2025, 1, 1), QTime(12, 0));
        // Each report creates a new object, so comparing pointers tells the loggers apart, as well
        // as two plug-ins at one location.
        QVDeviceManager manager(kList, [&](qint32, qint32, quint64, quint32 location, const QString &) {
            std::shared_ptr<Device> d = DeviceClasses::create(QStringLiteral("MirEX1TH"));
            d->location = qint32(location);
            d->config->deviceTime = clock;
            return d;
        }, &monitor);
        QList<std::shared_ptr<Device>> statuses;
        manager.setStatusChangeCallback([&](std::shared_ptr<Device> d) { statuses << d; });
        manager.start();

        events->arrived({0x04D8, 0x0133, 0x01100000, "/dev/hidraw1", true});
        const std::shared_ptr<Device> first = manager.device();
        events->arrived({0x04D8, 0x0133, 0x01200000, "/dev/hidraw2", true});
        const std::shared_ptr<Device> second = manager.device();
        QVERIFY(first && second && first != second);
        // Read after both arrivals, because connecting has already moved the clock on from the
        // value set at identification.
        const QDateTime firstClock = *first->config->deviceTime;
        // The second logger is the connected one now, yet the tick has to reach the first too.
        // Otherwise its clock would be behind when it becomes the connected logger again.
        manager.tick();
        QCOMPARE(first->config->deviceTime, std::optional<QDateTime>(firstClock.addSecs(1)));

        events->removed(0x01200000);
        QCOMPARE(manager.device(), first);
        // The null entry is the second logger's removal. It must come before the first is
        // announced again, so that an observer closes one logger before it shows the other.
        QCOMPARE(statuses, (QList<std::shared_ptr<Device>>{first, second, nullptr, first}));
        manager.tick();
        // Only a lower bound: becoming the connected logger again may advance the clock as well,
        // just as connecting does on arrival.
        QVERIFY(*first->config->deviceTime > firstClock.addSecs(1));

        // The other way round: the one not connected goes quietly, the connected one stays.
        events->arrived({0x04D8, 0x0133, 0x01200000, "/dev/hidraw2", true});
        const std::shared_ptr<Device> again = manager.device();
        // From here on a status could only come from the removal of the logger that is not
        // connected, and none is expected.
        statuses.clear();
        events->removed(0x01100000);
        QCOMPARE(manager.device(), again);
        QVERIFY(statuses.isEmpty());
        events->removed(0x01200000);
        QVERIFY(!manager.device());
        // A single null and no logger after it: the first was forgotten when it was unplugged, so
        // there is nothing to fall back to.
        QCOMPARE(statuses, (QList<std::shared_ptr<Device>>{nullptr}));
        QVERIFY(manager.pluggedLoggers().empty());
    }

    void passwordMatrix_data()
    {
        // A QVariant rather than an int, because an invalid one expresses a third case: the logger
        // never reported a protection flag.
        QTest::addColumn<QVariant>("enabled");
        QTest::addColumn<QString>("loggerPassword");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("protection off") << QVariant(0) << "1234" << "" << true;
        QTest::newRow("no flag") << QVariant() << "1234" << "" << true;
        QTest::newRow("protected, nothing typed") << QVariant(1) << "1234" << "" << false;
        QTest::newRow("protected, wrong") << QVariant(1) << "1234" << "1235" << false;
        QTest::newRow("protected, right") << QVariant(1) << "1234" << "1234" << true;
    }

    void passwordMatrix()
    {
        QFETCH(QVariant, enabled);
        QFETCH(QString, loggerPassword);
        QFETCH(QString, typed);
        QFETCH(bool, allowed);
        StoreTestProfile profile;
        auto source = std::make_unique<ScriptedHotplug>();
        ScriptedHotplug *events = source.get();
        DeviceMonitor monitor(std::move(source));
        QVDeviceManager manager(kList, [&](qint32, qint32, quint64, quint32, const QString &) {
            // No location is set because this test unplugs nothing.
            auto d = DeviceClasses::create(QStringLiteral("KQ5"));
            // Without a valid value the flag stays unset, which must count as unprotected just
            // like 0.
            if (enabled.isValid())
                d->config->isPasswordEnable = enabled.toInt();
            d->config->Password = loggerPassword;
            return d;
        }, &monitor);
        manager.start();
        // With no logger connected there is no password to ask for, so the check passes.
        QVERIFY(manager.checkLocalPassword());
        events->arrived({0x04D8, 0x0133, 1, "/dev/hidraw1", true});
        manager.setPassword(typed);
        QCOMPARE(manager.checkLocalPassword(), allowed);
    }

    void continuousConfigurationAlertQueuesEvents()
    {
        StoreTestProfile profile;
        // The alert is shown for this flag and clears it: it is expected to be false again after
        // one connection.
        QVUserManager::shareInstance()->setIsContinueConfig(true);
        auto source = std::make_unique<ScriptedHotplug>();
        ScriptedHotplug *events = source.get();
        DeviceMonitor monitor(std::move(source));
        QStringList order;
        QStringList alerts;
        // The presenter's hook is created before the manager exists, so it reaches the manager
        // through this pointer, which is filled in below.
        QVDeviceManager *watched = nullptr;
        bool removedAtOnce = false;
        AlertPresenter::install(std::make_unique<RecordingAlerts>(&alerts, [&] {
            order << QStringLiteral("alert");
            // Noted before the removal, so that a device missing afterwards means it was removed
            // and not that it had never been set.
            const bool connected = watched && watched->device();
            events->removed(7); // arrives while the alert is open
            // The manager's own state must change during the alert, while the status callback is
            // held back. The device is therefore gone before the observer has even heard
            // "connected".
            removedAtOnce = connected && !watched->device();
        }));
        QVDeviceManager manager(kList, [&](qint32, qint32, quint64, quint32 location, const QString &) {
            auto d = DeviceClasses::create(QStringLiteral("KQ5"));
            d->location = qint32(location);
            return d;
        }, &monitor);
        watched = &manager;
        manager.setStatusChangeCallback([&](std::shared_ptr<Device> d) { order << (d ? "connected" : "removed"); });
        manager.start();
        events->arrived({0x04D8, 0x0133, 7, "/dev/hidraw1", true});
        // No event loop is run in between: the alert, the connection and the queued removal have
        // all been handled when arrived() returns.
        QCOMPARE(alerts.size(), 1);
        QVERIFY(!QVUserManager::shareInstance()->isContinueConfig());
        // The manager knew of the removal while the alert was open; its observer hears of
        // it after the connection it was told first.
        QVERIFY(removedAtOnce);
        QCOMPARE(order, QStringList({"alert", "connected", "removed"}));
    }

    // The notice that another program holds a logger asks the user to plug it in again, and
    // stays open (a modal dialog) while they do: the logger plugged in meanwhile is shown and
    // read at once, not after the notice is closed.
    void loggerPluggedInWhileARefusalIsOpenIsToldAtOnce()
    {
        StoreTestProfile profile;
        auto source = std::make_unique<ScriptedHotplug>();
        ScriptedHotplug *events = source.get();
        DeviceMonitor monitor(std::move(source));
        int identified = 0;
        QVDeviceManager manager(kList, [&](qint32, qint32, quint64, quint32 location, const QString &path) {
            Identification answer;
            // The first attempt finds the node held; the next one, after the logger is plugged in
            // again, gets a device at the same path.
            if (identified++ == 0) {
                answer.refusal = heldElsewhereRefusal(QString(), path);
            } else {
                answer.device = DeviceClasses::create(QStringLiteral("MirEX1TH"));
                answer.device->location = qint32(location);
            }
            return answer;
        }, &monitor);
        QStringList order;
        manager.setStatusChangeCallback([&](std::shared_ptr<Device> d) { order << (d ? "connected" : "none"); });
        // The signal runs this slot directly, so the manager is still inside its emission while
        // the two nested reports arrive, as it would be during a modal dialog.
        connect(&manager, &QVDeviceManager::loggerRefused, this, [&] {
            order << QStringLiteral("notice open");
            events->removed(0x01100000);
            events->arrived({0x04D8, 0x0133, 0x01100000, "/dev/hidraw1", true});
            order << QStringLiteral("notice closed");
        });
        manager.start();
        events->arrived({0x04D8, 0x0133, 0x01100000, "/dev/hidraw1", true});
        QCOMPARE(identified, 2);
        QVERIFY(manager.device());
        // Both statuses lie between the opening and the closing of the notice. Had they been
        // queued until the slot returned, they would follow "notice closed".
        QCOMPARE(order, QStringList({"notice open", "none", "connected", "notice closed"}));
    }
};

CORVANE_TEST_GUILESS_MAIN(TestDeviceManager)
#include "tst_devicemanager.moc"
