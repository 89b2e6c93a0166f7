#include "pages/devicesetting/SettingsPageRig.h"

#include "devices/DeviceClasses.h"
#include "devices/statistics/DeviceStatistics.h"
#include "foundation/Constants.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "foundation/QVUserManager.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "foundation/store/LocalStore.h"
#include "frame/operator/QVCenterContainerViewController.h"
#include "pages/devicesetting/save/DaylightSavingShift.h"
#include "pages/devicesetting/templates/ParameterTemplate.h"
#include "toolkit/PZView.h"
#include "toolkit/QVTabViewController.h"
#include "support/InterfaceLanguage.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/Waits.h"
#include "support/WorkerGate.h"
#include "support/serial/VirtualSerialRig.h"
#include "support/simulator/SimulatedUsbLogger.h"
#include "toolkit/HudOverlay.h"

#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;
using Fault = HidLoggerSimulator::Fault;

namespace {

// Collects the notifications of the save flow.
struct Notes
{
    QObject receiver;
    QStringList names;
    QVariantMap refreshInfo;
    Notes()
    {
        for (QLatin1StringView name :
             {NotificationName::SaveData, NotificationName::ReloadData, NotificationName::RefreshData}) {
            NotificationCenter::sharedInstance().observe(QString(name), &receiver, [this](const Notification &note) {
                names.append(note.name);
                if (note.name == NotificationName::RefreshData)
                    refreshInfo = note.userInfo;
            });
        }
    }
};

// A HID logger on the simulator, connected and read as the program leaves it.
struct ConnectedUsbLogger
{
    SimulatedUsbLogger rig{u"MirEX8TH"_s, SimulatedUsbLogger::imageFor(u"MirEX8TH"_s, 10)};
    DevicePtr device;
    // Through the program's own HID transport, or straight to the simulated logger.
    explicit ConnectedUsbLogger(bool hidTransport = false)
    {
        if (hidTransport ? rig.openThroughHidTransport() : rig.open()) {
            device = rig.devicePointer();
            device->isConnecting = true;
        }
    }
    // The settings block the logger holds now.
    DeviceConfig stored() const
    {
        return DeviceConfig::initWithBuf(rig.logger().image().settings, device->hasHumidity(),
                                         device->descriptor());
    }
};


// A logger whose write the test holds at one frame until it has pressed Cancel: a MirEX8TH
// on the simulated HID bus (straight, or behind the program's HID transport), or a serial
// logger on the virtual line. The frame held is answered 1.5 s late (no time passes while
// the worker is held: after the Cancel, while the next request is awaited).
struct HeldWrite
{
    std::unique_ptr<ConnectedUsbLogger> usb;
    std::unique_ptr<VirtualSerialRig> serial;
    DevicePtr device;
    std::shared_ptr<WorkerGate> gate = WorkerGate::make();

    HeldWrite(const QString &transport, const QString &serialClass)
    {
        if (transport == u"serial") {
            serial = std::make_unique<VirtualSerialRig>(serialClass);
            if (serial->connectAndIdentify())
                device = serial->device;
        } else {
            usb = std::make_unique<ConnectedUsbLogger>(transport == u"hidTransport");
            device = usb->device;
        }
        if (device)
            device->isConnecting = true;
    }
    ~HeldWrite() { gate->release(); }

    void holdAt(quint8 code, int sub)
    {
        auto armed = std::make_shared<std::atomic<bool>>(true);
        std::shared_ptr<WorkerGate> held = gate;
        if (usb) {
            HidLoggerSimulator &logger = usb->rig.logger();
            logger.delayReplyOf(code, logger.framesOf(code), std::chrono::milliseconds(1500));
            logger.setFrameObserver([armed, held, code, sub](const QByteArray &frame) {
                if (quint8(frame[4]) == code && (sub < 0 || quint8(frame[5]) == sub) && armed->exchange(false))
                    held->hold();
            });
            return;
        }
        auto planned = serial->line->fate;
        serial->line->fate = [armed, held, code, planned](const QByteArray &frame, const QByteArray &reply) {
            ReplyFate fate = planned ? planned(frame, reply) : ReplyFate{};
            if (frame.size() > 2 && quint8(frame[2]) == code && armed->exchange(false)) {
                held->hold();
                fate.late = std::chrono::milliseconds(1500);
            }
            return fate;
        };
    }
    // Frames of `code` (serial) or of the HID command `code` the logger took.
    int asked(quint8 code) const
    {
        if (usb)
            return usb->rig.logger().framesOf(code);
        int n = 0;
        for (const VirtualSerialLine::Answer &answer : serial->line->answers())
            n += answer.frame.size() > 2 && quint8(answer.frame[2]) == code;
        return n;
    }
};

SystemUser user(const QString &name, qint16 type, qint16 authority)
{
    SystemUser u;
    u.username = name;
    u.type = type;
    u.status = 0;
    u.authority = authority;
    return u;
}

DevicePtr serialLogger()
{
    DevicePtr device = DeviceClasses::create(u"KQ5Com"_s);
    device->isConnecting = true;
    return device;
}

} // namespace

class TestSettingsPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestSupport::initTestApplication();
        LocalizedStringManager::sharedInstance()->setLanguageZh(true);
    }
    void cleanup() { Constants::getInstance()->setCurrentUser(std::nullopt); }

    void placeholderWithoutLogger()
    {
        StoreTestProfile profile(false);
        SettingsPageRig rig;
        rig.page.show();
        QVERIFY(rig.page.imageView()->isVisible());
        QVERIFY(!rig.page.buttonView()->isVisible());
        QVERIFY(!rig.page.centerContainerVC()->isVisible());
        QVERIFY(rig.log.isEmpty());

        rig.page.setDevice(serialLogger());
        QVERIFY(!rig.page.imageView()->isVisible());
        QVERIFY(rig.page.buttonView()->isVisible());
        QVERIFY(rig.page.centerContainerVC()->isVisible());

        // Unplugged: the content goes, the forms keep their logger.
        const DevicePtr last = rig.serialBasic->device();
        rig.page.setDevice(nullptr);
        QVERIFY(rig.page.imageView()->isVisible());
        QVERIFY(!rig.page.buttonView()->isVisible());
        QCOMPARE(rig.serialBasic->device(), last);
    }

    // The pair follows the logger's class; each change hands the logger to both forms with
    // their widgets built, then links them, and leaves the basic tab in front.
    void pairFollowsTransport()
    {
        StoreTestProfile profile(false);
        SettingsPageRig rig;
        ConnectedUsbLogger usb;
        QVERIFY(usb.device);
        QVDeviceSettingFormPair expectedForms;
        const auto check = [&](const DevicePtr &device, QVDeviceSettingFormPair forms, const QString &prefix) {
            rig.log.clear();
            rig.page.setDevice(device);
            QCOMPARE(rig.log, QStringList({prefix + u"Basic.setDevice"_s, prefix + u"Advanced.setDevice"_s,
                                           prefix + u"Basic.linkPartner"_s, prefix + u"Advanced.linkPartner"_s}));
            QCOMPARE(rig.page.centerContainerVC()->tabVCArray(),
                     (QList<QVBaseViewController *>{forms.basic, forms.advanced}));
            QCOMPARE(rig.page.centerContainerVC()->tabVC()->selectedTabViewItemIndex(), 0);
            QCOMPARE(forms.basic->device(), device);
            QCOMPARE(forms.advanced->device(), device);
            auto *basic = static_cast<ScriptedForm *>(forms.basic);
            auto *advanced = static_cast<ScriptedForm *>(forms.advanced);
            QVERIFY(basic->widgetsExistedAtSetDevice && advanced->widgetsExistedAtSetDevice);
            QCOMPARE(basic->partner, forms.advanced);
            QCOMPARE(advanced->partner, forms.basic);
        };
        check(usb.device, rig.page.usbForms(), u"usb"_s);
        check(serialLogger(), rig.page.serialForms(), u"serial"_s);
        check(DeviceClasses::create(u"KQ4T"_s), rig.page.serialForms(), u"serial"_s); // bridged family
        check(usb.device, rig.page.usbForms(), u"usb"_s);

        // A stored data set has no transport: the forms keep what they had.
        rig.log.clear();
        rig.page.setDevice(std::make_shared<Device>());
        QVERIFY(rig.log.isEmpty());
        QCOMPARE(rig.usbBasic->device(), usb.device);
    }

    void saveFlow_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("notes");
        QTest::addColumn<bool>("written");

        const QString unread = u"记录仪上还有未读取的数据,设置参数可能会清除这些数据。\n是否设置参数"_s;
        const QStringList checks{u"usbBasic.checkConfig"_s, u"usbAdvanced.checkConfig"_s};
        const QStringList saved = checks + QStringList{u"usbBasic.genConfig"_s, u"usbAdvanced.genConfig"_s};
        QTest::newRow("ordinary user without the right")
            << u"right"_s << QStringList() << QStringList{u"用户bob没有配置记录仪参数权限"_s} << QStringList() << false;
        QTest::newRow("administrator passes") << u"admin"_s << saved << QStringList{unread, u"参数设置成功"_s}
                                              << QStringList{u"notification_reload_data"_s, u"refreshData"_s} << true;
        QTest::newRow("disconnected") << u"disconnected"_s << QStringList() << QStringList{u"设备已断开连接"_s}
                                      << QStringList() << false;
        QTest::newRow("basic check fails, advanced not asked")
            << u"basic"_s << QStringList{u"usbBasic.checkConfig"_s} << QStringList{u"间隔无效"_s} << QStringList()
            << false;
        QTest::newRow("advanced check fails") << u"advanced"_s << checks << QStringList{u"上限无效"_s} << QStringList()
                                              << false;
        QTest::newRow("cancelled") << u"cancel"_s << checks << QStringList{unread} << QStringList() << false;
        QTest::newRow("written") << u"success"_s << saved << QStringList{unread, u"参数设置成功"_s}
                                 << QStringList{u"notification_reload_data"_s, u"refreshData"_s} << true;
        QTest::newRow("records read: saved first")
            << u"records"_s << saved << QStringList{u"是否保存数据并设置参数"_s, u"参数设置成功"_s}
            << QStringList{u"notification_save_data"_s, u"notification_reload_data"_s, u"refreshData"_s} << true;
        QTest::newRow("logger refuses") << u"failure"_s << saved << QStringList{unread, u"参数设置失败"_s}
                                        << QStringList() << false;
    }

    // From the button to the logger: who is refused, which checks run, what is asked, what
    // the logger and the logger object hold afterwards, and what is announced.
    void saveFlow()
    {
        QFETCH(QString, setup);
        QFETCH(QStringList, calls);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, notes);
        QFETCH(bool, written);
        StoreTestProfile profile;
        QSettings().setValue(u"fda"_s, true);
        SettingsPageRig rig;
        ConnectedUsbLogger usb;
        QVERIFY(usb.device);
        const DeviceConfig before = *usb.device->config;
        rig.page.setDevice(usb.device);
        rig.log.clear();
        rig.usbBasic->generate = [](DeviceConfig &c) { c.TravelDesc = u"Frozen peas to Lyon"_s; };
        rig.usbAdvanced->generate = [](DeviceConfig &c) { c.CalibrationTemp = 0.5; };

        if (setup == u"right")
            Constants::getInstance()->setCurrentUser(user(u"bob"_s, 1, 2));
        if (setup == u"admin")
            Constants::getInstance()->setCurrentUser(user(u"ann"_s, 0, 0));
        if (setup == u"disconnected")
            usb.device->isConnecting = false;
        if (setup == u"basic")
            rig.usbBasic->failure = u"间隔无效"_s;
        if (setup == u"advanced")
            rig.usbAdvanced->failure = u"上限无效"_s;
        if (setup == u"records")
            usb.device->RecordList = DeviceDataRecordList(10);
        if (setup == u"failure")
            usb.rig.logger().injectFault(Fault::BadChecksum, 0x04, 2);

        Notes seen;
        AlertScript alerts;
        if (setup == u"cancel")
            alerts.answers = {false};
        QSignalSpy finished(&rig.page, &QVDeviceSettingViewController::saveFinished);
        // Short, so that seeing no refresh follow takes little time.
        rig.page.setRefreshDelay(20);
        rig.page.saveConfig();
        if (calls.contains(u"usbBasic.genConfig"_s)) {
            QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, TestSupport::kPatienceMs);
            QCOMPARE(finished.first().first().toBool(), written);
        }
        if (notes.contains(u"refreshData"_s))
            QTRY_VERIFY_WITH_TIMEOUT(seen.names.contains(u"refreshData"_s), TestSupport::kPatienceMs);
        else // no late refresh follows
            QVERIFY(TestSupport::passTimersOf(std::chrono::milliseconds(rig.page.refreshDelay())));

        QCOMPARE(rig.log, calls);
        QCOMPARE(alerts.shown.size(), messages.size());
        for (qsizetype i = 0; i < messages.size(); ++i)
            QVERIFY2(alerts.shown.at(i).startsWith(messages.at(i)), qPrintable(alerts.shown.at(i)));
        QCOMPARE(seen.names, notes);
        QVERIFY(!rig.page.isSaving());

        const int pieces = usb.rig.logger().framesOf(0x04);
        if (!calls.contains(u"usbBasic.genConfig"_s))
            QCOMPARE(pieces, 0);
        std::optional<UserLog> entry;
        for (const UserLog &row : LocalStore::shared().findAll<UserLog>().value) {
            if (row.opttype == 16)
                entry = row;
        }
        if (written) {
            // The logger holds the forms' values, and so does the logger object.
            QCOMPARE(usb.stored().TravelDesc, u"Frozen peas to Lyon"_s);
            QCOMPARE(usb.device->config->TravelDesc, u"Frozen peas to Lyon"_s);
            QCOMPARE(usb.device->config->CalibrationTemp, 0.5);
            QVERIFY(!usb.device->isReadShadowData);
            QCOMPARE(seen.refreshInfo.value(u"config"_s).toString(), u"YES"_s);
            QCOMPARE(seen.refreshInfo.value(u"device"_s).value<DevicePtr>(), usb.device);
            QVERIFY(entry);
            QCOMPARE(entry->opttype, 16);
            QCOMPARE(entry->type, 1);
            QCOMPARE(entry->detail, u"%1配置记录仪参数,序列号=%2,CT=0.5,CH=%3"_s
                                        .arg(usb.device->deviceName().value_or(QString()),
                                             usb.device->config->Serial.value_or(QString()))
                                        .arg(usb.device->config->CalibrationHumi.value_or(0.0), 0, 'f', 1));
        } else {
            // Nothing of the forms reached the logger object, whatever reached the logger.
            QCOMPARE(*usb.device->config, before);
            QVERIFY(!entry);
        }
        // The stream is the logger object's again.
        QVERIFY(usb.device->transport());
    }


    void cancelWhileTheLoggerIsAwaited_data()
    {
        QTest::addColumn<QString>("transport");
        QTest::addColumn<QString>("serialClass");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("sub");
        QTest::addColumn<bool>("sent");
        QTest::newRow("hid: a settings piece") << u"hid"_s << QString() << 0x04 << -1 << true;
        QTest::newRow("hid transport: the commit") << u"hidTransport"_s << QString() << 0xC0 << 0x02 << true;
        QTest::newRow("serial: the settings acknowledgement") << u"serial"_s << u"KQ4"_s << 0x05 << -1 << true;
        QTest::newRow("serial: the additional settings read first")
            << u"serial"_s << u"KQ61"_s << 0x0C << -1 << false;
    }

    // The settings wait has a Cancel. Pressed while the logger's reply is awaited, it ends the
    // wait; the overlay stays until the worker has handed the stream back, and the message
    // says either that nothing went out and the logger is unchanged, or that the settings went
    // out and the logger may have taken them: never that they failed and nothing changed, nor
    // that they were set. The reply that comes afterwards answers no later request.
    void cancelWhileTheLoggerIsAwaited()
    {
        QFETCH(QString, transport);
        QFETCH(QString, serialClass);
        QFETCH(int, code);
        QFETCH(int, sub);
        QFETCH(bool, sent);
        StoreTestProfile profile;
        HeldWrite logger(transport, serialClass);
        QVERIFY(logger.device);
        const bool serial = transport == u"serial";
        // The additional settings did not come with the settings: the write reads them first.
        if (!sent)
            logger.device->transport()->serialNotes().additionalSettings.reset();
        SettingsPageRig rig;
        rig.page.setDevice(logger.device);
        rig.page.show();
        ScriptedForm *basic = serial ? rig.serialBasic : rig.usbBasic;
        basic->generate = [](DeviceConfig &c) { c.TravelDesc = u"Frozen peas to Lyon"_s; };
        const DeviceConfig before = *logger.device->config;
        const int askedBefore = logger.asked(quint8(code));
        logger.holdAt(quint8(code), sub);
        // Should a check fail while the worker is held, it is let go and its end awaited
        // before the simulated logger it talks to goes.
        const auto letGo = qScopeGuard([&] {
            logger.gate->release();
            if (!QTest::qWaitFor([&] { return !rig.page.isSaving(); }, TestSupport::kPatienceMs))
                qWarning("the held write never ended");
        });
        AlertScript alerts;
        QSignalSpy finished(&rig.page, &QVDeviceSettingViewController::saveFinished);
        rig.page.setRefreshDelay(20);
        rig.page.saveConfig();

        QTRY_VERIFY_WITH_TIMEOUT(logger.gate->reached(), TestSupport::kPatienceMs);
        HudOverlay *busy = rig.page.busyOverlay();
        QVERIFY(busy);
        QVERIFY(busy->cancelButton());
        QVERIFY(busy->cancelButton()->isVisible());
        QTest::mouseClick(busy->cancelButton(), Qt::LeftButton);
        QCOMPARE(busy->labelText(), localizedString(u"正在取消"_s));
        QVERIFY(!busy->cancelButton()->isEnabled());
        QVERIFY(rig.page.isSaving());
        logger.gate->release();

        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, TestSupport::kPatienceMs);
        QCOMPARE(finished.first().first().toBool(), false);
        QCOMPARE(alerts.shown.last(),
                 sent ? u"已取消等待。参数已经发往记录仪，记录仪可能已经接受了其中部分或全部参数；请重新读取记录仪，查看它现在的参数。"_s
                      : u"已取消。没有参数发往记录仪，记录仪的参数没有改变。"_s);
        QVERIFY(!rig.page.busyOverlay());
        QVERIFY(logger.device->transport());
        // The logger object is not said to hold what the logger may not.
        QCOMPARE(*logger.device->config, before);
        QCOMPARE(logger.asked(quint8(code)), askedBefore + 1);
        if (!sent)
            QCOMPARE(logger.asked(0x09) + logger.asked(0x07) + logger.asked(0x05), 0);
        if (logger.usb)
            QCOMPARE(logger.usb->rig.logger().commits(), code == 0xC0 ? 1 : 0);

        if (code == 0x04) {
            // The same piece asked again and never answered: the late reply to the first is
            // no answer to it, so the write fails rather than passing for taken.
            logger.usb->rig.logger().injectFault(Fault::NoAnswer, 0x04, logger.asked(0x04));
            rig.page.saveConfig();
            QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, TestSupport::kPatienceMs);
            QCOMPARE(finished.last().first().toBool(), false);
            QVERIFY2(alerts.shown.last().startsWith(u"参数设置失败"_s), qPrintable(alerts.shown.last()));
            QCOMPARE(logger.usb->rig.logger().commits(), 0);
        } else if (serial && sent) {
            // Whether the logger took the settings is unknown: nothing is written over them
            // until they are read again.
            rig.page.saveConfig();
            QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, TestSupport::kPatienceMs);
            QVERIFY2(alerts.shown.last().contains(u"请重新读取记录仪后再写入"_s), qPrintable(alerts.shown.last()));
        }
        // Read again, as the message says: the late reply is counted off, and the logger
        // shows what it holds.
        QVERIFY2(logger.device->readSetting(), qPrintable(logger.device->lastError()));
        if (sent)
            QCOMPARE(logger.device->config->TravelDesc, code == 0x04 ? before.TravelDesc : u"Frozen peas to Lyon"_s);
        else
            QCOMPARE(logger.device->config->TravelDesc, before.TravelDesc);
        // And the write then goes through on its own replies.
        rig.page.saveConfig();
        QTRY_VERIFY_WITH_TIMEOUT(finished.size() >= 2 && finished.last().first().toBool(), TestSupport::kPatienceMs);
        QVERIFY2(alerts.shown.last().startsWith(u"参数设置成功"_s), qPrintable(alerts.shown.last()));
        QVERIFY(logger.device->readSetting());
        QCOMPARE(logger.device->config->TravelDesc, u"Frozen peas to Lyon"_s);
    }

    void failedWriteSaysWhetherTheLoggerMayHaveTakenPart_data()
    {
        QTest::addColumn<QString>("transport");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("partSent");
        QTest::newRow("hid: the first piece not written") << u"hidTransport"_s << u"first write"_s << false;
        QTest::newRow("hid: the first piece's reply unusable") << u"hid"_s << u"piece 1"_s << true;
        QTest::newRow("hid: the fourth piece's reply unusable") << u"hid"_s << u"piece 4"_s << true;
        QTest::newRow("hid transport: the third piece not written") << u"hidTransport"_s << u"third write"_s << true;
        QTest::newRow("serial: the clock unanswered after the trip went out") << u"serial"_s << u"clock"_s << true;
        QTest::newRow("serial: the trip unanswered") << u"serial"_s << u"trip"_s << true;
        QTest::newRow("serial: the last write unconfirmed, nothing written") << u"serial"_s << u"in doubt"_s << false;
    }

    // A write that fails says whether the logger may hold part of it: after a request that
    // changes it went out, that it may have taken some and should be read again; before
    // any, that it is unchanged. Never only that the setting failed.
    void failedWriteSaysWhetherTheLoggerMayHaveTakenPart()
    {
        QFETCH(QString, transport);
        QFETCH(QString, fault);
        QFETCH(bool, partSent);
        StoreTestProfile profile;
        HeldWrite logger(transport, u"KQ4"_s);
        QVERIFY(logger.device);
        if (logger.usb) {
            HidLoggerSimulator &sim = logger.usb->rig.logger();
            if (fault == u"first write")
                sim.failNextWrites(1);
            if (fault.startsWith(u"piece "))
                sim.injectFault(Fault::BadChecksum, 0x04, sim.framesOf(0x04) + fault.mid(6).toInt());
            if (fault == u"third write") {
                // Two pieces taken, then the line breaks.
                auto pieces = std::make_shared<int>(0);
                sim.setFrameObserver([&sim, pieces](const QByteArray &frame) {
                    if (quint8(frame[4]) == 0x04 && ++*pieces == 2)
                        sim.failNextWrites(1000);
                });
            }
        } else {
            // The trip description (0x09) goes out first, then the clock (0x07); each is tried
            // twice.
            const quint8 code = fault == u"clock" ? 0x07 : 0x09;
            ReplyFate dropped;
            dropped.dropped = true;
            if (fault != u"in doubt") {
                logger.serial->plan(code, 0, dropped);
                logger.serial->plan(code, 1, dropped);
            } else {
                logger.device->transport()->serialNotes().settingsInDoubt = true;
            }
        }
        const DeviceConfig before = *logger.device->config;
        SettingsPageRig rig;
        rig.page.setDevice(logger.device);
        rig.page.show();
        ScriptedForm *basic = logger.serial ? rig.serialBasic : rig.usbBasic;
        basic->generate = [](DeviceConfig &c) { c.TravelDesc = u"Frozen peas to Lyon"_s; };
        AlertScript alerts;
        QSignalSpy finished(&rig.page, &QVDeviceSettingViewController::saveFinished);
        rig.page.setRefreshDelay(20);
        rig.page.saveConfig();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, TestSupport::kPatienceMs);
        QCOMPARE(finished.first().first().toBool(), false);
        const QString part =
            u"部分参数已经发往记录仪，记录仪可能已经接受了其中一些；请重新读取记录仪，查看它现在的参数。"_s;
        const QString unchanged = u"没有参数发往记录仪，记录仪的参数没有改变。"_s;
        const QString message = alerts.shown.last();
        QVERIFY2(message.startsWith(u"参数设置失败\n"_s + (partSent ? part : unchanged)), qPrintable(message));
        QVERIFY2(!message.contains(partSent ? unchanged : part), qPrintable(message));
        // The reason follows.
        QVERIFY2(message.count(u'\n') >= 2, qPrintable(message));
        QCOMPARE(*logger.device->config, before);
        if (logger.usb) {
            // What the logger got: pieces only when it was said to have got some.
            QCOMPARE(logger.usb->rig.logger().framesOf(0x04) > 0, partSent);
            QCOMPARE(logger.usb->rig.logger().commits(), 0);
        } else {
            QCOMPARE(logger.asked(0x09) > 0, partSent);
            QCOMPARE(logger.asked(0x05), 0);
        }
        QVERIFY(logger.device->transport());
    }

    // The logger's refusal and the system's reason read in the window's language.
    void failureCauseSpeaksTheInterfaceLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("hidTransport");
        QTest::addColumn<QString>("message");
        QTest::newRow("es bad checksum")
            << u"es-ES"_s << false
            << u"No se pudieron configurar los parámetros\nParte de los parámetros ya se había enviado al "
               "registrador, que puede haber aceptado algunos; vuelva a leer el registrador para ver los "
               "parámetros que tiene ahora.\nError al escribir los parámetros en el desplazamiento 100: "
               "%1 respondió en 2000 ms, pero ninguna de sus respuestas (1) era utilizable para esta solicitud; "
               "la última (64 bytes, comando 0x04, subcomando 0x00, dirección 100): la suma de comprobación de "
               "la respuesta no es correcta"_s;
        QTest::newRow("pt refused report")
            << u"pt-BR"_s << true
            << u"Não foi possível configurar os parâmetros\nNenhum parâmetro foi enviado ao registrador; os "
               "parâmetros dele não mudaram.\nNão foi possível gravar os parâmetros no deslocamento 0: "
               "Não foi possível gravar um quadro em %1: A conexão foi interrompida"_s;
        QTest::newRow("en refused report")
            << u"en-US"_s << true
            << u"Setting the parameters failed\nNo parameters were sent to the logger; its parameters are "
               "unchanged.\nwriting the settings at offset 0 failed: "
               "writing a frame to %1 failed: The connection was broken"_s;
    }

    void failureCauseSpeaksTheInterfaceLanguage()
    {
        QFETCH(QString, language);
        QFETCH(bool, hidTransport);
        QFETCH(QString, message);
        std::optional<ScopedInterfaceLanguage> interface;
        useInterfaceLanguage(interface, language);
        StoreTestProfile profile;
        // Made before the page, so that the page lets go of the logger before its node goes.
        ConnectedUsbLogger usb(hidTransport);
        SettingsPageRig rig;
        QVERIFY(usb.device);
        rig.page.setDevice(usb.device);
        if (hidTransport)
            usb.rig.logger().failNextWrites(1);
        else
            usb.rig.logger().injectFault(Fault::BadChecksum, 0x04, 2);
        AlertScript alerts;
        QSignalSpy finished(&rig.page, &QVDeviceSettingViewController::saveFinished);
        // Short, so that seeing no refresh follow takes little time.
        rig.page.setRefreshDelay(20);
        rig.page.saveConfig();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, TestSupport::kPatienceMs);
        QVERIFY(!alerts.shown.isEmpty());
        QCOMPARE(alerts.shown.last(), message.arg(SimulatedUsbLogger::NodePath));
    }

    void daylightSavingRule_data()
    {
        QTest::addColumn<std::optional<qint64>>("stored");
        QTest::addColumn<bool>("sync");
        QTest::addColumn<std::optional<qint64>>("ownCode");
        QTest::addColumn<int>("startOffset"); // seconds of the timed start after the generated clock
        QTest::addColumn<int>("clockShift");
        QTest::addColumn<int>("startShift");
        QTest::addColumn<std::optional<qint64>>("daylightSaving");
        const std::optional<qint64> none;
        const std::optional<qint64> on(1);
        const std::optional<qint64> off(0);
        QTest::newRow("shift: start after the shifted clock") << on << false << none << 600 << -3600 << -3600 << on;
        QTest::newRow("start exactly at the shifted clock stays") << on << false << none << -3600 << -3600 << 0 << on;
        QTest::newRow("start before the shifted clock stays") << on << false << none << -7200 << -3600 << 0 << on;
        QTest::newRow("following the local zone: no shift") << on << true << none << 600 << 0 << 0 << on;
        QTest::newRow("option off") << off << false << none << 600 << 0 << 0 << off;
        QTest::newRow("option never chosen") << none << false << none << 600 << 0 << 0 << none;
        // The stored option decides, not the code the settings already carry.
        QTest::newRow("own code kept, stored option shifts") << on << false << off << 600 << -3600 << -3600 << off;
        QTest::newRow("own code on, stored option off") << off << false << on << 600 << 0 << 0 << on;
    }

    void daylightSavingRule()
    {
        QFETCH(std::optional<qint64>, stored);
        QFETCH(bool, sync);
        QFETCH(std::optional<qint64>, ownCode);
        QFETCH(int, startOffset);
        QFETCH(int, clockShift);
        QFETCH(int, startShift);
        QFETCH(std::optional<qint64>, daylightSaving);
        const QDateTime clock(QDate(2026, 7, 1), QTime(12, 0), QTimeZone::utc());
        for (const qint64 startMode : {qint64(2), qint64(1)}) {
            DeviceConfig settings;
            settings.deviceTime = clock;
            settings.StartMode = startMode;
            settings.StartTime = clock.addSecs(startOffset);
            settings.DaylightSaving = ownCode;
            settings.TimeZone = 8;
            const DeviceConfig generated = settings;
            DaylightSavingShift::apply(settings, stored, sync);
            QCOMPARE(clock.secsTo(*settings.deviceTime), clockShift);
            // Only a timed start follows the clock.
            QCOMPARE(generated.StartTime->secsTo(*settings.StartTime), startMode == 2 ? startShift : 0);
            QCOMPARE(settings.DaylightSaving, daylightSaving);
            QCOMPARE(settings.TimeZone, 8);
        }
    }

    // An hour back is an hour of real time: on the night the clocks go forward the written
    // clock lands before the gap, not in it.
    void shiftThroughThePage()
    {
        const QTimeZone berlin("Europe/Berlin");
        if (!berlin.isValid())
            QSKIP("no time-zone data for Europe/Berlin");
        StoreTestProfile profile(false);
        QSettings().setValue(QString(DaylightSavingShift::kDefaultsKey), 1);
        QVERIFY(QVUserManager::shareInstance()->setIsSyncLocalTimeZone(false));
        SettingsPageRig rig;
        ConnectedUsbLogger usb;
        QVERIFY(usb.device);
        rig.page.setDevice(usb.device);
        const QDateTime now(QDate(2026, 3, 29), QTime(3, 30), berlin); // half an hour after the change
        rig.usbBasic->generate = [now](DeviceConfig &c) {
            c.deviceTime = now;
            c.StartMode = 2;
            c.StartTime = now.addSecs(1800);
        };
        AlertScript alerts;
        QSignalSpy finished(&rig.page, &QVDeviceSettingViewController::saveFinished);
        // Short, so that seeing no refresh follow takes little time.
        rig.page.setRefreshDelay(20);
        rig.page.saveConfig();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, TestSupport::kPatienceMs);
        QVERIFY(finished.first().first().toBool());
        const DeviceConfig &written = *usb.device->config;
        QCOMPARE(written.deviceTime->toUTC(), now.toUTC().addSecs(-3600));
        QCOMPARE(written.deviceTime->toTimeZone(berlin).time(), QTime(1, 30));
        QCOMPARE(written.StartTime->toUTC(), now.toUTC().addSecs(1800 - 3600));
        QCOMPARE(written.DaylightSaving, 1);
    }

    // Export from a USB logger, import on a serial one: only what the forms wrote travels,
    // never the password, and a refused file leaves the forms alone.
    void templates()
    {
        StoreTestProfile profile(false);
        SettingsPageRig rig;
        ConnectedUsbLogger usb;
        QVERIFY(usb.device);
        usb.device->config->Password = u"246810"_s;
        usb.device->config->isPasswordEnable = 1;
        rig.page.setDevice(usb.device);
        rig.usbBasic->generate = [](DeviceConfig &c) {
            c.Interval = 120;
            c.Password = u"246810"_s;
            c.isPasswordEnable = 1;
        };
        rig.usbAdvanced->generate = [](DeviceConfig &c) { c.TempAlarmHigh1 = 8.0; };

        QTemporaryDir dir;
        const QString path = dir.filePath(u"peas.edct"_s);
        QString proposed;
        QString chosen = path;
        rig.page.setTemplatePathChoosers(
            [&](const QString &name) {
                proposed = name;
                return chosen;
            },
            [&] { return chosen; });
        AlertScript alerts;
        rig.log.clear();
        rig.page.exportTemplate();
        QCOMPARE(alerts.shown, QStringList{u"模板保存成功"_s});
        QCOMPARE(proposed, ParameterTemplate::proposedFileName(*usb.device));
        QCOMPARE(rig.log, QStringList({u"usbBasic.genConfig"_s, u"usbAdvanced.genConfig"_s}));
        const std::optional<DeviceConfig> file = ParameterTemplate::read(path);
        QVERIFY(file);
        QCOMPARE(file->Interval, 120);
        QCOMPARE(file->TempAlarmHigh1, 8.0);
        QVERIFY(!file->Serial); // made from an empty parameter set
        QVERIFY(!file->Password && !file->isPasswordEnable);

        const DevicePtr serial = serialLogger();
        const DeviceConfig serialBefore = *serial->config;
        rig.page.setDevice(serial);
        rig.log.clear();
        alerts.shown.clear();
        rig.page.importTemplate();
        QCOMPARE(alerts.shown, QStringList{u"模板导入成功"_s});
        QCOMPARE(rig.log, QStringList({u"serialBasic.loadConfig"_s, u"serialAdvanced.loadConfig"_s}));
        QCOMPARE(rig.serialBasic->loaded->Interval, 120);
        QCOMPARE(rig.serialAdvanced->loaded->TempAlarmHigh1, 8.0);
        QVERIFY(!rig.serialBasic->loaded->Password);
        QCOMPARE(*serial->config, serialBefore); // loading fills the forms only

        // A file that is no template.
        QFile junk(path);
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not an archive");
        junk.close();
        rig.log.clear();
        alerts.shown.clear();
        rig.page.importTemplate();
        QCOMPARE(alerts.shown, QStringList{u"模板文件格式不正确"_s});
        QVERIFY(rig.log.isEmpty());

        // Cancelled panels do nothing; a logger of no known transport writes no file.
        chosen.clear();
        alerts.shown.clear();
        rig.page.importTemplate();
        rig.page.exportTemplate();
        QVERIFY(alerts.shown.isEmpty());
        chosen = dir.filePath(u"none.edct"_s);
        rig.page.setDevice(std::make_shared<Device>());
        rig.page.exportTemplate();
        QCOMPARE(alerts.shown, QStringList{u"设备类型未识别!"_s});
        QVERIFY(!QFile::exists(chosen));
    }
};

CORVANE_TEST_MAIN(TestSettingsPage)
#include "tst_settingspage.moc"
