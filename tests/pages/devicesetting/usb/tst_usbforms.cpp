/*
 * Drives the basic and the advanced USB form as a user would and examines the configuration they
 * write. A typical test prepares a device's configuration, loads it through the rig's show(),
 * operates controls and reads the outcome from generate(). The configuration must be complete
 * before show(), because the forms take over its values and the model's abilities at that moment.
 * Both forms are linked, so many tests act on one and look at the other. The last tests deal with
 * the widgets themselves: wheel events and the fit of the texts in narrow columns.
 */
#include "pages/devicesetting/usb/UsbFormRig.h"

#include "devices/MyTool.h"
#include "devices/usb/UsbDevice.h"
#include "pages/devicesetting/usb/LoadedOptions.h"
#include "pages/devicesetting/usb/UsbModelTraits.h"
#include "pages/devicesetting/usb/UsbAlarmLevels.h"
#include "pages/devicesetting/usb/ZonedDateTimeEdit.h"
#include "support/InterfaceLanguage.h"
#include "support/LayoutFit.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/Waits.h"
#include "foundation/NotificationCenter.h"
#include "foundation/QVUserManager.h"
#include "support/simulator/SimulatedUsbLogger.h"
#include "toolkit/LocalizedSubView.h"
#include "toolkit/PopUpOptions.h"
#include "toolkit/QVPopUpButton.h"
#include "toolkit/QVTextField.h"
#include "toolkit/QVVerticalSecureTextField.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSettings>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QTimeZone>
#include <QWheelEvent>

using namespace Qt::StringLiterals;
using Level = UsbAlarmLevel;

namespace {

// Returns the item data in list order, so comparisons cover the order too; a pop-up whose list was
// removed gives an empty list.
QList<int> usbValues(const QComboBox *popUp)
{
    QList<int> list;
    for (int i = 0; i < popUp->count(); ++i)
        list.append(popUp->itemData(i).toInt());
    return list;
}

// Types into a field as the user does: the text and its edit callback.
void typeInto(QVTextField *field, const QString &text)
{
    field->setText(text);
    // The callback is what carries the edit to the rest of the form. It is called by hand, with
    // the whole text and not one character at a time, as no key events are sent here; a field
    // without a callback just takes the text.
    if (field->editCallback())
        field->editCallback()(text);
}

// Chooses a pop-up item as the user does.
void usbChoose(QComboBox *popUp, int value)
{
    const int index = popUp->findData(value);
    // A failed check leaves this helper only, not the test that called it; the test is marked as
    // failed and carries on with its next line.
    QVERIFY2(index >= 0, qPrintable(QString::number(value)));
    popUp->setCurrentIndex(index);
    // QComboBox emits activated() for user interaction but not for setCurrentIndex(), so it is
    // sent by hand. Without it, code that reacts to the user's choice would not run.
    emit popUp->activated(index);
}

// A configuration a logger of the class could hold, with levels, delays and options in use.
DeviceConfig richConfig(const Device &device, const DeviceConfig &read)
{
    // Begins with what was decoded from the logger, so fields not set below keep the values of the
    // block. Each value set must be one that the forms write back unchanged for this model,
    // otherwise the round trip reports a difference that is no fault of the forms.
    DeviceConfig config = read;
    // 3725 s is 1 h 2 min 5 s, which uses all three pop-ups. The 5 seconds fall between the steps
    // of ten that the start delay offers.
    config.Interval = 3725;
    config.TravelNum = u"T-7"_s;
    config.TravelDesc = u"Insulin 2-8 C, 冷链"_s;
    config.StartMode = 1;
    config.StartDelay = 3725;
    config.StartTime = QDateTime(QDate(2026, 3, 1), QTime(9, 0));
    config.TimeZone = 19;
    config.TimeZoneMin = 30;
    config.TempUnits = 1;
    config.CalibrationTemp = -1.3;
    config.CalibrationHumi = device.hasHumidity() ? std::optional<double>(2.5) : std::optional<double>(0.0);
    const bool password = device.isSupportPassowrd();
    config.isPasswordEnable = password ? 1 : 0;
    config.Password = password ? u"a1b2c3"_s : QString();
    config.isCSVEnable = 0;
    // The form sets the bit of value 2 when it writes, as stopModeAndDisplayTime() shows, so a
    // stop mode without that bit would not survive the round trip.
    config.StopMode = 7;
    config.USBStop = 1;
    config.AllowPause = 1;
    config.TemporaryPDF = 1;
    config.MultiBoot = 1;
    config.LoopWhenFull = 0;
    config.PDFLanguage = device.isSupportOnlyChinesepdf() ? 0 : 1;
    config.LedFlashing = 1;
    // A model without a display-time list writes 1 whatever was loaded, so 3 could not come back
    // from it.
    config.TimeShow = device.isRemoveShowTime() ? 1 : 3;
    config.TProbeType = device.isProbeTypeSet() ? 1 : device.probeType();
    // Models whose humidity probe type is cleared on writing must begin with 0 to compare equal.
    config.HProbeType = UsbModelTraits::clearsHumidityProbeType(device) ? 0 : 1;
    // The two codes differ on purpose: while the alarm choice is untouched the forms have to
    // return both as loaded.
    config.TempAlarmType = 2;
    config.HumiAlarmType = 1;
    config.TempAlarmHigh1 = 25.5;
    config.TempAlarmHighDelay1 = 65;
    config.TH1Type = 1;
    config.TempAlarmHigh2 = 30;
    config.TempAlarmHighDelay2 = 90000; // more than the hours offered
    // The sentinel marks a level as not in use. H3 and L2 are left unused, so the forms have to
    // write the sentinel back along with a zero delay and type, set further down.
    config.TempAlarmHigh3 = config.limitSentinel();
    config.TempAlarmLow1 = -20;
    config.TempAlarmLowDelay1 = 600;
    config.TempAlarmLow2 = config.limitSentinel();
    // In mode D008 no humidity levels are offered, even if the model measures humidity, so their
    // limits must be unused from the start.
    const bool humidity = device.hasHumidity() && config.mode != DeviceConfig::ModeD008;
    config.HumiAlarmHigh = humidity ? std::optional<double>(80) : std::optional<double>(config.limitSentinel());
    config.HumiAlarmHighDelay = humidity ? 30 : 0;
    config.HumiAlarmLow = humidity ? std::optional<double>(20) : std::optional<double>(config.limitSentinel());
    config.HumiAlarmLowDelay = 0;
    config.HHType = 0;
    config.HLType = 0;
    for (auto field : {&DeviceConfig::TH2Type, &DeviceConfig::TH3Type, &DeviceConfig::TL1Type, &DeviceConfig::TL2Type})
        config.*field = 0;
    config.TempAlarmHighDelay3 = 0;
    config.TempAlarmLowDelay2 = 0;
    // These fields are filled for mode D008 alone; scrambled() applies the same condition to them.
    if (config.mode == DeviceConfig::ModeD008) {
        config.deviceName = u"Freezer 3"_s;
        config.backLightTimeShow = 15;
        config.KeyTone = 1;
        config.Alarmtone = 0;
        config.WarningInterval = 3;
        config.IntervalShortened = 1;
    }
    return config;
}

// Every value the forms own set to something else, so that a value the forms fail to write
// shows in the comparison.
DeviceConfig scrambled(DeviceConfig config)
{
    // The integer and the decimal fields need separate loops, because one braced list can hold
    // member pointers of one type only. 11 and 1.5 are values that richConfig() does not set, so a
    // field the forms skip stands out. A new field written by the forms belongs in one of these
    // lists.
    for (auto field : {&DeviceConfig::Interval, &DeviceConfig::Capaticy, &DeviceConfig::StartMode, &DeviceConfig::StartDelay,
                       &DeviceConfig::TimeZone, &DeviceConfig::TimeZoneMin, &DeviceConfig::TempUnits,
                       &DeviceConfig::isPasswordEnable, &DeviceConfig::isCSVEnable, &DeviceConfig::StopMode,
                       &DeviceConfig::USBStop, &DeviceConfig::AllowPause, &DeviceConfig::TemporaryPDF,
                       &DeviceConfig::MultiBoot, &DeviceConfig::LoopWhenFull, &DeviceConfig::PDFLanguage,
                       &DeviceConfig::LedFlashing, &DeviceConfig::TimeShow, &DeviceConfig::TProbeType,
                       &DeviceConfig::HProbeType, &DeviceConfig::TempAlarmType, &DeviceConfig::HumiAlarmType,
                       &DeviceConfig::TH1Type, &DeviceConfig::TH2Type, &DeviceConfig::TH3Type, &DeviceConfig::TL1Type,
                       &DeviceConfig::TL2Type, &DeviceConfig::HHType, &DeviceConfig::HLType,
                       &DeviceConfig::TempAlarmHighDelay1, &DeviceConfig::TempAlarmHighDelay2,
                       &DeviceConfig::TempAlarmHighDelay3, &DeviceConfig::TempAlarmLowDelay1,
                       &DeviceConfig::TempAlarmLowDelay2, &DeviceConfig::HumiAlarmHighDelay,
                       &DeviceConfig::HumiAlarmLowDelay})
        config.*field = 11;
    for (auto field : {&DeviceConfig::CalibrationTemp, &DeviceConfig::CalibrationHumi, &DeviceConfig::TempAlarmHigh1,
                       &DeviceConfig::TempAlarmHigh2, &DeviceConfig::TempAlarmHigh3, &DeviceConfig::TempAlarmLow1,
                       &DeviceConfig::TempAlarmLow2, &DeviceConfig::HumiAlarmHigh, &DeviceConfig::HumiAlarmLow})
        config.*field = 1.5;
    config.TravelNum = QStringLiteral("xx");
    config.TravelDesc = QStringLiteral("xx");
    config.Password = QStringLiteral("xx");
    if (config.mode == DeviceConfig::ModeD008) {
        config.deviceName = QStringLiteral("xx");
        for (auto field : {&DeviceConfig::backLightTimeShow, &DeviceConfig::KeyTone, &DeviceConfig::Alarmtone,
                           &DeviceConfig::WarningInterval, &DeviceConfig::IntervalShortened})
            config.*field = 11;
    }
    // The mode and the logger clock are left as they were: the mode decides which fields are in
    // use, and the clock is dealt with by the round-trip test.
    return config;
}

// Counts the wheel events that the form passes on to whatever holds it.
class WheelRecorder : public QWidget
{
public:
    // Set back to 0 by the test before each event, so that it tells about one event at a time.
    int received = 0;

protected:
    void wheelEvent(QWheelEvent *event) override
    {
        ++received;
        // Accepting ends the event's way up through the parents. An event that the form or one of
        // its children accepted does not get this far and is not counted.
        event->accept();
    }
};

} // namespace

