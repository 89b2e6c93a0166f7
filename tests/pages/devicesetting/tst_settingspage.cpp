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
#include "support/simulator/SimulatedUsbLogger.h"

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

    // The logger's refusal and the system's reason read in the window's language.
    void failureCauseSpeaksTheInterfaceLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("hidTransport");
        QTest::addColumn<QString>("message");
        QTest::newRow("es bad checksum")
            << u"es-ES"_s << false
            << u"No se pudieron configurar los parámetros\nError al escribir los parámetros en el desplazamiento 100: "
               "%1 respondió en 2000 ms, pero ninguna de sus respuestas (1) era utilizable para esta solicitud; "
               "la última (64 bytes, comando 0x04, subcomando 0x00, dirección 100): la suma de comprobación de "
               "la respuesta no es correcta"_s;
        QTest::newRow("pt refused report")
            << u"pt-BR"_s << true
            << u"Não foi possível configurar os parâmetros\nNão foi possível gravar os parâmetros no deslocamento 0: "
               "Não foi possível gravar um quadro em %1: A conexão foi interrompida"_s;
        QTest::newRow("en refused report")
            << u"en-US"_s << true
            << u"Setting the parameters failed\nwriting the settings at offset 0 failed: "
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
