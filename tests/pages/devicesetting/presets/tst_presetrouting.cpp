/*
 * Applies a temperature preset to the device settings page and follows it into the logger's stored
 * configuration, once over a simulated USB logger and once over a serial rig. RoutingPage holds
 * the page under test, collects alert texts and performs the save. The two direct tests run in a
 * fixed order: connect, give the page its device, pick the unit, apply the set, compare the limit
 * fields, write, then read the stored values back. The chooser tests start from the side panel's
 * button instead and let modal runners operate the dialogs.
 */
#include "devices/DeviceConfig.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "pages/devicesetting/QVDeviceSettingRightViewController.h"
#include "pages/devicesetting/QVDeviceSettingViewController.h"
#include "pages/devicesetting/presets/QVCategoryApplicationWndControllerController.h"
#include "pages/devicesetting/presets/picker/PresetPickerDialog.h"
#include "pages/devicesetting/serial/QVDeviceSettingBaseViewController.h"
#include "pages/devicesetting/serial/QVDeviceSettingMoreViewController.h"
#include "pages/devicesetting/usb/QVUSBDeviceSettingBaseViewController.h"
#include "pages/devicesetting/usb/QVUSBDeviceSettingMoreViewController.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVCustomButton.h"
#include "toolkit/QVPopUpButton.h"
#include "toolkit/QVTextField.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/Waits.h"
#include "support/serial/SerialTestRig.h"
#include "support/simulator/SimulatedUsbLogger.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The reference set: times are in minutes and limits in Celsius. The tests expect 15 to be stored
// as 15 * 60 = 900 seconds, and the limits 2 and 8 to appear as 35.6 and 46.4 once the form shows
// Fahrenheit.
QVItemModel coldChainSet()
{
    QVItemModel item;
    item.useType = u"运输"_s;
    item.interval = 15;
    item.startDelay = 30;
    item.alarmDelay = 10;
    item.lowerLimit = 2;
    item.upperLimit = 8;
    return item;
}

// Selects an entry by its item data as a user would. setCurrentIndex() alone does not emit
// activated(), which Qt reserves for user choices, so it is emitted by hand. A failed QVERIFY2
// returns from this helper only; the calling test carries on and has to notice through its own
// later unit check.
void routingChooseValue(QComboBox *popUp, int value)
{
    const int index = popUp->findData(value);
    QVERIFY2(index >= 0, qPrintable(u"no value "_s + QString::number(value)));
    popUp->setCurrentIndex(index);
    emit popUp->activated(index);
}

// Member order matters: the runner's callback appends to messages through this, so it is declared
// last and therefore destroyed first.
struct RoutingPage
{
    QVDeviceSettingViewController page;
    QStringList messages;
    // Answers each modal window with 0 and keeps the text of alerts, so a refused save can be
    // explained in the test's failure output.
    ScopedModalRunner runner{[this](QVBaseWindowController &window) {
        if (auto *alert = qobject_cast<QVAlertWndController *>(&window))
            messages.append(alert->infoView()->text());
        return 0;
    }};
    RoutingPage()
    {
        page.resize(1024, 700);
        page.loadViewIfNeeded();
    }
    // The save flow's checks and generation, then the write.
    bool write(Device &device)
    {
        // The advanced form is checked only if the basic one passes, so a failure in the basic
        // form hides one in the advanced form.
        const QVDeviceSettingFormPair forms = page.formsFor(page.device());
        if (!forms.basic->checkConfig() || !forms.advanced->checkConfig())
            return false;
        // Generation works on a copy, and the device's configuration is replaced only after
        // getConfig() succeeds. A refused form thus leaves the device as it was.
        DeviceConfig config = *device.config;
        if (!page.getConfig(config))
            return false;
        *device.config = config;
        return device.writeSetting();
    }
};

} // namespace