class TestUsbForms : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }
    // Qt Test runs init() and cleanup() around every data row, so each row gets a profile of its
    // own. That matters where a test stores a setting, as daylightSaving() does; cleanup() also
    // runs after a failure.
    void init() { m_profile = std::make_unique<StoreTestProfile>(false); }
    void cleanup() { m_profile.reset(); }

    void capabilities_data();
    void capabilities();
    void modelContainer();
    void roundTripEveryModel_data();
    void roundTripEveryModel();
    void loadedValuesNoItemCarries();
    void logCycleMode();
    void startDelayLock();
    void basicChecks_data();
    void basicChecks();
    void levelCoupling();
    void limitMirror();
    void loadingAlarmChoice();
    void writingUnusedLevels();
    void stopModeAndDisplayTime();
    void timeZone();
    void daylightSaving();
    void preset();
    void horizontalSwipes_data();
    void horizontalSwipes();
    void narrowFormsShowEveryText_data();
    void narrowFormsShowEveryText();

private:
    std::unique_ptr<StoreTestProfile> m_profile;
};

void TestUsbForms::capabilities_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<quint32>("protocol");
    // Expected: log cycle, USB stop, display times, LED, show time, multi boot, loop when
    // full, humidity calibration, humidity levels, password.
    QTest::addColumn<QList<bool>>("enabled");
    QTest::addColumn<QList<int>>("displayTimes");
    QTest::newRow("ZI-4 Dad") << u"ZI4DadUsb"_s << 3u
                              << QList<bool>{false, false, false, true, false, true, false, false, true}
                              << QList<int>{1, 2, 4, 15};
    QTest::newRow("disposable") << u"KQ18"_s << 0u << QList<bool>{true, true, false, false, false, false, false, false, false}
                                << QList<int>{1, 2, 3, 4, 15};
    // This row and the next use the same model and differ in the protocol alone. The LED pop-up is
    // the one control whose state changes between them.
    QTest::newRow("LED model, protocol 2") << u"Mirex5T"_s << 2u
                                           << QList<bool>{true, true, false, false, true, true, false, false, true}
                                           << QList<int>{};
    QTest::newRow("LED model, protocol 3") << u"Mirex5T"_s << 3u
                                           << QList<bool>{true, true, true, false, true, true, false, false, true}
                                           << QList<int>{};
    QTest::newRow("humidity") << u"MirEX8TH"_s << 2u << QList<bool>{true, true, false, false, true, true, true, true, true}
                              << QList<int>{};
}

void TestUsbForms::capabilities()
{
    QFETCH(QString, model);
    QFETCH(quint32, protocol);
    QFETCH(QList<bool>, enabled);
    QFETCH(QList<int>, displayTimes);
    UsbFormRig rig;
    const DevicePtr device = UsbFormRig::device(model);
    // The protocol takes part in deciding which controls are enabled, so it has to be set before
    // the device is shown.
    device->config->protolVer = protocol;
    device->config->TempAlarmType = 2;
    rig.show(device);
    // Levels are switched on as the user would, so that the humidity rows' rule shows.
    rig.more->alarms()->alarmMuli()->click();

    // Position by position the partner of the "enabled" column: log-cycle choice, USB stop, LED,
    // display time, multiple start, loop when full, humidity calibration, humidity level and
    // password. A control added here needs an entry in every row as well.
    const QList<bool> actual{rig.basic->radio2()->isEnabled(),
                             rig.more->usbStopButton()->isEnabled(),
                             rig.more->ledPopButton()->isEnabled(),
                             rig.more->showTime()->isEnabled(),
                             rig.more->multiBoot()->isEnabled(),
                             rig.more->loopWhenFull()->isEnabled(),
                             rig.more->calibrationHumi()->isEnabled(),
                             rig.more->alarms()->row(Level::HH).check->isEnabled(),
                             rig.more->setPassword()->isEnabled()};
    QCOMPARE(actual, enabled);
    QCOMPARE(usbValues(rig.more->showTime()), displayTimes);
    if (!device->hasHumidity())
        QVERIFY(rig.more->calibrationHumi()->text().isEmpty());
}

