// Loggers coming and going while one is read, walked in the real main window with the
// simulated loggers plugged in through the window's own hot-plug path: hotplug_walk <folder>
// <suffix>
//  - plugs in a HID logger of 32,000 records and, while it is read, a USB-serial bridge with
//    nothing behind it (hotplug-bridge-<suffix>.png), then checks that the read ends whole,
//    is stored whole and the page shows it (hotplug-bridge-read-<suffix>.png);
//  - plugs in a second logger while another one is read (hotplug-second-<suffix>.png: the
//    progress window says that it waits its turn), checks that the page stays with the logger
//    being read, and that the second one is read once that read has ended
//    (hotplug-second-read-<suffix>.png);
//  - plugs in a second logger while another one is read and unplugs it before its turn: the
//    first read ends whole, the first logger stays the connected one (its page,
//    hotplug-second-gone-<suffix>.png) and "Read again" reads it (hotplug-read-again-<suffix>.png);
//  - cancels a read while the logger's answer is late and reads again at once: the second
//    reading is the logger's memory, every record in its place
//    (hotplug-cancel-read-again-<suffix>.png);
//  - plugs in a second logger after the first was read, reads it, and unplugs it: the first
//    one's page comes back with its reading, and nothing is read or stored again
//    (hotplug-taken-up-<suffix>.png);
//  - reads the only logger again and unplugs it while the settings are read: the notice
//    names it by model and serial, says the read did not finish and nothing was stored
//    (hotplug-read-again-unplugged-<suffix>.png);
//  - plugs in a logger that another program holds: the user is told which and why, and
//    nothing else happens (hotplug-held-elsewhere-<suffix>.png);
//  - plugs in a bridge with a serial logger that does not answer its first record requests:
//    the progress window tells each retry with the record count it awaits, "0/2000"
//    (hotplug-serial-retry-<suffix>.png), and the read ends whole once the logger answers.
// Run it under Xvfb; the interface language follows LANGUAGE, the size the screen. It ends
// with 1 when a check fails.

#include "app/mainwindow/QVMainViewController.h"
#include "app/mainwindow/QVMainWindowManager.h"
#include "app/mainwindow/QVMainWndController.h"
#include "app/mainwindow/QVOperatorContainerViewController.h"
#include "app/startup/InstalledServices.h"
#include "devices/DeviceConfig.h"
#include "devices/DeviceLayer.h"
#include "devices/com/ComDevice.h"
#include "devices/manager/DeviceFactory.h"
#include "devices/manager/DeviceMonitor.h"
#include "devices/manager/HotplugSource.h"
#include "devices/manager/QVDeviceManager.h"
#include "devices/transport/HidTransport.h"
#include "devices/transport/NodeLock.h"
#include "devices/transport/SerialTransport.h"
#include "devices/usb/UsbDevice.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "foundation/store/LocalStore.h"
#include "frame/progress/QVProgressViewController.h"
#include "pages/devicepage/QVDeviceInfoViewController.h"
#include "pages/devicesetting/dialogs/QVDevicePasswordWndController.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVBaseWindowController.h"
#include "toolkit/QVCustomButton.h"
#include "toolkit/QVVerticalSecureTextField.h"
#include "support/LockableHidNode.h"
#include "support/RecordingSleeper.h"
#include "support/ScriptedHotplug.h"
#include "support/StoreTestProfile.h"
#include "support/TestSupport.h"
#include "support/Waits.h"
#include "support/WalkArguments.h"
#include "support/serial/SerialLoggerSimulator.h"
#include "support/simulator/HidLoggerSimulator.h"
#include "support/simulator/SimulatedUsbLogger.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMap>
#include <QPainter>
#include <QScreen>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