class TestPresetRouting : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TestSupport::initTestApplication();
        // The language is shared by the whole process; unknownLoggerClassAppliesNothing() compares
        // a literal Chinese message and depends on it.
        LocalizedStringManager::sharedInstance()->setLanguageZh(true);
    }

    // The Fahrenheit row is the converted reference set: 8 * 1.8 + 32 = 46.4 and 2 * 1.8 + 32 =
    // 35.6.
    void usbLogger_data()
    {
        QTest::addColumn<bool>("fahrenheit");
        QTest::addColumn<QString>("upper");
        QTest::addColumn<QString>("lower");
        QTest::newRow("celsius") << false << u"8"_s << u"2"_s;
        QTest::newRow("fahrenheit") << true << u"46.4"_s << u"35.6"_s;
    }
    void usbLogger()
    {
        QFETCH(bool, fahrenheit);
        QFETCH(QString, upper);
        QFETCH(QString, lower);
        StoreTestProfile profile;
        SimulatedUsbLogger rig{u"MirEX8TH"_s, SimulatedUsbLogger::imageFor(u"MirEX8TH"_s, 10)};
        QVERIFY(rig.open());
        const DevicePtr device = rig.devicePointer();
        device->isConnecting = true;
        RoutingPage page;
        page.page.setDevice(device);
        // The casts give null if the page supplies a form of another class, so the check below
        // must come before either pointer is used.
        auto *basic = qobject_cast<QVUSBDeviceSettingBaseViewController *>(page.page.usbForms().basic);
        auto *more = qobject_cast<QVUSBDeviceSettingMoreViewController *>(page.page.usbForms().advanced);
        QVERIFY(basic && more);
        // The unit is chosen before the preset is applied, because the limits are expected in
        // whatever unit the form shows at that moment. The Celsius row touches nothing and relies
        // on the form's initial unit, which the next check confirms.
        if (fahrenheit)
            routingChooseValue(more->tempUnit(), 1);
        QCOMPARE(more->showsFahrenheit(), fahrenheit);

        page.page.applicationCategoryConfig(coldChainSet());
        QCOMPARE(basic->highAlertTF()->text(), upper);
        QCOMPARE(basic->lowAlertTF()->text(), lower);
        QVERIFY2(page.write(*device), qPrintable(page.messages.join(u'\n')));

        // Decodes the simulator's own settings bytes instead of looking at device->config, which
        // write() has already filled and which would match even if nothing had reached the logger.
        const DeviceConfig stored =
            DeviceConfig::initWithBuf(rig.logger().image().settings, device->hasHumidity(), device->descriptor());
        QCOMPARE(stored.Interval, std::optional<qint64>(15 * 60));
        QCOMPARE(stored.StartDelay, std::optional<qint64>(30 * 60));
        QCOMPARE(stored.TempAlarmHighDelay1, std::optional<qint64>(10 * 60));
        // Limits are stored in the form's unit: the Fahrenheit row expects 46.4 here, not 8.
        QCOMPARE(stored.TempAlarmHigh1, std::optional<double>(upper.toDouble()));
        QCOMPARE(stored.TempAlarmLow1, std::optional<double>(lower.toDouble()));
    }

    void serialLogger_data()
    {
        QTest::addColumn<bool>("fahrenheit");
        QTest::addColumn<QString>("upper");
        QTest::addColumn<QString>("lower");
        QTest::newRow("celsius") << false << u"8"_s << u"2"_s;
        QTest::newRow("fahrenheit") << true << u"46.4"_s << u"35.6"_s;
    }
    void serialLogger()
    {
        QFETCH(bool, fahrenheit);
        QFETCH(QString, upper);
        QFETCH(QString, lower);
        StoreTestProfile profile;
        SerialTestRig rig(u"KQ61"_s);
        QVERIFY(rig.connectAndIdentify());
        RoutingPage page;
        page.page.setDevice(rig.device);
        auto *basic = qobject_cast<QVDeviceSettingBaseViewController *>(page.page.serialForms().basic);
        auto *more = qobject_cast<QVDeviceSettingMoreViewController *>(page.page.serialForms().advanced);
        QVERIFY(basic && more);
        // The serial form's unit list uses 19 as the item value for Fahrenheit, where the USB
        // form's list uses 1.
        if (fahrenheit)
            routingChooseValue(more->tempUnit(), 19);
        QCOMPARE(more->showsFahrenheit(), fahrenheit);

        page.page.applicationCategoryConfig(coldChainSet());
        QCOMPARE(basic->tempUpLimit()->text(), upper);
        QCOMPARE(basic->tempLowLimit()->text(), lower);
        QVERIFY2(page.write(*rig.device), qPrintable(page.messages.join(u'\n')));

        // Reading the settings again puts the logger's answer in place of what write() left in the
        // configuration; the reference is therefore taken after this call.
        QVERIFY(rig.device->readSetting());
        const DeviceConfig &read = *rig.device->config;
        QCOMPARE(read.Interval, std::optional<qint64>(15 * 60));
        QCOMPARE(read.TempAlarmHigh1, std::optional<double>(upper.toDouble()));
        // 35.6 F is 2.0 C: single-precision arithmetic gives 1.9999998 C, still stored as 2.0 C.
        QCOMPARE(read.TempAlarmLow1, std::optional<double>(lower.toDouble()));
    }

    // The page never receives a device here. Comparing the whole list proves that exactly one
    // alert appears.
    void unknownLoggerClassAppliesNothing()
    {
        RoutingPage page;
        page.page.applicationCategoryConfig(coldChainSet());
        QCOMPARE(page.messages, QStringList{u"设备类型未识别!"_s});
    }

    // The side panel's button opens the chooser on the shipped catalogue; its first set
    // reaches the form.
    void presetButtonOpensChooser()
    {
        StoreTestProfile profile;
        SerialTestRig rig(u"KQ61"_s);
        QVERIFY(rig.connectAndIdentify());
        RoutingPage page;
        page.page.setDevice(rig.device);
        QVERIFY(!page.page.rightVC()->categoryButton()->isHidden());
        std::optional<QVItemModel> chosen;
        // The callback writes to chosen by reference, so chosen has to be declared first and
        // outlive the runner.
        const ScopedModalRunner chooser([&](QVBaseWindowController &window) {
            if (auto *dialog = qobject_cast<QVCategoryApplicationWndControllerController *>(&window)) {
                // The set is copied out before the confirming click, while the dialog is certain
                // to exist.
                chosen = dialog->itemModel();
                dialog->defineButtonClick();
            }
            return 0;
        });
        QTest::mouseClick(page.page.rightVC()->categoryButton(), Qt::LeftButton);
        // Polls rather than checking at once, so the chooser may also open after mouseClick() has
        // returned.
        QTRY_VERIFY_WITH_TIMEOUT(chosen, TestSupport::kPatienceMs);
        auto *basic = qobject_cast<QVDeviceSettingBaseViewController *>(page.page.serialForms().basic);
        // Expected texts come from the chosen set itself, so the test does not depend on which set
        // the catalogue lists first. No unit is selected, hence no conversion.
        QCOMPARE(basic->tempUpLimit()->text(), QString::number(chosen->upperLimit));
        QCOMPARE(basic->tempLowLimit()->text(), QString::number(chosen->lowerLimit));
    }

    // The chooser's link opens the sidebar picker; its confirmed first set fills the USB form
    // in the form's unit and reaches the logger.
    void chooserLinkOpensSidebarPicker_data()
    {
        QTest::addColumn<bool>("fahrenheit");
        QTest::addColumn<QString>("upper");
        QTest::addColumn<QString>("lower");
        QTest::newRow("celsius") << false << u"8"_s << u"2"_s;
        QTest::newRow("fahrenheit") << true << u"46.4"_s << u"35.6"_s;
    }
    void chooserLinkOpensSidebarPicker()
    {
        QFETCH(bool, fahrenheit);
        QFETCH(QString, upper);
        QFETCH(QString, lower);
        StoreTestProfile profile;
        SimulatedUsbLogger rig{u"MirEX8TH"_s, SimulatedUsbLogger::imageFor(u"MirEX8TH"_s, 10)};
        QVERIFY(rig.open());
        const DevicePtr device = rig.devicePointer();
        device->isConnecting = true;
        RoutingPage page;
        page.page.setDevice(device);
        auto *basic = qobject_cast<QVUSBDeviceSettingBaseViewController *>(page.page.usbForms().basic);
        auto *more = qobject_cast<QVUSBDeviceSettingMoreViewController *>(page.page.usbForms().advanced);
        QVERIFY(basic && more);
        if (fahrenheit)
            routingChooseValue(more->tempUnit(), 1);

        // Recorded in the callback and verified outside it: QVERIFY returns without a value, which
        // a callback returning int cannot do.
        bool linked = false;
        const ScopedModalRunner chooser([&](QVBaseWindowController &window) {
            if (auto *dialog = qobject_cast<QVCategoryApplicationWndControllerController *>(&window)) {
                linked = dialog->otherPickerButton() && !dialog->otherPickerButton()->isHidden();
                dialog->otherPickerButton()->click();
            }
            return 0;
        });
        QTest::mouseClick(page.page.rightVC()->categoryButton(), Qt::LeftButton);
        // QPointer turns null when the dialog is destroyed, which is how the wait after the
        // confirmation sees that it has gone.
        QPointer<PresetPickerDialog> picker;
        QTRY_VERIFY_WITH_TIMEOUT((picker = findPicker()), TestSupport::kPatienceMs);
        QVERIFY(linked);
        QCOMPARE(picker->picker()->isFahrenheit(), fahrenheit);
        picker->picker()->comfirmAction();
        QTRY_VERIFY_WITH_TIMEOUT(!picker, TestSupport::kPatienceMs);
        QCOMPARE(basic->highAlertTF()->text(), upper);
        QCOMPARE(basic->lowAlertTF()->text(), lower);
        QVERIFY2(page.write(*device), qPrintable(page.messages.join(u'\n')));
        const DeviceConfig stored =
            DeviceConfig::initWithBuf(rig.logger().image().settings, device->hasHumidity(), device->descriptor());
        // The picker's first set has a 5 minute interval, unlike the 15 of coldChainSet(), though
        // its limits are the same 2 and 8.
        QCOMPARE(stored.Interval, std::optional<qint64>(5 * 60));
        QCOMPARE(stored.TempAlarmHighDelay1, std::optional<qint64>(10 * 60));
        QCOMPARE(stored.TempAlarmHigh1, std::optional<double>(upper.toDouble()));
        QCOMPARE(stored.TempAlarmLow1, std::optional<double>(lower.toDouble()));
    }

private:
    // Returns null until a picker is visible, which lets the caller poll it. Hidden dialogs that
    // still exist are passed over.
    static PresetPickerDialog *findPicker()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<PresetPickerDialog *>(widget); dialog && dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }
};

// The test class is declared in a .cpp file, so its moc output has to be included here for the
// Q_OBJECT members to be defined.
CORVANE_TEST_MAIN(TestPresetRouting)
#include "tst_presetrouting.moc"