void TestUsbForms::modelContainer()
{
    // One rig goes through three models in turn, so that anything the forms fail to reset from the
    // model before shows up.
    UsbFormRig rig;
    // The ZI-4 Dad: no 45 s display time, tones enabled although the container is hidden.
    const DevicePtr zi4 = UsbFormRig::device(u"ZI4DadHUsb"_s);
    rig.show(zi4);
    QVERIFY(rig.more->hideContainerView()->isHidden());
    QVERIFY(rig.more->keyPromptTonePopButton()->isEnabled());
    QVERIFY(rig.more->voiceAlarmPopButton()->isEnabled());
    QVERIFY(!rig.more->backLightTimePopButton()->isEnabled());

    // The HDQ-8A shows its container with its own probe types, 144 points high in a wide form
    // (two options to a line).
    const DevicePtr hdq = UsbFormRig::device(u"HDQ_8A"_s);
    // The mode is part of the configuration and must be set before show(), which chooses the
    // controls by it.
    hdq->config->mode = DeviceConfig::ModeD008;
    rig.show(hdq);
    // Heights are final only after layout, so the page gets its size, is shown and has its events
    // processed before the container is measured. The width matters as well: 144 holds for the
    // arrangement with two options to a line.
    rig.page.resize(1000, 800);
    rig.more->setGeometry(rig.page.rect());
    rig.page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&rig.page, TestSupport::kPatienceMs));
    QApplication::processEvents();
    QVERIFY(!rig.more->hideContainerView()->isHidden());
    QCOMPARE(rig.more->hideContainerView()->height(), 144);
    QCOMPARE(usbValues(rig.more->probeType()), (QList<int>{0, 1, 2}));
    QVERIFY(rig.more->probeType()->isEnabled());
    QVERIFY(rig.more->backLightTimePopButton()->isEnabled());
    // The log-cycle choice comes back for a model after a ZI-4 Dad.
    QVERIFY(rig.basic->radio2()->isEnabled());

    // DE-5+: the humidity probe type is always written as 0.
    const DevicePtr de5 = UsbFormRig::device(u"KQ5"_s);
    de5->config->TProbeType = 1;
    de5->config->HProbeType = 1;
    rig.show(de5);
    // The loaded type is 1 and generate() starts from a configuration that holds 1, so a 0 can
    // come only from the form writing it.
    QCOMPARE(rig.generate(*de5->config).HProbeType, std::optional<qint64>(0));
}

void TestUsbForms::roundTripEveryModel_data()
{
    QTest::addColumn<QString>("model");
    // Makes one object of every known class and keeps the names of those that are USB devices. A
    // new USB model is thereby tested without a change here.
    for (const QString &name : DeviceClasses::modelClassNames()) {
        if (std::dynamic_pointer_cast<UsbDevice>(DeviceClasses::create(name)))
            QTest::newRow(qPrintable(name)) << name;
    }
}

// Loading a logger's settings and writing them back without touching a control sends the
// logger the same settings block (the logger clock apart).
void TestUsbForms::roundTripEveryModel()
{
    QFETCH(QString, model);
    const DevicePtr device = UsbFormRig::device(model);
    const quint16 mode = model == u"HDQ_8A"_s ? quint16(DeviceConfig::ModeD008) : quint16(0);
    const UsbLoggerImage image = SimulatedUsbLogger::imageFor(model, 0, mode);
    // The simulated logger's settings block is decoded the way a read would be, which gives a
    // configuration that suits this model and mode before richConfig() changes it.
    const DeviceConfig read = DeviceConfig::initWithBuf(image.settings, device->hasHumidity(), device->descriptor());
    *device->config = richConfig(*device, read);
    // In interval mode the form writes the model's own capacity, so the expected configuration
    // must hold the same number. For a model that reports none, the capacity decoded from the
    // block stays.
    if (device->deviceCapaticy() > 0)
        device->config->Capaticy = device->deviceCapaticy();
    // A copy is taken before the forms see the device, because loading may change the device's
    // configuration; daylightSaving() shows such a case.
    const DeviceConfig original = *device->config;

    UsbFormRig rig;
    rig.show(device);
    // Generating starts from scrambled values, not from the originals. Otherwise a field that the
    // forms forget to write would still hold the right value and the test would pass.
    DeviceConfig generated = rig.generate(scrambled(original));
    QVERIFY(generated.deviceTime);
    // The clock is made from the present time and cannot equal the loaded one. Once it is known to
    // be set, it is evened out so that it does not appear as a difference.
    generated.deviceTime = original.deviceTime;

    // Both blocks start as zeros, so bytes that toBuf() leaves alone compare equal.
    QByteArray before(DeviceConfig::UsbBlockSize, '\0');
    QByteArray after(DeviceConfig::UsbBlockSize, '\0');
    original.toBuf(before, device->descriptor());
    generated.toBuf(after, device->descriptor());
    QStringList differences;
    // All differing bytes are gathered before the check fails, each with its offset and its old
    // and new value in hexadecimal. One run thus shows everything that is wrong with a model.
    for (int i = 0; i < before.size(); ++i) {
        if (before[i] != after[i])
            differences.append(u"%1: %2 -> %3"_s.arg(i).arg(quint8(before[i]), 2, 16).arg(quint8(after[i]), 2, 16));
    }
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join(u"; "_s)));
    // Three durations are also checked in full seconds: 1 h 2 min 5 s, 1 min 5 s, and 25 h, which
    // is more than the hour list holds.
    QCOMPARE(generated.StartDelay, std::optional<qint64>(3725));
    QCOMPARE(generated.TempAlarmHighDelay1, std::optional<qint64>(65));
    QCOMPARE(generated.TempAlarmHighDelay2, std::optional<qint64>(90000));
}

