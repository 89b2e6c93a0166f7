/*
 * Round trips of logger settings through the two serial forms, run against simulated loggers. Each
 * test fills widgets, has save() check both forms, gather their values in the device's config and
 * write them, then calls readSetting() so that the comparisons see what the logger returned. Two
 * of the tests also build a second pair of forms on the same device and compare some of the
 * displayed texts. The device's config is the shared state, so the order matters: generate, write,
 * read, then compare.
 */
#include "devices/DeviceConfig.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "pages/devicesetting/serial/QVDeviceSettingBaseViewController.h"
#include "pages/devicesetting/serial/QVDeviceSettingMoreViewController.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVPopUpButton.h"
#include "toolkit/QVTextField.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/serial/SerialTestRig.h"
#include "support/simulator/SimulatedUsbLogger.h"

#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The two forms refer to each other once linked, so they are kept in one object and live equally
// long. Both receive the logger before either is linked, the order the settings page keeps too.
struct LoggerForms
{
    QVDeviceSettingBaseViewController base;
    QVDeviceSettingMoreViewController more;

    explicit LoggerForms(const DevicePtr &device)
    {
        base.setDevice(device);
        more.setDevice(device);
        base.linkPartner(&more);
        more.linkPartner(&base);
    }
};

// Selects by the item's data, so callers pass codes, not positions. setCurrentIndex() does not
// emit activated(), which Qt reserves for a user's choice, so the signal is sent by hand. A
// missing value fails the test, but QVERIFY2 returns from this helper only and the caller runs on.
void loggerChooseValue(QComboBox *popUp, int value)
{
    const int index = popUp->findData(value);
    QVERIFY2(index >= 0, qPrintable(u"no value "_s + QString::number(value)));
    popUp->setCurrentIndex(index);
    emit popUp->activated(index);
}

// What the user changes on both forms, by the family's codes.
struct Entries
{
    int hours, minutes, seconds;
    // The code for one delay differs by family: 0x60 on the serial port and 21600 on a bridged
    // logger are both shown as 6.0.
    int startDelay;
    QString upper, lower, humiUpper, humiLower, tempCalibration, humiCalibration;
    int keyTone;
    QString description;
};

// The save flow of the settings page: both checks, both forms into the logger's own
// settings, the write.
bool save(LoggerForms &forms, Device &device, QStringList &messages)
{
    ScopedModalRunner runner([&messages](QVBaseWindowController &window) {
        if (auto *alert = qobject_cast<QVAlertWndController *>(&window))
            messages.append(alert->infoView()->text());
        return 0;
    });
    // The first failing check ends the save before either form is asked for its values, and a
    // failing base form leaves the other unchecked.
    if (!forms.base.checkConfig() || !forms.more.checkConfig())
        return false;
    // writeSetting() takes no arguments, so both forms must have filled the device's config by
    // then.
    forms.base.genConfig(*device.config);
    forms.more.genConfig(*device.config);
    return device.writeSetting();
}

void enter(LoggerForms &forms, const Entries &e)
{
    loggerChooseValue(forms.base.intervalH(), e.hours);
    loggerChooseValue(forms.base.intervalM(), e.minutes);
    loggerChooseValue(forms.base.intervalS(), e.seconds);
    loggerChooseValue(forms.base.startDelay(), e.startDelay);
    forms.base.tempUpLimit()->setText(e.upper);
    forms.base.tempLowLimit()->setText(e.lower);
    forms.base.humiUpLimit()->setText(e.humiUpper);
    forms.base.humiLowLimit()->setText(e.humiLower);
    forms.more.tempCalibration()->setText(e.tempCalibration);
    forms.more.humiCalibration()->setText(e.humiCalibration);
    loggerChooseValue(forms.more.keyTone(), e.keyTone);
    forms.base.travelDesc()->setText(e.description);
}

} // namespace