namespace {

constexpr quint32 kFirst = 0x01230000;
constexpr quint32 kBridge = 0x01250000;
constexpr quint32 kReadWhileWaiting = 0x01260000;
constexpr quint32 kSecond = 0x01270000;
constexpr quint32 kThird = 0x01280000;
constexpr quint32 kFourth = 0x01290000;
constexpr quint32 kLate = 0x012A0000;
constexpr quint32 kAfter = 0x012B0000;
constexpr quint32 kCutShort = 0x012C0000;
constexpr quint32 kHeld = 0x012D0000;
constexpr quint32 kSerial = 0x012E0000;
// Record group requests the serial logger leaves unanswered before it answers.
constexpr int kSilentGroups = 3;
// The record request whose answer comes late, and how late.
constexpr int kLateRequest = 50;
constexpr auto kLateBy = std::chrono::milliseconds(4600);
// The record request at which the read waits until the walk lets it go on.
constexpr int kHeldAtRequest = 2000;

// The window with the progress window drawn where it shows over it.
QPixmap pictureOver(QWidget *window, QWidget *dialog)
{
    QPixmap picture = window->grab();
    if (dialog && dialog->isVisible()) {
        QPainter painter(&picture);
        painter.drawPixmap(dialog->geometry().topLeft() - window->geometry().topLeft(), dialog->grab());
    }
    return picture;
}

bool save(const QPixmap &picture, const QString &path)
{
    const bool ok = picture.save(path);
    if (!ok)
        qWarning("cannot write %s", qPrintable(path));
    return ok;
}

bool check(bool condition, const char *what)
{
    if (!condition)
        qWarning("check failed: %s", what);
    return condition;
}

bool shows(const QString &text)
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        for (QLabel *label : top->findChildren<QLabel *>()) {
            if (label->isVisible() && label->text() == text)
                return true;
        }
    }
    return false;
}

