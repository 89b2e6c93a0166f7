#include "devices/DeviceClasses.h"
#include "devices/DeviceConfig.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "frame/progress/QVProgressViewController.h"
#include "pages/devicesetting/firmware/FirmwareFileUpgrade.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVCustomButton.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/Waits.h"
#include "support/WorkerGate.h"
#include "support/simulator/SimulatedUsbLogger.h"

#include <QLabel>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using Fault = HidLoggerSimulator::Fault;

namespace {

QByteArray upgradeImageOf(int size, int seed)
{
    QByteArray image(size, '\0');
    for (int i = 0; i < size; ++i)
        image[i] = char((i * 7 + seed) & 0xFF);
    return image;
}

QString writeFile(const QTemporaryDir &dir, const QByteArray &bytes)
{
    const QString path = dir.filePath(u"update.bin"_s);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

// Answers every alert: records its message and presses confirm, or cancel on a question
// when told to decline.
struct UpgradeAlerts
{
    QStringList messages;
    bool decline = false;
    ScopedModalRunner runner{[this](QVBaseWindowController &window) {
        auto *alert = qobject_cast<QVAlertWndController *>(&window);
        if (!alert)
            return 0;
        messages.append(alert->infoView()->text());
        alert->open();
        const bool question = alert->cancelButton()->isVisibleTo(alert);
        QTest::mouseClick(decline && question ? alert->cancelButton() : alert->defineButton(), Qt::LeftButton);
        return alert->result();
    }};
};

// A connected USB logger that takes firmware, running the old image.
struct Logger
{
    SimulatedUsbLogger rig{u"Mirex5TH"_s, SimulatedUsbLogger::imageFor(u"Mirex5TH"_s, 10)};
    QByteArray oldImage = upgradeImageOf(100, 1);

    Logger()
    {
        rig.logger().setInstalledFirmware(oldImage);
        if (!rig.open())
            qFatal("the simulated logger does not open");
        rig.device().isConnecting = true;
        rig.device().config->protolVerNum = 54;
    }
};

} // namespace

class TestFirmwareFileUpgrade : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestSupport::initTestApplication();
        LocalizedStringManager::sharedInstance()->setLanguageZh(true);
    }

    // Which loggers may be upgraded, checked in order.
    void refusal_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<int>("protocol"); // -1: absent
        QTest::addColumn<bool>("connected");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        const QString unsupported = u"当前记录仪不支持固件升级"_s;
        QTest::newRow("serial") << u"HDQ6"_s << 60 << true << 0 << unsupported;
        QTest::newRow("bridged") << u"HDQ6GPro"_s << 60 << true << 0 << unsupported;
        QTest::newRow("disconnected PRAL below 51") << u"PRal10H"_s << 50 << false << 0 << unsupported;
        QTest::newRow("disconnected PRAL at 54") << u"PRal10H"_s << 54 << false << 0 << u"当前记录仪未连接"_s;
        QTest::newRow("PRAL recording") << u"PRal10H"_s << 54 << true << 8
                                        << u"此类型记录仪只能在没有数据的时候 进行固件升级"_s;
        QTest::newRow("PRAL at 53") << u"PRal10H"_s << 53 << true << 0 << unsupported;
        QTest::newRow("54 passes") << u"KQ5"_s << 54 << true << 7 << QString();
        QTest::newRow("53") << u"KQ5"_s << 53 << true << 0 << unsupported;
        QTest::newRow("no version") << u"KQ5"_s << -1 << true << 0 << unsupported;
        QTest::newRow("model without upgrade") << u"KQ11"_s << 60 << true << 0 << unsupported;
    }
    void refusal()
    {
        QFETCH(QString, className);
        QFETCH(int, protocol);
        QFETCH(bool, connected);
        QFETCH(int, status);
        QFETCH(QString, message);
        DevicePtr device = DeviceClasses::create(className);
        if (protocol >= 0)
            device->config->protolVerNum = protocol;
        device->config->DeviceStatus = status;
        device->isConnecting = connected;
        QCOMPARE(FirmwareFileUpgrade::refusal(*device).value_or(QString()), message);
    }

    // The whole upgrade against the simulated logger: what the user sees, and which image
    // the logger runs afterwards.
    void transfer_data()
    {
        // 0 plain, 1 cancel, 2 chunk refused, 3 end unanswered, 4 unplugged, 5 the window's cancel button
        QTest::addColumn<int>("setup");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("message");
        using O = FirmwareFileUpgrade::Outcome;
        const QString partial = u"记录仪只收到部分固件, 请重新插拔记录仪后再次升级"_s;
        QTest::newRow("0 to 100 %") << 0 << int(O::Done) << u"固件升级成功"_s;
        QTest::newRow("cancel") << 1 << int(O::Cancelled) << u"已取消\n"_s + partial;
        QTest::newRow("failed chunk") << 2 << int(O::Failed) << u"升级失败\n"_s + partial;
        QTest::newRow("no answer") << 3 << int(O::Failed) << u"升级失败\n记录仪未确认收到固件, 请重新插拔记录仪后再次升级"_s;
        QTest::newRow("unplug") << 4 << int(O::Failed) << u"升级失败\n"_s + partial;
        QTest::newRow("cancel button") << 5 << int(O::Cancelled) << u"已取消\n"_s + partial;
    }
    void transfer()
    {
        QFETCH(int, setup);
        QFETCH(int, outcome);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QByteArray image = upgradeImageOf(1000, 5); // 21 chunks
        const QString path = writeFile(dir, image);
        Logger logger;
        HidLoggerSimulator &sim = logger.rig.logger();
        UsbDevice &device = logger.rig.device();
        int chunks = 0;
        // Holds the transfer before its tenth chunk until the user has pressed cancel.
        QSemaphore pressed;
        sim.setFrameObserver([&](const QByteArray &frame) {
            if (quint8(frame[4]) != 0x11 || quint8(frame[5]) != 0x02 || ++chunks != 10)
                return;
            if (setup == 5)
                pressed.acquire();
            if (setup == 1)
                device.cancelFwDown = true; // what the window's cancel button does
            if (setup == 2)
                sim.failNextWrites(10);
        });
        if (setup == 3)
            sim.injectFault(Fault::NoAnswer, 0x11, 22);
        if (setup == 4)
            sim.injectFault(Fault::CablePulled, 0x11, 12);

        UpgradeAlerts alerts;
        FirmwareFileUpgrade upgrade;
        upgrade.setFileChooser([&](QWidget *) { return path; });
        QSignalSpy finished(&upgrade, &FirmwareFileUpgrade::finished);
        QList<int> shown;
        connect(&upgrade, &FirmwareFileUpgrade::progressed, this, [&](int percent) { shown.append(percent); });
        upgrade.run(nullptr, logger.rig.devicePointer());
        QVERIFY(upgrade.isRunning());
        QVERIFY(upgrade.progressWindow()->isVisible());
        if (setup == 5) {
            QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), TestSupport::kPatienceMs);
            QTest::mouseClick(upgrade.progressWindow()->cancelButton(), Qt::LeftButton);
            pressed.release();
        }
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.first().first().value<FirmwareFileUpgrade::Outcome>(), FirmwareFileUpgrade::Outcome(outcome));

        // The question naming the model and the file, then the outcome.
        QCOMPARE(alerts.messages.size(), 2);
        QVERIFY(alerts.messages[0].contains(u"MirEx 5TH"_s));
        QVERIFY(alerts.messages[0].contains(u"update.bin"_s));
        // A failure names the reason after the logger's state.
        if (outcome == int(FirmwareFileUpgrade::Outcome::Failed))
            QVERIFY2(alerts.messages[1].startsWith(message + u"\n"_s), qPrintable(alerts.messages[1]));
        else
            QCOMPARE(alerts.messages[1], message);
        QVERIFY(!upgrade.progressWindow()->isVisible());
        QVERIFY(!upgrade.isRunning());

        // Whole percent steps up to 100 only when the logger took the whole image.
        QVERIFY(!shown.isEmpty());
        QVERIFY(std::is_sorted(shown.begin(), shown.end()));
        QCOMPARE(shown.contains(100), setup == 0 || setup == 3);
        QCOMPARE(sim.installedFirmware() == image, setup == 0);
        QCOMPARE(sim.installedFirmware() == logger.oldImage, setup != 0);
    }

    void cancelKeepsTheWindowUntilTheLoggerIsLetGo_data()
    {
        QTest::addColumn<bool>("byUnplug");
        QTest::newRow("Cancel button") << false;
        QTest::newRow("unplug notice") << true;
    }

    // The transfer writes to the logger object itself. Cancelled while a chunk is on its way,
    // the window stays, modal, saying it is cancelling with its button greyed, and no other
    // upgrade starts, until the transfer has let go of the logger; then the window goes and
    // the message says the logger got part of the image. The logger then answers a request
    // of its own.
    void cancelKeepsTheWindowUntilTheLoggerIsLetGo()
    {
        QFETCH(bool, byUnplug);
        QTemporaryDir dir;
        const QByteArray image = upgradeImageOf(1000, 5); // 21 chunks
        const QString path = writeFile(dir, image);
        Logger logger;
        HidLoggerSimulator &sim = logger.rig.logger();
        UsbDevice &device = logger.rig.device();
        const std::shared_ptr<WorkerGate> gate = WorkerGate::make();
        auto chunks = std::make_shared<std::atomic<int>>(0);
        sim.setFrameObserver([gate, chunks](const QByteArray &frame) {
            if (quint8(frame[4]) == 0x11 && quint8(frame[5]) == 0x02 && ++*chunks == 10)
                gate->hold();
        });

        UpgradeAlerts alerts;
        FirmwareFileUpgrade upgrade;
        int chosen = 0;
        upgrade.setFileChooser([&](QWidget *) {
            ++chosen;
            return path;
        });
        QSignalSpy finished(&upgrade, &FirmwareFileUpgrade::finished);
        upgrade.run(nullptr, logger.rig.devicePointer());
        // Should a check fail while the transfer is held, it is let go and its end awaited
        // before the simulated logger goes.
        const auto letGo = qScopeGuard([&] {
            gate->release();
            if (!QTest::qWaitFor([&] { return !upgrade.isRunning(); }, TestSupport::kPatienceMs))
                qWarning("the held transfer never ended");
        });
        QTRY_VERIFY_WITH_TIMEOUT(gate->reached(), TestSupport::kPatienceMs);
        QVProgressViewController *window = upgrade.progressWindow();
        const QString title = window->titleLabel()->text();
        QCOMPARE(title, u"固件正在升级"_s);
        // The window follows the logger once its first report has been shown.
        QTRY_VERIFY_WITH_TIMEOUT(window->device(), TestSupport::kPatienceMs);
        if (byUnplug)
            NotificationCenter::sharedInstance().post(QString(NotificationName::DeviceDisconnect),
                                                      QString::number(quint32(device.location)));
        else
            QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
        QVERIFY(device.cancelFwDown);

        // The transfer still holds the logger: the window stays over the program.
        QCoreApplication::processEvents();
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowModality(), Qt::ApplicationModal);
        QCOMPARE(window->titleLabel()->text(), u"正在取消"_s);
        QVERIFY(!window->cancelButton()->isEnabled());
        QVERIFY(upgrade.isRunning());
        QCOMPARE(finished.size(), 0);
        // A second upgrade is refused without a word: nothing asked, nothing sent.
        upgrade.run(nullptr, logger.rig.devicePointer());
        QCOMPARE(chosen, 1);
        QCOMPARE(alerts.messages.size(), 1);
        QCOMPARE(chunks->load(), 10);

        gate->release();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, TestSupport::kPatienceMs);
        QCOMPARE(finished.first().first().value<FirmwareFileUpgrade::Outcome>(), FirmwareFileUpgrade::Outcome::Cancelled);
        QCOMPARE(alerts.messages.size(), 2);
        QCOMPARE(alerts.messages[1], u"已取消\n记录仪只收到部分固件, 请重新插拔记录仪后再次升级"_s);
        QVERIFY(!window->isVisible());
        QVERIFY(!upgrade.isRunning());
        // Nothing more went out after the chunk the cancel met, and no end frame.
        QCOMPARE(sim.framesOf(0x11, 0x02), 10);
        QCOMPARE(sim.firmwareEndFrames(), 0);
        QCOMPARE(sim.installedFirmware(), logger.oldImage);
        // Shown for the next upgrade, the window reads as before.
        QCOMPARE(window->titleLabel()->text(), title);
        QVERIFY(window->cancelButton()->isEnabled());

        // The logger object is free again: the next upgrade runs through and is taken whole.
        sim.setFrameObserver({});
        upgrade.run(nullptr, logger.rig.devicePointer());
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, TestSupport::kPatienceMs);
        QCOMPARE(finished.last().first().value<FirmwareFileUpgrade::Outcome>(), FirmwareFileUpgrade::Outcome::Done);
        QCOMPARE(alerts.messages.last(), u"固件升级成功"_s);
        QCOMPARE(sim.installedFirmware(), image);
    }

    // Nothing is sent without a sound image and the user's yes.
    void nothingSent_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("decline");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty file") << 0 << false << u"固件文件为空"_s;
        QTest::newRow("too small") << 11 << false << u"固件文件大小不正确"_s;
        QTest::newRow("beyond what can be addressed") << int(FirmwareFileUpgrade::kMaximumImageSize + 1) << false
                                                      << u"固件文件大小不正确"_s;
        QTest::newRow("user declines") << 100 << true << u"是否升级记录仪固件?"_s;
    }
    void nothingSent()
    {
        QFETCH(int, size);
        QFETCH(bool, decline);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = writeFile(dir, upgradeImageOf(size, 3));
        Logger logger;
        const int framesBefore = logger.rig.logger().frameCount();
        UpgradeAlerts alerts;
        alerts.decline = decline;
        FirmwareFileUpgrade upgrade;
        upgrade.setFileChooser([&](QWidget *) { return path; });
        upgrade.run(nullptr, logger.rig.devicePointer());
        QVERIFY(!upgrade.isRunning());
        QCOMPARE(alerts.messages.size(), 1);
        QVERIFY2(alerts.messages[0].startsWith(message), qPrintable(alerts.messages[0]));
        QCOMPARE(logger.rig.logger().frameCount(), framesBefore);
    }
};

CORVANE_TEST_MAIN(TestFirmwareFileUpgrade)
#include "tst_firmwarefileupgrade.moc"