// Values no item carries keep their exact value; a list the model removed writes its default.
void TestUsbForms::loadedValuesNoItemCarries()
{
    UsbFormRig rig;
    const DevicePtr device = UsbFormRig::device(u"MirEX8TH"_s);
    // A reference, so what is set here goes into the very object that show() loads.
    DeviceConfig &config = *device->config;
    config.StartMode = 1;
    config.StartDelay = 3725;
    config.PDFLanguage = 7;
    config.Interval = 905;
    rig.show(device);
    // 3725 = 1 * 3600 + 2 * 60 + 5. Hours and minutes have items of their own, but 5 lies between
    // 0 and 10, so the load adds an item for it.
    QCOMPARE(getSelectOption(rig.basic->delayH()), 1);
    QCOMPARE(getSelectOption(rig.basic->delayM()), 2);
    QCOMPARE(getSelectOption(rig.basic->delayS()), 5);
    QVERIFY(LoadedOptions::isLoadedExtra(rig.basic->delayS(), rig.basic->delayS()->currentIndex()));
    const DeviceConfig written = rig.generate(config);
    // The language code 7 and the interval of 905 s (15 min 5 s) must come back just as exactly,
    // not moved to the nearest item.
    QCOMPARE(written.StartDelay, std::optional<qint64>(3725));
    QCOMPARE(written.PDFLanguage, std::optional<qint64>(7));
    QCOMPARE(written.Interval, std::optional<qint64>(905));

    // The next logger's load drops the extra items of the last one.
    const DevicePtr next = UsbFormRig::device(u"MirEX8TH"_s);
    next->config->StartMode = 1;
    next->config->StartDelay = 60;
    rig.show(next);
    // The 5 added for the first logger is gone and the list is back to its six regular steps.
    QCOMPARE(usbValues(rig.basic->delayS()), (QList<int>{0, 10, 20, 30, 40, 50}));
    QCOMPARE(rig.generate(*next->config).StartDelay, std::optional<qint64>(60));
}

void TestUsbForms::logCycleMode()
{
    UsbFormRig rig;
    const DevicePtr device = UsbFormRig::device(u"MirEX8TH"_s); // 16000 records
    device->config->Interval = 60;
    rig.show(device);
    // 16000 records have 15999 gaps of 60 s, which is 959940 s.
    QCOMPARE(rig.basic->logCycleLabel()->text(), u"11D 2H 39M 0S"_s);
    // The page is not on screen in this test, so isVisible() would be false for any widget.
    // isVisibleTo() asks whether it would show if the form did.
    QVERIFY(!rig.basic->logCycleDay()->isVisibleTo(rig.basic));

    rig.basic->radio2()->click();
    QVERIFY(!rig.basic->intervalM()->isEnabled());
    // For 90 days and 16000 records the log-cycle table gives 10 minutes and 12961 records. The
    // interval pop-ups follow the table, and the count replaces the model's capacity when the
    // configuration is written.
    usbChoose(rig.basic->logCycleDay(), 90);
    QCOMPARE(getSelectOption(rig.basic->intervalH()), 0);
    QCOMPARE(getSelectOption(rig.basic->intervalM()), 10);
    QCOMPARE(getSelectOption(rig.basic->intervalS()), 0);
    DeviceConfig written = rig.generate(*device->config);
    QCOMPARE(written.Interval, std::optional<qint64>(600));
    QCOMPARE(written.Capaticy, std::optional<qint64>(12961));
    // Clicking the chosen mode again keeps it.
    rig.basic->radio2()->click();
    QVERIFY(rig.basic->radio2()->isChecked());

    // Loading while the log cycle is chosen replaces the interval by the table's.
    DeviceConfig other = *device->config;
    other.Interval = 300;
    // The template asks for 300 s, but with the log cycle still chosen the 10 minutes from the
    // table must remain.
    rig.basic->loadConfig(other);
    QCOMPARE(getSelectOption(rig.basic->intervalM()), 10);

    // Interval mode writes the model's capacity, whatever the interval.
    rig.basic->radio1()->click();
    usbChoose(rig.basic->intervalH(), 24);
    usbChoose(rig.basic->intervalM(), 59);
    usbChoose(rig.basic->intervalS(), 50);
    written = rig.generate(*device->config);
    // 24 h 59 min 50 s is 89990 s. Unlike the start delay, the interval keeps its minutes and
    // seconds at 24 hours.
    QCOMPARE(written.Interval, std::optional<qint64>(24 * 3600 + 59 * 60 + 50));
    QCOMPARE(written.Capaticy, std::optional<qint64>(16000));
    QVERIFY(!rig.basic->firstFailure());

    // A capacity without a row gives no interval, which the check refuses.
    UsbFormRig small;
    // A second rig, so that no log cycle or interval from the first one can stand in for the
    // missing table row.
    small.show(UsbFormRig::device(u"KQ11"_s)); // 8000 records
    small.basic->radio2()->click();
    usbChoose(small.basic->logCycleDay(), 30);
    QCOMPARE(small.basic->firstFailure(), std::optional<QString>(u"记录间隔不能为0"_s));
    // Starts from an empty configuration, so an empty capacity means that the form put no count
    // in, neither one from the table nor the model's 8000.
    QCOMPARE(small.generate(DeviceConfig()).Capaticy, std::nullopt);
}

void TestUsbForms::startDelayLock()
{
    UsbFormRig rig;
    const DevicePtr device = UsbFormRig::device(u"MirEX8TH"_s);
    device->config->StartMode = 1;
    // 1 h 2 min, so there are minutes on display that the lock has to bring back to 0.
    device->config->StartDelay = 3600 + 120;
    rig.show(device);
    QVERIFY(rig.basic->delayM()->isEnabled());
    // At 24 hours the delay is at its limit: minutes and seconds go to 0 and are locked, which
    // leaves exactly 86400 s. One hour less opens them again.
    usbChoose(rig.basic->delayH(), 24);
    QCOMPARE(getSelectOption(rig.basic->delayM()), 0);
    QCOMPARE(getSelectOption(rig.basic->delayS()), 0);
    QVERIFY(!rig.basic->delayM()->isEnabled());
    QVERIFY(!rig.basic->delayS()->isEnabled());
    QCOMPARE(rig.generate(*device->config).StartDelay, std::optional<qint64>(86400));
    usbChoose(rig.basic->delayH(), 23);
    QVERIFY(rig.basic->delayM()->isEnabled());

    // A delay of 24 h 30 min loaded from a logger is locked but written back as it was.
    const DevicePtr longer = UsbFormRig::device(u"MirEX8TH"_s);
    longer->config->StartMode = 1;
    // 88200 s = 24 h + 30 min, which the lock would not let a user choose. Loading must not reset
    // the minutes as choosing 24 hours does.
    longer->config->StartDelay = 88200;
    rig.show(longer);
    QVERIFY(!rig.basic->delayM()->isEnabled());
    QCOMPARE(rig.generate(*longer->config).StartDelay, std::optional<qint64>(88200));
    // Returns to the ordinary delay of 3720 s, so the 0 expected below has to come from the change
    // of start mode.
    rig.show(device);

    // Timed start: the picker instead of the delay; a delay is written as 0.
    usbChoose(rig.basic->startMode(), 2);
    QVERIFY(rig.basic->startTime()->isEnabled());
    QVERIFY(!rig.basic->delayH()->isEnabled());
    // isHidden() reports the widget's own state and therefore works although the page is not on
    // screen.
    QVERIFY(rig.basic->delayBox()->isHidden());
    QCOMPARE(rig.generate(*device->config).StartDelay, std::optional<qint64>(0));
}