UsbLoggerImage loggerImage(int records, const QString &serial)
{
    UsbLoggerImage image = SimulatedUsbLogger::imageFor(QStringLiteral("MirEX1TH"), records, 0x0101);
    // The serial number sits in the settings block's bytes 2 to 14.
    UsbLoggerImage::putText(image.settings, 2, 13, serial);
    return image;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const std::optional<WalkArguments> arguments = walkArguments(argc, argv);
    if (!arguments)
        return 2;
    const QString &folder = arguments->folder;
    const QString &suffix = arguments->suffix;
    TestSupport::initTestApplication();
    installDeviceLayerHooks();
    installRealServices();
    StoreTestProfile profile;

    // Each location holds a logger of its own; the one at `held` waits at a record request.
    const QMap<quint32, UsbLoggerImage> images = {{kFirst, loggerImage(32000, QStringLiteral("SIM-0001"))},
                                                  {kReadWhileWaiting, loggerImage(32000, QStringLiteral("SIM-0002"))},
                                                  {kSecond, loggerImage(3000, QStringLiteral("SIM-0003"))},
                                                  {kThird, loggerImage(32000, QStringLiteral("SIM-0004"))},
                                                  {kFourth, loggerImage(3000, QStringLiteral("SIM-0005"))},
                                                  {kLate, loggerImage(6000, QStringLiteral("SIM-0006"))},
                                                  {kAfter, loggerImage(3000, QStringLiteral("SIM-0007"))},
                                                  {kCutShort, loggerImage(3000, QStringLiteral("SIM-0008"))}};
    // The node of a logger another program holds: a file locked as that program would.
    QTemporaryDir nodes;
    const QString heldPath = nodes.filePath(QStringLiteral("hidraw7"));
    QFile(heldPath).open(QIODevice::WriteOnly);
    LockableHidNode heldNode;
    NodeLock otherProgram;
    if (otherProgram.take(heldPath) != 0)
        return 1;
    std::atomic<HidLoggerSimulator *> cutShort{nullptr};
    RecordingSleeper sleeper;
    std::atomic<quint32> held{0};
    std::atomic<int> requests{0};
    QSemaphore gate;
    QVMainViewController *mainView = nullptr;
    std::atomic<bool> lateCancelled{false};
    setHidOpener([&](Device &device, qint32, qint32, quint32 location, const QString &path) {
        auto *logger = dynamic_cast<UsbDevice *>(&device);
        if (logger && location == kHeld)
            return logger->openLogger(std::make_unique<HidTransport>(heldNode), heldPath);
        const auto image = images.constFind(location);
        if (!logger || image == images.cend())
            return false;
        auto simulator = std::make_unique<HidLoggerSimulator>(*image);
        if (location == kCutShort)
            cutShort = simulator.get();
        if (location == held) {
            simulator->setFrameObserver([&](const QByteArray &frame) {
                if (quint8(frame.at(4)) == 0x01 && ++requests == kHeldAtRequest)
                    (void)gate.tryAcquire(1, 120000);
            });
        }
        if (location == kLate) {
            // The answer to one record request comes late; the user cancels while it is
            // awaited, 0.6 s after the request on the logger's clock.
            HidLoggerSimulator *late = simulator.get();
            late->delayReplyOf(0x01, kLateRequest, kLateBy);
            auto sentAt = std::make_shared<std::optional<SimulatedClock::Duration>>();
            auto frames = std::make_shared<int>(0);
            late->setFrameObserver([late, sentAt, frames](const QByteArray &frame) {
                if (quint8(frame.at(4)) == 0x01 && (*frames)++ == kLateRequest)
                    *sentAt = late->clock().now();
            });
            late->setReadObserver([&, late, sentAt, logger] {
                if (!*sentAt || lateCancelled || late->clock().now() - **sentAt < std::chrono::milliseconds(600))
                    return;
                lateCancelled = true;
                QMetaObject::invokeMethod(qApp, [&] { mainView->readHud()->cancelButton()->click(); }, Qt::QueuedConnection);
                for (int waited = 0; !logger->cancelReadData && waited < TestSupport::kPatienceMs; ++waited)
                    QThread::msleep(1);
            });
        }
        logger->setSleeper(sleeper);
        return logger->openLogger(std::move(simulator), path);
    });
    // A bridge with nothing behind it: the serial scan finds no logger; later one with a
    // serial logger behind it.
    std::atomic<int> scans{0};
    std::atomic<bool> serialBehind{false};
    SerialLoggerSimulator serialLogger(QStringLiteral("HDQ8"));
    if (!serialLogger.start())
        return 1;
    serialLogger.setSamples(SerialLoggerSimulator::rampSamples(2000));
    setSerialScanner([&]() -> std::shared_ptr<Device> {
        ++scans;
        if (!serialBehind)
            return nullptr;
        auto port = std::make_unique<SerialTransport>();
        if (!port->open(serialLogger.slavePath()))
            return nullptr;
        std::shared_ptr<ComDevice> logger = ComDevice::initWithHandle(serialLogger.loggerModel().typeByte, std::move(port));
        if (!logger)
            return nullptr;
        logger->setSleeper(sleeper);
        if (!logger->readSetting() || !logger->readStatistics())
            return nullptr;
        return logger;
    });
    QStringList alerts;
    QString alertPicture; // where the next alert is pictured; empty: alerts are just answered
    ScopedModalRunner runner([&alerts, &alertPicture](QVBaseWindowController &window) {
        // The simulated loggers are protected with this password.
        if (auto *password = qobject_cast<QVDevicePasswordWndController *>(&window)) {
            password->psdTF()->setText(QStringLiteral("246810"));
            password->defineButtonClick();
        }
        if (auto *alert = qobject_cast<QVAlertWndController *>(&window)) {
            alerts << alert->infoView()->text();
            if (!alertPicture.isEmpty()) {
                window.open();
                QTest::qWait(700);
                if (!QGuiApplication::primaryScreen()->grabWindow(0).save(alertPicture))
                    alerts << QStringLiteral("the alert could not be pictured");
                alertPicture.clear();
            }
        }
        return 0;
    });

    auto *hotplug = new ScriptedHotplug;
    DeviceMonitor monitor{std::unique_ptr<HotplugSource>(hotplug)};
    QVDeviceManager manager(loadDeviceList(), {}, &monitor);
    manager.setIdentifyInBackground(true);
    QVMainWindowManager::shareInstance().showMainWindow();
    QVMainWndController *window = QVMainWindowManager::shareInstance().mainWC();
    window->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    QVMainViewController *main = window->mainVC();
    mainView = main;
    main->setDeviceManager(&manager);
    if (!QTest::qWaitFor([&] { return bool(hotplug->arrived); }, TestSupport::kPatienceMs))
        return 1;
    QVDeviceInfoViewController *page = main->operatorContainerVC()->deviceInfoVC();
    QVProgressViewController *hud = main->readHud();
    const auto stored = [] { return LocalStore::shared().findAll<DeviceLog>().value; };
    const auto readEnded = [&] { return QTest::qWaitFor([&] { return !main->isReading() && !main->isSaving(); }, 120000); };
    bool ok = true;

    // A bridge that fails identification while a logger is read.
    held = kFirst;
    hotplug->arrived({0x04D8, 0x0133, kFirst, SimulatedUsbLogger::NodePath, true});
    ok &= check(QTest::qWaitFor([&] { return requests >= kHeldAtRequest; }, TestSupport::kPatienceMs),
                "the first logger is being read");
    const DevicePtr first = manager.device();
    hotplug->arrived({0x1A86, 0x7523, kBridge, QStringLiteral("/dev/ttyUSB0"), false});
    ok &= check(QTest::qWaitFor([&] { return scans == 1; }, TestSupport::kPatienceMs), "the bridge was looked at");
    QTest::qWait(800);
    ok &= check(first && manager.device() == first, "the logger stays connected");
    ok &= check(page->device() == first, "the page stays with the logger");
    ok &= check(hud->isVisible(), "the read goes on");
    ok &= check(!shows(QStringLiteral("设备已断开")) && !shows(QStringLiteral("Logger disconnected")),
                "no disconnection is told");
    ok &= save(pictureOver(window, hud), QStringLiteral("%1/hotplug-bridge-%2.png").arg(folder, suffix));
    gate.release();
    ok &= check(readEnded(), "the read ended");
    QTest::qWait(800);
    ok &= check(first && first->RecordList.size() == 32000 && first->readExtent == Device::ReadExtent::Whole,
                "the read is whole");
    ok &= check(stored().size() == 1 && stored().first().partial == std::optional<bool>(false), "the reading is stored whole");
    ok &= save(pictureOver(window, nullptr), QStringLiteral("%1/hotplug-bridge-read-%2.png").arg(folder, suffix));

    // A second logger plugged in while another one is read.
    hotplug->removed(kFirst);
    ok &= check(QTest::qWaitFor([&] { return !manager.device(); }, TestSupport::kPatienceMs), "the logger is let go");
    requests = 0;
    held = kReadWhileWaiting;
    hotplug->arrived({0x04D8, 0x0133, kReadWhileWaiting, SimulatedUsbLogger::NodePath, true});
    ok &= check(QTest::qWaitFor([&] { return requests >= kHeldAtRequest; }, TestSupport::kPatienceMs),
                "the logger is being read");
    const DevicePtr reading = manager.device();
    hotplug->arrived({0x04D8, 0x0133, kSecond, SimulatedUsbLogger::NodePath, true});
    ok &= check(QTest::qWaitFor([&] { return hud->noteLabel()->isVisible(); }, TestSupport::kPatienceMs),
                "the user is told that the second logger waits");
    QTest::qWait(800);
    const DevicePtr second = manager.device();
    ok &= check(second && second != reading, "the second logger is connected");
    ok &= check(page->device() == reading, "the page stays with the logger being read");
    ok &= save(pictureOver(window, hud), QStringLiteral("%1/hotplug-second-%2.png").arg(folder, suffix));
    gate.release();
    ok &= check(QTest::qWaitFor([&] { return page->device() == second && second->RecordList.size() == 3000; }, 120000),
                "the second logger is read after the first");
    ok &= check(readEnded(), "the second read ended");
    QTest::qWait(800);
    ok &= check(reading && reading->RecordList.size() == 32000 && reading->readExtent == Device::ReadExtent::Whole,
                "the first read is whole");
    ok &= check(stored().size() == 3, "both readings are stored");
    ok &= save(pictureOver(window, nullptr), QStringLiteral("%1/hotplug-second-read-%2.png").arg(folder, suffix));

    // A second logger plugged in during a read and unplugged before its turn: the first one
    // is still plugged in and stays known, and reading it again works.
    hotplug->removed(kReadWhileWaiting);
    hotplug->removed(kSecond);
    ok &= check(QTest::qWaitFor([&] { return !manager.device(); }, TestSupport::kPatienceMs), "both loggers are let go");
    // Their "disconnected" notice goes before the next logger comes.
    const auto disconnectionShown = [] { return shows(QStringLiteral("设备已断开")) || shows(QStringLiteral("Logger disconnected")); };
    ok &= check(QTest::qWaitFor([&] { return !disconnectionShown(); }, TestSupport::kPatienceMs), "the notice went");
    requests = 0;
    held = kThird;
    hotplug->arrived({0x04D8, 0x0133, kThird, SimulatedUsbLogger::NodePath, true});
    ok &= check(QTest::qWaitFor([&] { return requests >= kHeldAtRequest; }, TestSupport::kPatienceMs),
                "the third logger is being read");
    const DevicePtr third = manager.device();
    hotplug->arrived({0x04D8, 0x0133, kFourth, SimulatedUsbLogger::NodePath, true});
    ok &= check(QTest::qWaitFor([&] { return hud->noteLabel()->isVisible(); }, TestSupport::kPatienceMs),
                "the user is told that the fourth logger waits");
    hotplug->removed(kFourth);
    ok &= check(QTest::qWaitFor([&] { return manager.device() == third; }, TestSupport::kPatienceMs),
                "the logger still plugged in is the connected one again");
    gate.release();
    ok &= check(readEnded(), "the third read ended");
    QTest::qWait(800);
    ok &= check(third && third->RecordList.size() == 32000 && third->readExtent == Device::ReadExtent::Whole,
                "the third read is whole");
    ok &= check(page->device() == third && manager.device() == third, "the page and the manager keep the third logger");
    ok &= check(!disconnectionShown(), "no disconnection is told");
    ok &= check(stored().size() == 4, "the third reading is stored");
    ok &= save(pictureOver(window, nullptr), QStringLiteral("%1/hotplug-second-gone-%2.png").arg(folder, suffix));
    NotificationCenter::sharedInstance().post(QString(NotificationName::RefreshData), {},
                                              {{QStringLiteral("device"), QVariant::fromValue(third)}});
    ok &= check(QTest::qWaitFor([&] { return stored().size() == 5 && !main->isReading() && !main->isSaving(); }, 120000),
                "reading it again reads and stores it");
    QTest::qWait(800);
    ok &= check(third->RecordList.size() == 32000 && third->readExtent == Device::ReadExtent::Whole,
                "the reading again is whole");
    ok &= save(pictureOver(window, nullptr), QStringLiteral("%1/hotplug-read-again-%2.png").arg(folder, suffix));

    // A read cancelled while the logger's answer is late, then read again at once.
    hotplug->removed(kThird);
    ok &= check(QTest::qWaitFor([&] { return !manager.device(); }, TestSupport::kPatienceMs), "the third logger is let go");
    held = 0;
    hotplug->arrived({0x04D8, 0x0133, kLate, SimulatedUsbLogger::NodePath, true});
    ok &= check(QTest::qWaitFor([&] { return lateCancelled && !main->isReading() && !main->isSaving(); }, 120000),
                "the read is cancelled while an answer is late");
    const DevicePtr late = manager.device();
    ok &= check(late && late->readExtent == Device::ReadExtent::Cancelled && !late->RecordList.isEmpty()
                    && late->RecordList.size() < 6000,
                "the cancelled read keeps the records before the late answer");
    NotificationCenter::sharedInstance().post(QString(NotificationName::RefreshData), {},
                                              {{QStringLiteral("device"), QVariant::fromValue(late)}});
    ok &= check(QTest::qWaitFor([&] { return stored().size() == 7 && !main->isReading() && !main->isSaving(); }, 120000),
                "the read again ended");
    QTest::qWait(800);
    const LoggerMemory memory = images.constFind(kLate)->memory;
    bool inPlace = late && late->RecordList.size() == 6000 && late->readExtent == Device::ReadExtent::Whole;
    for (qsizetype i = 0; inPlace && i < late->RecordList.size(); ++i)
        inPlace = late->RecordList.at(i).date == memory.sampleTime(i);
    ok &= check(inPlace, "the read again is the logger's memory, every record in its place");
    ok &= save(pictureOver(window, nullptr), QStringLiteral("%1/hotplug-cancel-read-again-%2.png").arg(folder, suffix));

    // A second logger plugged in after the first was read, read, and unplugged: the first
    // one's page comes back, and it is neither read nor stored again.
    const qsizetype storedBefore = stored().size();
    hotplug->arrived({0x04D8, 0x0133, kAfter, SimulatedUsbLogger::NodePath, true});
    ok &= check(QTest::qWaitFor([&] { return stored().size() == storedBefore + 1 && !main->isReading() && !main->isSaving(); },
                                120000),
                "the second logger is read and stored");
    const DevicePtr after = manager.device();
    ok &= check(after && after != late && page->device() == after, "the page shows the second logger");
    hotplug->removed(kAfter);
    ok &= check(QTest::qWaitFor([&] { return manager.device() == late && page->device() == late; },
                                TestSupport::kPatienceMs),
                "the first logger is connected and shown again");
    QTest::qWait(800);
    ok &= check(!main->isReading() && !main->isSaving() && stored().size() == storedBefore + 1,
                "nothing is read or stored again");
    ok &= check(late->RecordList.size() == 6000, "its page shows the reading it had");
    ok &= save(pictureOver(window, nullptr), QStringLiteral("%1/hotplug-taken-up-%2.png").arg(folder, suffix));

    // "Read again" of the only logger, cut short by its unplug.
    hotplug->removed(kLate);
    ok &= check(QTest::qWaitFor([&] { return !manager.device(); }, TestSupport::kPatienceMs), "the late logger is let go");
    hotplug->arrived({0x04D8, 0x0133, kCutShort, SimulatedUsbLogger::NodePath, true});
    ok &= check(QTest::qWaitFor([&] { return stored().size() == storedBefore + 2 && !main->isReading() && !main->isSaving(); },
                                120000),
                "the logger is read and stored");
    const DevicePtr only = manager.device();
    HidLoggerSimulator *onlySimulator = cutShort;
    ok &= check(only && onlySimulator, "the logger is connected");
    if (only && onlySimulator) {
        onlySimulator->injectFault(HidLoggerSimulator::Fault::CablePulled, 0x03, onlySimulator->framesOf(0x03) + 1);
        alerts.clear();
        alertPicture = QStringLiteral("%1/hotplug-read-again-unplugged-%2.png").arg(folder, suffix);
        NotificationCenter::sharedInstance().post(QString(NotificationName::RefreshData), {},
                                                  {{QStringLiteral("device"), QVariant::fromValue(only)}});
        ok &= check(QTest::qWaitFor([&] { return onlySimulator->unplugged() && !alerts.isEmpty(); }, TestSupport::kPatienceMs),
                    "the read again is cut short");
        hotplug->removed(kCutShort);
        ok &= check(QTest::qWaitFor([&] { return !manager.device() && !page->device(); }, TestSupport::kPatienceMs),
                    "the logger is let go");
        ok &= check(alerts.size() == 1 && alerts.first().contains(QStringLiteral("SIM-0008"))
                        && !alerts.first().contains(SimulatedUsbLogger::NodePath),
                    "the notice names the logger by model and serial");
        ok &= check(stored().size() == storedBefore + 2, "nothing more is stored");
        qInfo("notice: %s", qPrintable(alerts.join(QLatin1Char('|'))));
    }

    // A logger that another program holds.
    QTest::qWait(1600);
    alerts.clear();
    alertPicture = QStringLiteral("%1/hotplug-held-elsewhere-%2.png").arg(folder, suffix);
    hotplug->arrived({0x04D8, 0x3005, kHeld, heldPath, true});
    ok &= check(QTest::qWaitFor([&] { return !alerts.isEmpty(); }, TestSupport::kPatienceMs), "the user is told");
    ok &= check(alerts.size() == 1 && alerts.first().contains(heldPath), "the message names the logger");
    ok &= check(heldNode.reportsWritten() == 0, "nothing is sent to the logger");
    QTest::qWait(800);
    ok &= check(!manager.device() && !disconnectionShown(), "nothing is connected, and no disconnection is told");
    qInfo("refusal: %s", qPrintable(alerts.join(QLatin1Char('|'))));

    // A serial logger that leaves its first record requests unanswered: each retry is told.
    ok &= check(QTest::qWaitFor([&] { return !disconnectionShown(); }, TestSupport::kPatienceMs), "the notice went");
    serialLogger.injectFault(0x02, SerialLoggerSimulator::Fault::NoAnswer, kSilentGroups);
    serialBehind = true;
    hotplug->arrived({0x1A86, 0x7523, kSerial, QStringLiteral("/dev/ttyUSB1"), false});
    ok &= check(QTest::qWaitFor(
                    [&] {
                        return serialLogger.framesWithCode(0x02).size() >= kSilentGroups && hud->isVisible()
                               && hud->noteLabel()->isVisible();
                    },
                    TestSupport::kPatienceMs),
                "the progress window tells the retries");
    // The count was known from the statistics before the first group was asked for.
    const QString count = hud->countLabel()->text();
    ok &= check(count.startsWith(QLatin1Char('0')) && count.endsWith(QStringLiteral("2000")),
                "the progress window shows the record count awaited");
    qInfo("count while the first group is awaited: %s", qPrintable(hud->countLabel()->text()));
    ok &= save(pictureOver(window, hud), QStringLiteral("%1/hotplug-serial-retry-%2.png").arg(folder, suffix));
    ok &= check(readEnded(), "the serial read ended");
    QTest::qWait(800);
    const DevicePtr serial = manager.device();
    ok &= check(serial && serial->RecordList.size() == 2000 && serial->readExtent == Device::ReadExtent::Whole,
                "the serial read is whole after its retries");
    ok &= check(!hud->noteLabel()->isVisible(), "the retry note went with the read");
    ok &= check(stored().size() == storedBefore + 3, "the serial reading is stored");

    QVMainWindowManager::shareInstance().releaseMainWindow();
    setHidOpener({});
    setSerialScanner({});
    return ok ? 0 : 1;
}