// The serial forms against simulated loggers: configure, write, read the logger again, and
// the forms show what it now holds.
class TestSerialFormsLogger : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestSupport::initTestApplication();
        LocalizedStringManager::sharedInstance()->setLanguageZh(true);
    }

    void serialPort()
    {
        SerialTestRig rig(u"HDQ6"_s);
        QVERIFY(rig.connectAndIdentify());
        LoggerForms forms(rig.device);
        // 0 h 5 min 30 s becomes an interval of 5 * 60 + 30 = 330 seconds.
        enter(forms, {0, 5, 30, 0x60, u"25.5"_s, u"-5"_s, u"85"_s, u"15"_s, u"-1.5"_s, u"2.5"_s, 49, u"Route 9"_s});
        QStringList messages;
        QVERIFY(save(forms, *rig.device, messages));
        QCOMPARE(messages, QStringList{});

        // Without this read the comparisons would see the values genConfig() left in the config,
        // and a write that lost them would go unnoticed.
        QVERIFY(rig.device->readSetting());
        const DeviceConfig &read = *rig.device->config;
        // Optionals are compared with ==, so a value that was not read back fails, and the doubles
        // get none of the tolerance QCOMPARE gives plain ones.
        QCOMPARE(read.Interval, std::optional<qint64>(330));
        QCOMPARE(read.StartDelay, std::optional<qint64>(0x60));
        QCOMPARE(read.TempAlarmHigh1, std::optional<double>(25.5));
        QCOMPARE(read.TempAlarmLow1, std::optional<double>(-5.0));
        QCOMPARE(read.HumiAlarmHigh, std::optional<double>(85.0));
        QCOMPARE(read.HumiAlarmLow, std::optional<double>(15.0));
        QCOMPARE(read.CalibrationTemp, std::optional<double>(-1.5));
        QCOMPARE(read.CalibrationHumi, std::optional<double>(2.5));
        QCOMPARE(read.KeyTone, std::optional<qint64>(49));
        QCOMPARE(read.TravelDesc, std::optional<QString>(u"Route 9"_s));

        LoggerForms again(rig.device);
        QCOMPARE(again.base.startDelay()->currentText(), u"6.0"_s);
        QCOMPARE(again.base.tempUpLimit()->text(), u"25.5"_s);
        QCOMPARE(again.more.tempCalibration()->text(), u"-1.5"_s);
        QCOMPARE(again.base.travelDesc()->text(), u"Route 9"_s);
    }

    // A Fahrenheit choice on the serial port: the logger keeps Celsius, the forms show the
    // limits the user entered.
    void serialPortFahrenheit()
    {
        SerialTestRig rig(u"KQ61"_s);
        QVERIFY(rig.connectAndIdentify());
        LoggerForms forms(rig.device);
        loggerChooseValue(forms.more.tempUnit(), 19);
        // 86 ℉ is 30 ℃ and 14 ℉ is -10 ℃, whole numbers both ways, so the limits can come back
        // exactly.
        forms.base.tempUpLimit()->setText(u"86"_s);
        forms.base.tempLowLimit()->setText(u"14"_s);
        QStringList messages;
        QVERIFY2(save(forms, *rig.device, messages), qPrintable(messages.join(u'\n')));
        QVERIFY(rig.device->readSetting());
        QCOMPARE(rig.device->config->TempUnits, std::optional<qint64>(19));
        QCOMPARE(rig.device->config->TempAlarmHigh1, std::optional<double>(86.0));
        QCOMPARE(rig.device->config->TempAlarmLow1, std::optional<double>(14.0));
    }

    void bridged()
    {
        SimulatedUsbLogger rig(u"KQ4THC"_s, SimulatedUsbLogger::imageFor(u"KQ4THC"_s, 10));
        QVERIFY(rig.open());
        const DevicePtr device = rig.devicePointer();
        LoggerForms forms(device);
        // 1 h gives 3600 seconds, and the delay of 21600 seconds is 6 * 3600, hence the 6.0 shown
        // later.
        enter(forms, {1, 0, 0, 21600, u"8"_s, u"2"_s, u"70"_s, u"30"_s, u"1"_s, u"-3"_s, 0, u"Cold chain"_s});
        QStringList messages;
        QVERIFY2(save(forms, *device, messages), qPrintable(messages.join(u'\n')));

        QVERIFY(device->readSetting());
        const DeviceConfig &read = *device->config;
        QCOMPARE(read.Interval, std::optional<qint64>(3600));
        // The bridged loggers keep seconds.
        QCOMPARE(read.StartDelay, std::optional<qint64>(21600));
        QCOMPARE(read.TempAlarmHigh1, std::optional<double>(8.0));
        QCOMPARE(read.TempAlarmLow1, std::optional<double>(2.0));
        QCOMPARE(read.HumiAlarmHigh, std::optional<double>(70.0));
        QCOMPARE(read.HumiAlarmLow, std::optional<double>(30.0));
        QCOMPARE(read.CalibrationTemp, std::optional<double>(1.0));
        QCOMPARE(read.CalibrationHumi, std::optional<double>(-3.0));

        LoggerForms again(device);
        QCOMPARE(again.base.startDelay()->currentText(), u"6.0"_s);
        // A limit typed as 30 is shown with one decimal, while the calibration typed as -3 comes
        // back without one.
        QCOMPARE(again.base.humiLowLimit()->text(), u"30.0"_s);
        QCOMPARE(again.more.humiCalibration()->text(), u"-3"_s);
    }
};

CORVANE_TEST_MAIN(TestSerialFormsLogger)
#include "tst_serialformslogger.moc"