void TestUsbForms::basicChecks_data()
{
    QTest::addColumn<QString>("tripNo");
    QTest::addColumn<QString>("tripDesc");
    QTest::addColumn<int>("startMode");
    // How far the chosen start lies ahead of the form's clock. It matters to the rows with start
    // mode 2; those with mode 1 have no start time to check.
    QTest::addColumn<int>("aheadMs");
    QTest::addColumn<QString>("message");
    QTest::newRow("all pass") << u"1234567"_s << QString(99, u'x') << 1 << 0 << QString();
    QTest::newRow("trip number of 8") << u"12345678"_s << QString() << 1 << 0 << u"行程编码长度不能大于7"_s;
    QTest::newRow("description of 100") << QString() << QString(100, u'x') << 1 << 0 << u"行程描述长度不能大于99"_s;
    QTest::newRow("forbidden text") << QString() << u"lot（4）"_s << 1 << 0 << u"行程描述不能输入非法字符"_s;
    QTest::newRow("timed start 59.9 s ahead") << QString() << QString() << 2 << 59900 << u"启动时间必须晚于当前时间一分钟"_s;
    // Exactly one minute ahead is accepted, 100 ms less is not.
    QTest::newRow("timed start 60 s ahead") << QString() << QString() << 2 << 60000 << QString();
}

void TestUsbForms::basicChecks()
{
    QFETCH(QString, tripNo);
    QFETCH(QString, tripDesc);
    QFETCH(int, startMode);
    QFETCH(int, aheadMs);
    QFETCH(QString, message);
    UsbFormRig rig;
    const DevicePtr device = UsbFormRig::device(u"MirEX8TH"_s);
    device->config->Interval = 60;
    rig.show(device);
    const QDateTime now(QDate(2026, 5, 4), QTime(10, 0, 0));
    // The form asks this function for the present time, so the test does not depend on how long it
    // takes to run.
    rig.basic->setClock([now] { return now; });
    rig.basic->tripNo()->setText(tripNo);
    rig.basic->tripDesc()->setText(tripDesc);
    usbChoose(rig.basic->startMode(), startMode);
    // The picker holds whole seconds: the clock moves instead.
    rig.basic->startTime()->setInstant(now.addSecs(60));
    // The start is fixed at now + 60 s and the clock is placed aheadMs before it. For 59900 the
    // clock reads now + 100 ms, for 60000 exactly now.
    rig.basic->setClock([now, aheadMs] { return now.addMSecs(60000 - aheadMs); });
    // Has to exist before checkConfig() is called, as it records alerts only during its own
    // lifetime.
    AlertCatcher alerts;
    QCOMPARE(rig.basic->checkConfig(), message.isEmpty());
    // Comparing the whole list also proves that a failure brings up one alert, not several, and
    // that a pass brings up none.
    QCOMPARE(alerts.messages, message.isEmpty() ? QStringList{} : QStringList{message});
}

void TestUsbForms::levelCoupling()
{
    UsbFormRig rig;
    const DevicePtr device = UsbFormRig::device(u"MirEX8TH"_s);
    // 0 loads as "no alarm", where the level check boxes are disabled until multiple alarms are
    // chosen.
    device->config->TempAlarmType = 0;
    rig.show(device);
    UsbAlarmLevels *alarms = rig.more->alarms();
    QVERIFY(alarms->alarmNo()->isChecked());
    QVERIFY(!alarms->row(Level::H1).check->isEnabled());
    alarms->alarmMuli()->click();
    QVERIFY(alarms->row(Level::H1).check->isEnabled());
    QVERIFY(alarms->row(Level::HH).check->isEnabled());

    // L1 cannot be on without H1, so clicking it switches H1 on too. From there each level opens
    // the next: H1 makes H2 available, and H2 makes H3 available.
    alarms->row(Level::L1).check->click();
    QVERIFY(alarms->row(Level::H1).check->isChecked());
    QVERIFY(alarms->row(Level::H1).value->isEnabled());
    QVERIFY(alarms->row(Level::H2).check->isEnabled());
    alarms->row(Level::H2).check->click();
    QVERIFY(alarms->row(Level::H3).check->isEnabled());
    alarms->row(Level::H3).check->click();
    // Gives H3 a value, so that the clearing checked below has something to clear.
    typeInto(alarms->row(Level::H3).value, u"30"_s);

    // H1 carries the other temperature levels. Switching it off takes L1, H2 and H3 with it,
    // disables their values, closes H2 and H3 again and empties the text of H3.
    alarms->row(Level::H1).check->click();
    for (Level level : {Level::H1, Level::L1, Level::H2, Level::H3}) {
        QVERIFY(!alarms->row(level).check->isChecked());
        QVERIFY(!alarms->row(level).value->isEnabled());
    }
    QVERIFY(!alarms->row(Level::H2).check->isEnabled());
    QVERIFY(!alarms->row(Level::H3).check->isEnabled());
    QVERIFY(alarms->row(Level::H3).value->text().isEmpty());

    // The humidity pair is coupled too; a 0xD008 logger has none to offer.
    alarms->row(Level::HL).check->click();
    QVERIFY(alarms->row(Level::HH).check->isChecked());
    const DevicePtr d008 = UsbFormRig::device(u"MirEX8TH"_s);
    // The same model as before, so the mode alone makes the difference to the humidity pair.
    d008->config->mode = DeviceConfig::ModeD008;
    d008->config->TempAlarmType = 2;
    rig.show(d008);
    QVERIFY(!rig.more->alarms()->row(Level::HH).check->isEnabled());
}

void TestUsbForms::limitMirror()
{
    UsbFormRig rig;
    const DevicePtr device = UsbFormRig::device(u"MirEX8TH"_s);
    device->config->TempAlarmType = 0;
    rig.show(device);
    UsbAlarmLevels *alarms = rig.more->alarms();

    // Typing a basic limit switches to multiple alarms with H1 on.
    typeInto(rig.basic->highAlertTF(), u"8"_s);
    QVERIFY(alarms->alarmMuli()->isChecked());
    QVERIFY(alarms->row(Level::H1).check->isChecked());
    // L1 is switched on as well although just the high limit was typed: the basic form's two
    // limits stand for the pair H1 and L1.
    QVERIFY(alarms->row(Level::L1).check->isChecked());
    QCOMPARE(alarms->row(Level::H1).value->text(), u"8"_s);
    // Every keystroke in the advanced field reaches the basic one.
    typeInto(alarms->row(Level::H1).value, u"8.5"_s);
    // The text is carried over as typed, not reformatted through a number.
    QCOMPARE(rig.basic->highAlertTF()->text(), u"8.5"_s);
    typeInto(alarms->row(Level::L1).value, u"-2"_s);
    QCOMPARE(rig.basic->lowAlertTF()->text(), u"-2"_s);
    // Clearing the level clears the mirrors.
    alarms->row(Level::H1).check->click();
    // Only H1 was clicked, but it takes L1 along, so both basic limits become empty.
    QVERIFY(rig.basic->highAlertTF()->text().isEmpty());
    QVERIFY(rig.basic->lowAlertTF()->text().isEmpty());
    // Emptying both basic fields chooses no alarm.
    typeInto(rig.basic->highAlertTF(), u"5"_s);
    // The low limit is already empty at this point, so removing the 5 leaves both fields empty.
    typeInto(rig.basic->highAlertTF(), QString());
    QVERIFY(alarms->alarmNo()->isChecked());
}

void TestUsbForms::loadingAlarmChoice()
{
    UsbFormRig rig;
    const DevicePtr device = UsbFormRig::device(u"MirEX8TH"_s); // protocol generation 0: S = 300
    DeviceConfig &config = *device->config;
    config.TempAlarmType = 0;
    // A limit left in a configuration without alarms must not reach the form: H1 stays unchecked
    // and empty.
    config.TempAlarmHigh1 = 25;
    rig.show(device);
    QVERIFY(!rig.more->alarms()->row(Level::H1).check->isChecked());
    QVERIFY(rig.more->alarms()->row(Level::H1).value->text().isEmpty());

    // Codes other than the 2 that the form writes itself, so that it shows whether the loaded ones
    // are kept.
    config.TempAlarmType = 1;
    config.HumiAlarmType = 3;
    config.TempAlarmHigh1 = 10;
    // Only the integer part is compared with the sentinel: 300.5 counts as 300 and the level as
    // unused. For low levels the sentinel is negative, as with L1 here.
    config.TempAlarmHigh3 = 300.5; // the sentinel's integer part: not in use
    config.TempAlarmLow1 = -300;
    config.TempAlarmHigh2 = 25.5;
    config.TempAlarmHighDelay2 = 65;
    rig.show(device);
    UsbAlarmLevels *alarms = rig.more->alarms();
    QVERIFY(alarms->alarmMuli()->isChecked());
    QVERIFY(alarms->row(Level::H1).check->isChecked());
    QVERIFY(!alarms->row(Level::L1).check->isChecked());
    QVERIFY(!alarms->row(Level::H3).check->isChecked());
    QVERIFY(alarms->row(Level::H2).check->isChecked());
    QCOMPARE(alarms->row(Level::H2).value->text(), u"25.5"_s);
    // The delay of 65 s is split into 1 minute and 5 seconds.
    QCOMPARE(getSelectOption(alarms->row(Level::H2).minutes), 1);
    QCOMPARE(getSelectOption(alarms->row(Level::H2).seconds), 5);
    // The logger's own alarm-type codes go back while the choice is unchanged.
    const DeviceConfig written = rig.generate(config);
    QCOMPARE(written.TempAlarmType, std::optional<qint64>(1));
    QCOMPARE(written.HumiAlarmType, std::optional<qint64>(3));
    QCOMPARE(written.TempAlarmHighDelay2, std::optional<qint64>(65));
    // Once the user chose no alarm and multiple alarms again, the form's codes are written.
    alarms->alarmNo()->click();
    alarms->alarmMuli()->click();
    // The configuration passed in still holds 1. Touching the choice makes the form write its own
    // code even though the user ended where the loaded configuration began.
    QCOMPARE(rig.generate(config).TempAlarmType, std::optional<qint64>(2));

    // A ZI-4 Dad keeps a level found in use editable, its check box disabled.
    const DevicePtr zi4 = UsbFormRig::device(u"ZI4DadUsb"_s);
    zi4->config->TempAlarmType = 2;
    zi4->config->TempAlarmHigh1 = 8;
    zi4->config->TempAlarmLow1 = 2;
    zi4->config->TempAlarmHigh2 = 12;
    rig.show(zi4);
    QVERIFY(rig.more->alarms()->row(Level::H2).check->isChecked());
    QVERIFY(!rig.more->alarms()->row(Level::H2).check->isEnabled());
    QVERIFY(rig.more->alarms()->row(Level::H2).value->isEnabled());
}

void TestUsbForms::writingUnusedLevels()
{
    UsbFormRig rig;
    // A model that keeps ±400 whatever its protocol generation.
    QString model;
    // Takes the first USB model without humidity whose unused limit is 400, instead of naming one
    // here.
    for (const QString &name : DeviceClasses::modelClassNames()) {
        const DevicePtr candidate = DeviceClasses::create(name);
        if (std::dynamic_pointer_cast<UsbDevice>(candidate) && !candidate->hasHumidity() && candidate->alarmNoMax() == 400) {
            model = name;
            break;
        }
    }
    // If no class meets the condition, a fixed model is used. The expectations stay right because
    // they are read from the device and not written as 400.
    const DevicePtr device = UsbFormRig::device(model.isEmpty() ? u"MirEX8T"_s : model);
    device->config->TempAlarmType = 2;
    device->config->TempAlarmHigh1 = 8;
    device->config->TempAlarmLow1 = 2;
    rig.show(device);
    const double high = device->alarmNoMax();
    const double low = device->alarmNoMin();
    DeviceConfig written = rig.generate(*device->config);
    QCOMPARE(written.TempAlarmHigh1, std::optional<double>(8));
    // H2 and L2 were not set, so they get the model's unused limits: the high one for high levels,
    // the low one for low levels. The humidity levels are treated alike although this model has no
    // humidity.
    QCOMPARE(written.TempAlarmHigh2, std::optional<double>(high));
    QCOMPARE(written.TempAlarmLow2, std::optional<double>(low));
    QCOMPARE(written.HumiAlarmHigh, std::optional<double>(high));
    QCOMPARE(written.HumiAlarmLow, std::optional<double>(low));
    QCOMPARE(written.TempAlarmType, std::optional<qint64>(2));

    // No alarm: every limit unused, types and delays 0, whatever the fields held.
    rig.more->alarms()->alarmNo()->click();
    // The configuration passed in still holds 8 and 2 as limits, so the form has to overwrite them
    // and not merely leave them out.
    written = rig.generate(*device->config);
    QCOMPARE(written.TempAlarmType, std::optional<qint64>(0));
    QCOMPARE(written.HumiAlarmType, std::optional<qint64>(0));
    QCOMPARE(written.TempAlarmHigh1, std::optional<double>(high));
    QCOMPARE(written.TempAlarmLow1, std::optional<double>(low));
    QCOMPARE(written.TempAlarmHighDelay1, std::optional<qint64>(0));
    QCOMPARE(written.TH1Type, std::optional<qint64>(0));
}

void TestUsbForms::stopModeAndDisplayTime()
{
    UsbFormRig rig;
    const DevicePtr device = UsbFormRig::device(u"MirEX8TH"_s);
    DeviceConfig &config = *device->config;
    config.StopMode = 1;
    rig.show(device);
    QCOMPARE(getSelectOption(rig.more->stopByButton()), 1);
    // Writing adds the bit of value 2 to the choice: 1 becomes 3, and the 0 loaded next becomes 2.
    QCOMPARE(rig.generate(config).StopMode, std::optional<qint64>(3));
    config.StopMode = 0;
    rig.show(device);
    QCOMPARE(rig.generate(config).StopMode, std::optional<qint64>(2));
    // Bits the form does not show stay as the logger held them.
    config.StopMode = 5;
    rig.show(device);
    QCOMPARE(rig.generate(config).StopMode, std::optional<qint64>(7));

    // A model whose display-time list is removed writes 1.
    const DevicePtr removed = UsbFormRig::device(u"Mirex5T"_s);
    QVERIFY(removed->isRemoveShowTime());
    // Any value other than 1 would do; it must not find its way through a form whose list is
    // empty.
    removed->config->TimeShow = 9;
    rig.show(removed);
    QCOMPARE(rig.more->showTime()->count(), 0);
    QCOMPARE(rig.generate(*removed->config).TimeShow, std::optional<qint64>(1));

    // Password: cleared check box writes an empty password, switched off.
    const DevicePtr protectedLogger = UsbFormRig::device(u"Mirex5T"_s);
    protectedLogger->config->isPasswordEnable = 1;
    protectedLogger->config->Password = u"135790"_s;
    rig.show(protectedLogger);
    QVERIFY(rig.more->setPassword()->isChecked());
    QCOMPARE(rig.more->password()->text(), u"135790"_s);
    rig.more->setPassword()->click();
    QVERIFY(!rig.more->password()->isEnabled());
    const DeviceConfig written = rig.generate(*protectedLogger->config);
    // An empty password that is present, not a missing one: the optional has to hold a value so
    // that the old password is replaced.
    QCOMPARE(written.Password, std::optional<QString>(QString()));
    QCOMPARE(written.isPasswordEnable, std::optional<qint64>(0));
}

void TestUsbForms::timeZone()
{
    UsbFormRig rig;
    const DevicePtr device = UsbFormRig::device(u"MirEX8TH"_s);
    device->config->TimeZone = 8;
    device->config->TimeZoneMin = 0;
    device->config->StartMode = 2;
    // Midnight UTC, which makes the picker's time equal to the zone's offset: 08:00 at UTC+08:00
    // and 05:45 at UTC+05:45.
    device->config->StartTime = QDateTime(QDate(2026, 6, 1), QTime(0, 0), QTimeZone::utc());
    rig.show(device);
    QCOMPARE(rig.basic->timeZoneButton()->text(), u"(UTC+08:00)"_s);
    // The picker shows the start in the logger's zone.
    QCOMPARE(rig.basic->startTime()->time(), QTime(8, 0));

    device->config->TimeZone = 19;
    device->config->TimeZoneMin = 30;
    rig.show(device);
    QCOMPARE(rig.basic->timeZoneButton()->text(), u"(UTC-05:30)"_s);
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const DeviceConfig written = rig.generate(*device->config);
    QCOMPARE(written.TimeZone, std::optional<qint64>(19));
    QCOMPARE(written.TimeZoneMin, std::optional<qint64>(30));
    // Its local reading is 5.5 hours behind UTC.
    const QDateTime clock = *written.deviceTime;
    // Takes the date and time that the clock shows locally and labels them as UTC. The distance
    // from the real UTC time is then the logger's offset, whatever zone the computer is in.
    const QDateTime wall(clock.toLocalTime().date(), clock.toLocalTime().time(), QTimeZone::utc());
    // The expected distance is -19800 s, so adding 5 h 30 min should leave about 0. Two seconds
    // are allowed for the time between the two clock readings.
    QVERIFY(qAbs(before.secsTo(wall) + 5 * 3600 + 1800) <= 2);
    QCOMPARE(written.StartTime->toUTC(), QDateTime(QDate(2026, 6, 1), QTime(0, 0), QTimeZone::utc()));

    // Picking a zone: the button and the picker's zone follow; the start instant stays.
    QString preselected;
    // Replaces the zone dialog with one that answers at once, so the choice has been applied by
    // the time click() returns. It also notes which zone the form offers as the current one.
    UsbTimeZone::setPicker([&](QWidget *, const QString &current, std::function<void(const UsbTimeZone::Choice &)> done) {
        preselected = current;
        done({5, 45, u"(UTC+05:45)"_s});
    });
    rig.basic->timeZoneButton()->click();
    // The replacement refers to the local variable preselected, so it is removed as soon as it has
    // served.
    UsbTimeZone::setPicker({});
    QCOMPARE(preselected, u"(UTC-05:30)"_s);
    QCOMPARE(rig.basic->timeZoneButton()->text(), u"(UTC+05:45)"_s);
    // The button belongs to the basic form, but the advanced form holds the chosen zone; the
    // choice has to arrive in both.
    QCOMPARE(rig.more->zoneSelectHours(), std::optional<qint64>(5));
    QCOMPARE(rig.basic->startTime()->time(), QTime(5, 45));
    QCOMPARE(rig.generate(*device->config).StartTime->toUTC(), QDateTime(QDate(2026, 6, 1), QTime(0, 0), QTimeZone::utc()));

    // An answer without its numbers changes nothing.
    AlertCatcher alerts;
    rig.more->applyTimeZoneChoice({std::nullopt, 0, u"(UTC+01:00)"_s});
    // The first answer lacks the hours, the second the label. Each brings up its own alert, hence
    // two equal messages below.
    rig.more->applyTimeZoneChoice({1, 0, QString()});
    QCOMPARE(alerts.messages, QStringList(2, u"选择的时区解析异常,请重新选择"_s));
    QCOMPARE(rig.basic->timeZoneButton()->text(), u"(UTC+05:45)"_s);

    // A zone without a code keeps the title and writes back what was loaded.
    device->config->TimeZone = 30;
    // No label exists for this pair: hour indexes end at 23, and 10 minutes is not a quarter of an
    // hour.
    device->config->TimeZoneMin = 10;
    rig.show(device);
    QCOMPARE(rig.basic->timeZoneButton()->text(), u"(UTC+05:45)"_s);
    QCOMPARE(rig.generate(*device->config).TimeZone, std::optional<qint64>(30));
}

void TestUsbForms::daylightSaving()
{
    UsbFormRig rig;
    const DevicePtr device = UsbFormRig::device(u"MirEX8TH"_s);
    rig.show(device);
    usbChoose(rig.basic->daylightSaving(), 1);
    // The choice goes to the application's settings at once, while the device's configuration
    // still has no value of its own.
    QCOMPARE(QSettings().value(u"QVSupportDST_"_s).toInt(), 1);
    QCOMPARE(device->config->DaylightSaving, std::nullopt);
    // A logger without a choice of its own shows the stored one; a template does not change it.
    const DevicePtr next = UsbFormRig::device(u"MirEX8TH"_s);
    rig.show(next);
    QCOMPARE(next->config->DaylightSaving, std::optional<qint64>(1));
    DeviceConfig templateConfig;
    // The opposite of the stored choice, so that the test can tell whether the template was
    // followed. The trip number beside it proves that the rest of the template was loaded.
    templateConfig.DaylightSaving = 0;
    templateConfig.TravelNum = u"TPL"_s;
    rig.basic->loadConfig(templateConfig);
    QCOMPARE(getSelectOption(rig.basic->daylightSaving()), 1);
    QCOMPARE(rig.basic->tripNo()->text(), u"TPL"_s);

    // Synchronising with the local zone locks the option.
    QVERIFY(QVUserManager::shareInstance()->setIsSyncLocalTimeZone(true));
    // Posted after the setting is stored, so that whatever handles it finds the new value.
    NotificationCenter::sharedInstance().post(u"isSyncLocalTimeZone"_s);
    QVERIFY(!rig.basic->daylightSaving()->isEnabled());
    // Switching back checks that the lock is released, and it leaves the shared user manager
    // without the synchronisation that this test turned on.
    QVERIFY(QVUserManager::shareInstance()->setIsSyncLocalTimeZone(false));
    NotificationCenter::sharedInstance().post(u"isSyncLocalTimeZone"_s);
    QVERIFY(rig.basic->daylightSaving()->isEnabled());
}

void TestUsbForms::preset()
{
    UsbFormRig rig;
    const DevicePtr device = UsbFormRig::device(u"MirEX8TH"_s);
    // Starts without alarms, so the preset itself has to switch multiple alarms on.
    device->config->TempAlarmType = 0;
    rig.show(device);
    // In order: interval, start delay and alarm delay in minutes, then the high and the low limit.
    // 75 minutes are written as 4500 s, and the 30 minutes apply to both H1 and L1.
    rig.basic->applicationCategoryConfig({90, 75, 30, 8.9, 2});
    const DeviceConfig written = rig.generate(*device->config);
    QCOMPARE(written.Interval, std::optional<qint64>(90 * 60));
    QCOMPARE(written.StartMode, std::optional<qint64>(1));
    QCOMPARE(written.StartDelay, std::optional<qint64>(75 * 60));
    QCOMPARE(written.TempAlarmType, std::optional<qint64>(2));
    QCOMPARE(written.TempAlarmHigh1, std::optional<double>(8.9));
    QCOMPARE(written.TempAlarmLow1, std::optional<double>(2));
    QCOMPARE(written.TempAlarmHighDelay1, std::optional<qint64>(30 * 60));
    QCOMPARE(written.TempAlarmLowDelay1, std::optional<qint64>(30 * 60));
}


void TestUsbForms::horizontalSwipes_data()
{
    QTest::addColumn<QPoint>("pixels");
    QTest::addColumn<QPoint>("angle");
    // False for swipes that the form keeps to itself: those with a pixel movement at least as wide
    // as it is high. A tie such as 20 by 20 still counts as sideways.
    QTest::addColumn<bool>("passedOn");
    QTest::newRow("trackpad sideways") << QPoint(-40, 0) << QPoint(-120, 0) << false;
    QTest::newRow("trackpad mostly sideways") << QPoint(30, -12) << QPoint(90, -36) << false;
    QTest::newRow("trackpad diagonal") << QPoint(20, 20) << QPoint(60, 60) << false;
    QTest::newRow("trackpad mostly down") << QPoint(5, -30) << QPoint(15, -90) << true;
    // A wheel that reports no pixel movement is passed on even when it turns sideways.
    QTest::newRow("mouse wheel sideways") << QPoint() << QPoint(120, 0) << true;
    QTest::newRow("mouse wheel down") << QPoint() << QPoint(0, -120) << true;
}

// Over the form and over a field on it alike.
void TestUsbForms::horizontalSwipes()
{
    QFETCH(QPoint, pixels);
    QFETCH(QPoint, angle);
    QFETCH(bool, passedOn);
    WheelRecorder holder;
    // The holder owns the form as its child and deletes it when the test ends.
    auto *form = new QVUSBDeviceSettingBaseViewController(&holder);
    // Room for every row: the form's own scroll area has nothing to scroll and passes on.
    holder.resize(900, 1200);
    form->resize(holder.size());
    holder.show();
    // An event over the field first has to climb from the field to the form, which is a different
    // way to the same decision.
    for (QWidget *target : {static_cast<QWidget *>(form), static_cast<QWidget *>(form->tripDesc())}) {
        holder.received = 0;
        const QPointF at(2, 2);
        QWheelEvent wheel(at, target->mapToGlobal(at), pixels, angle, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        // As from the window system: only such wheel events travel up to the parents, and
        // sendEvent() would clear the mark.
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        // Sends the event straight through the application's own delivery, which hands an
        // unaccepted wheel event from a widget to its parent.
        qApp->notify(target, &wheel);
        QCOMPARE(holder.received, passedOn ? 1 : 0);
    }
}

void TestUsbForms::narrowFormsShowEveryText_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("width");
    // The width of the settings page's centre column in a 1024 x 768 window and at scale 2
    // on 1920 x 1080; a temperature and humidity logger, and the HDQ-8A with its own options.
    for (const QString &locale : {u"zh"_s, u"en-US"_s, u"es-ES"_s, u"pt-BR"_s}) {
        // Four languages, two models and two widths make 16 rows; the row name carries all three,
        // so a failure points to its combination.
        for (const QString &className : {u"MirEX8TH"_s, u"HDQ_8A"_s}) {
            QTest::addRow("%s, %s, 1024x768", qPrintable(locale), qPrintable(className)) << locale << className << 406;
            QTest::addRow("%s, %s, scale 2", qPrintable(locale), qPrintable(className)) << locale << className << 342;
        }
    }
}

// In the narrow centre column, in every language: every caption, radio and check box of both
// forms is shown whole, no two of them overlap, and every field lies inside the form, which
// never needs to scroll sideways (the start delay and the start time alike).
void TestUsbForms::narrowFormsShowEveryText()
{
    QFETCH(QString, locale);
    QFETCH(QString, className);
    QFETCH(int, width);
    // Declared before the rig, so it is destroyed after it: the language stays in force for as
    // long as the forms exist.
    std::optional<ScopedInterfaceLanguage> language;
    useInterfaceLanguage(language, locale);
    UsbFormRig rig;
    const DevicePtr device = UsbFormRig::device(className);
    if (className == u"HDQ_8A"_s)
        device->config->mode = DeviceConfig::ModeD008;
    rig.page.resize(width, 640);
    rig.page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&rig.page, TestSupport::kPatienceMs));
    rig.show(device);
    // Done after the device is loaded, so that it also covers what loading has put on the forms.
    for (QVDeviceSettingForm *form : {static_cast<QVDeviceSettingForm *>(rig.basic), static_cast<QVDeviceSettingForm *>(rig.more)})
        localizedSubView(form);

    // Each form scrolls up and down: its rows must fit the width of its scroll area.
    const auto check = [&](QWidget *form) {
        // Each form is given the page's whole area and put on top. The events are processed before
        // measuring, because the new width takes effect in the layout only then.
        form->setGeometry(rig.page.rect());
        form->show();
        form->raise();
        QApplication::processEvents();
        auto *scroll = form->findChild<QScrollArea *>();
        QVERIFY(scroll);
        QWidget *content = scroll->widget();
        const QStringList faults = LayoutFit::faults(content);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"\n"_s)));
        // Content wider than the viewport would need sideways scrolling. The message gives both
        // widths.
        QVERIFY2(content->width() <= scroll->viewport()->width(),
                 qPrintable(u"%1 wide in %2"_s.arg(content->width()).arg(scroll->viewport()->width())));
    };
    // The start delay and the start time take turns on the form, so every start mode has a layout
    // of its own to check.
    for (int startMode : {0, 1, 2}) {
        usbChoose(rig.basic->startMode(), startMode);
        check(rig.basic);
        // A failed check inside the lambda returns from the lambda alone, so the test has to stop
        // here itself.
        if (QTest::currentTestFailed())
            return;
    }
    check(rig.more);
}

CORVANE_TEST_MAIN(TestUsbForms)
#include "tst_usbforms.moc"
