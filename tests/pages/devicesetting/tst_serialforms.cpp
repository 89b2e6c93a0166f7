/*
 * Drives the two linked settings forms of a logger through their widgets and checks the settings
 * they write, the controls they enable and the messages they raise. loggerOf builds a device with
 * known values, Forms loads it into both controllers and links them, and choose or chooseValue
 * then acts as the user on a pop-up. Forms::generated gathers the outcome of both forms in one
 * DeviceConfig. A device has to be changed before it is loaded, since the forms take its values in
 * setDevice. Tests that run a check keep an Alerts object alive around it to collect the messages.
 */
#include "devices/DeviceClasses.h"
#include "devices/DeviceConfig.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "pages/devicesetting/serial/QVDeviceSettingBaseViewController.h"
#include "pages/devicesetting/serial/QVDeviceSettingMoreViewController.h"
#include "toolkit/PopUpOptions.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVPopUpButton.h"
#include "toolkit/QVTextField.h"
#include "support/InterfaceLanguage.h"
#include "support/LayoutFit.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// A settings block as a serial logger of any model reports it.
DevicePtr loggerOf(const QString &className, quint32 comProtolVer = 0)
{
    DevicePtr device = DeviceClasses::create(className);
    DeviceConfig &c = *device->config;
    // Two families code the same settings differently. KQ4 counts as serial and gets TempUnits 49
    // and KeyTone 19; KQ4T ends in T and gets 0 and 1, as do the two classes named here. An empty
    // name counts as not serial.
    const bool serial = className.size() && !className.endsWith(u'T') && className != u"KQ4THC"_s && className != u"HDQ6GPro"_s;
    c.comProtolVer = comProtolVer;
    c.Interval = 600;
    c.TempUnits = serial ? 49 : 0;
    c.TempAlarmHigh1 = 30.0;
    c.TempAlarmLow1 = -10.0;
    c.HumiAlarmHigh = 80.0;
    c.HumiAlarmLow = 20.0;
    c.CalibrationTemp = 0.5;
    c.CalibrationHumi = 1.5;
    c.AllowPause = serial ? 19 : 1;
    c.KeyTone = serial ? 19 : 1;
    c.Alarmtone = 1;
    // Both values mean 2.5 hours: the serial byte 0x21, or 9000 seconds divided by 3600.
    c.StartDelay = serial ? 0x21 : 9000;
    c.WarningInterval = 2;
    c.TimeShow = 2;
    c.StorageMode = 19;
    c.StorageModeUSB = 1;
    c.sensorType = 49;
    // Both sensor fields are filled for each class. HDQ6GPro is expected to hand back this one,
    // and HDQ8 to hand back sensorType.
    c.NewProbeType = 1;
    c.IntervalShortened = serial ? 19 : 1;
    c.dailyExtremum = 19;
    c.DailyExtremum6Pro = 1;
    c.TravelDesc = u"冷链"_s;
    device->isConnecting = true;
    return device;
}

// The pair as the settings page sets it up for a logger.
struct Forms
{
    QVDeviceSettingBaseViewController base;
    QVDeviceSettingMoreViewController more;
    DevicePtr device;

    // The device member is initialised before the body runs, so show gets the filled member and
    // not the parameter that was moved from.
    explicit Forms(DevicePtr logger)
        : device(std::move(logger))
    {
        show(device);
    }
    // Can be called again to reload both forms. The member device stays at the constructor's
    // logger even when another one is shown.
    void show(const DevicePtr &logger)
    {
        base.setDevice(logger);
        more.setDevice(logger);
        base.linkPartner(&more);
        more.linkPartner(&base);
    }
    // Both forms write into one block, base first, and a field that neither writes stays absent.
    // genConfig is not const, hence the casts.
    DeviceConfig generated() const
    {
        DeviceConfig config;
        const_cast<QVDeviceSettingBaseViewController &>(base).genConfig(config);
        const_cast<QVDeviceSettingMoreViewController &>(more).genConfig(config);
        return config;
    }
};

// What the user does: opens the pop-up and picks the item titled `title`.
void choose(QComboBox *popUp, const QString &title)
{
    const int index = popUp->findText(title);
    // In a helper QVERIFY2 returns from the helper alone: the failure is recorded, but the calling
    // test goes on.
    QVERIFY2(index >= 0, qPrintable(u"no item "_s + title));
    popUp->setCurrentIndex(index);
    // QComboBox emits activated for user actions and not for setCurrentIndex, so it is sent by
    // hand; otherwise handlers connected to it would not run.
    emit popUp->activated(index);
}

// The same by the option's value, whatever the interface language names it.
void chooseValue(QComboBox *popUp, int value)
{
    const int index = popUp->findData(value);
    QVERIFY2(index >= 0, qPrintable(u"no value "_s + QString::number(value)));
    popUp->setCurrentIndex(index);
    emit popUp->activated(index);
}

// Returns the codes in the order of the pop-up, so comparing them checks the order too.
QList<int> values(const QComboBox *popUp)
{
    QList<int> list;
    for (int i = 0; i < popUp->count(); ++i)
        list.append(popUp->itemData(i).toInt());
    return list;
}

// Has to exist before the check that may open an alert. The lambda holds a pointer to this object,
// so it must stay where it was built.
struct Alerts
{
    // Declared before runner, so the list exists before the first window is handled and is
    // destroyed after the runner.
    QStringList messages;
    ScopedModalRunner runner{[this](QVBaseWindowController &window) {
        if (auto *alert = qobject_cast<QVAlertWndController *>(&window))
            messages.append(alert->infoView()->text());
        return 0;
    }};
};

} // namespace

// Each test builds its own Forms, so widget state does not pass between tests. The interface
// language is shared: it is set once for the suite, and narrowFormsShowEveryText changes it
// through a local object.
class TestSerialForms : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestSupport::initTestApplication();
        // The option names and messages as the program's own texts, whatever the machine's language.
        LocalizedStringManager::sharedInstance()->setLanguageZh(true);
    }

    // Which controls each model offers, and which sensor types.
    void modelMatrix_data()
    {
        // The enabled column is exact: a control missing from the list must be disabled. An
        // additional block in the table already includes humidity and both tone controls.
        QTest::addColumn<QString>("className");
        QTest::addColumn<int>("comProtolVer");
        QTest::addColumn<QStringList>("enabled");
        QTest::addColumn<bool>("sensorShown");
        QTest::addColumn<QList<int>>("sensorCodes");
        // The rows with this full list are those whose sensor pop-up is hidden without the
        // additional block.
        const QList<int> all{19, 21, 23, 25, 49};
        const QStringList additional{u"showTime"_s, u"storageMode"_s, u"alarmInterval"_s, u"humi"_s, u"keyTone"_s,
                                     u"alarm"_s, u"sensorType"_s, u"IntervalShort"_s};
        const QStringList tones{u"keyTone"_s, u"alarm"_s};
        const QStringList tonesHumi{u"humi"_s, u"keyTone"_s, u"alarm"_s};
        QTest::newRow("KQ-4") << u"KQ4"_s << 0 << tones << false << all;
        QTest::newRow("ZE-4VE") << u"KQ4HA"_s << 0 << tonesHumi << false << all;
        QTest::newRow("KQ-4HC") << u"KQ4HC"_s << 0 << tonesHumi << false << all;
        // Unlike KQ5T below, this class offers none of the listed controls.
        QTest::newRow("DE-5") << u"KQ5Com"_s << 0 << QStringList{} << false << all;
        QTest::newRow("RU-61") << u"KQ61"_s << 0 << additional << true << QList<int>{19, 21, 49};
        QTest::newRow("RU-61g") << u"KQ61g"_s << 0 << additional << true << QList<int>{19, 21, 49};
        QTest::newRow("FNB-61") << u"FNB61"_s << 0 << additional << false << QList<int>{19, 21, 49};
        QTest::newRow("HDQ-6 v0") << u"HDQ6"_s << 0 << additional << true << QList<int>{19, 21, 49};
        // The same class as the row above: protocol 1 adds the daily extremum and sensor code 23.
        // alarmAndSensorRules covers protocol 2, where 25 joins them.
        QTest::newRow("HDQ-6 v1") << u"HDQ6"_s << 1 << (additional + QStringList{u"DailyExtremum"_s}) << true
                                  << QList<int>{19, 21, 23, 49};
        QTest::newRow("HDQ-6G v1") << u"HDQ6g"_s << 1 << (additional + QStringList{u"DailyExtremum"_s}) << true
                                   << QList<int>{19, 21, 23, 49};
        QTest::newRow("HDQ-8") << u"HDQ8"_s << 0 << additional << false << QList<int>{19, 49};
        QTest::newRow("KQ- 4") << u"KQ4T"_s << 0 << tones << false << all;
        QTest::newRow("VI- 4ZU") << u"KQ4THC"_s << 0 << tonesHumi << false << all;
        QTest::newRow("DE- 5") << u"KQ5T"_s << 0 << tones << false << all;
        // This class has the daily extremum without a protocol number, and sensor codes of its
        // own.
        QTest::newRow("HDQ-6 Pro") << u"HDQ6GPro"_s << 0 << (additional + QStringList{u"DailyExtremum"_s}) << true
                                   << QList<int>{0, 1, 2};
    }
    void modelMatrix()
    {
        QFETCH(QString, className);
        QFETCH(int, comProtolVer);
        QFETCH(QStringList, enabled);
        QFETCH(bool, sensorShown);
        QFETCH(QList<int>, sensorCodes);
        Forms forms(loggerOf(className, quint32(comProtolVer)));
        const QVDeviceSettingMoreViewController &m = forms.more;
        const QList<QPair<QString, QWidget *>> controls{
            {u"showTime"_s, m.showTime()},       {u"storageMode"_s, m.storageMode()},
            {u"alarmInterval"_s, m.alarmInterval()}, {u"DailyExtremum"_s, m.DailyExtremum()},
            {u"humi"_s, m.humiUpLimit()},        {u"keyTone"_s, m.keyTone()},
            {u"alarm"_s, m.alarm()},             {u"sensorType"_s, m.sensorType()},
            {u"IntervalShort"_s, m.IntervalShort()}};
        QStringList actual;
        for (const auto &[name, control] : controls) {
            if (control->isEnabled())
                actual.append(name);
        }
        // Both lists are sorted because the table and the array above name the controls in
        // different orders; the comparison is of sets.
        actual.sort();
        enabled.sort();
        QCOMPARE(actual, enabled);
        // The humidity fields go together, and are empty on a logger without the channel.
        QCOMPARE(m.humiLowLimit()->isEnabled(), enabled.contains(u"humi"_s));
        QCOMPARE(m.humiCalibration()->isEnabled(), enabled.contains(u"humi"_s));
        if (!enabled.contains(u"humi"_s)) {
            QVERIFY(m.humiUpLimit()->text().isEmpty());
            // loggerOf stored 80.0, so a form that passed the loaded value through would fail
            // here.
            QCOMPARE(*forms.generated().HumiAlarmHigh, 0.0);
        }
        // The forms are not shown in this test, so isVisible would be false throughout.
        // isVisibleTo tells whether the control would appear once its form does.
        QCOMPARE(m.sensorType()->isVisibleTo(&forms.more), sensorShown);
        // HDQ6GPro offers the sensor pop-up but not this picture.
        QCOMPARE(m.sensorImage()->isVisibleTo(&forms.more), sensorShown && className != u"HDQ6GPro"_s);
        QCOMPARE(values(m.sensorType()), sensorCodes);
    }

    // Hidden sensor controls still carry the logger's sensor type through a save.
    void hiddenSensorTypeIsKept()
    {
        DevicePtr logger = loggerOf(u"HDQ8"_s);
        // Replaces the 49 from loggerOf, so a hidden pop-up that fell back to that code would be
        // noticed.
        logger->config->sensorType = 19;
        Forms forms(logger);
        QVERIFY(!forms.more.sensorType()->isVisibleTo(&forms.more));
        QCOMPARE(forms.generated().sensorType, std::optional<qint64>(19));
    }

    // The start delay shown for the logger's own value, and what a choice writes.
    void startDelay_data()
    {
        // The stored and written columns use the logger's own coding, shown and chosen are hours
        // as text. An empty chosen means the pop-up is left alone and the loaded value must
        // survive the save.
        QTest::addColumn<QString>("className");
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<qint64>("written");
        // 0x21 reads as 2 hours and a half; choosing 6.0 writes 0x60, which is 96.
        QTest::newRow("serial byte 0x21") << u"KQ61"_s << qint64(0x21) << u"2.5"_s << u"6.0"_s << qint64(96);
        // The upper four bits hold the hours, and a lower half of 5 shows as .5 just like 1 does.
        // Choosing 1.0 writes 0x10.
        QTest::newRow("serial 0x25 is 2.5 h too") << u"KQ61"_s << qint64(0x25) << u"2.5"_s << u"1.0"_s << qint64(0x10);
        QTest::newRow("serial 7 h is kept") << u"KQ4"_s << qint64(0x70) << u"7.0"_s << QString() << qint64(0x70);
        // 5400 seconds are 1.5 hours, and 6.0 hours are written as 21600 seconds.
        QTest::newRow("bridged seconds") << u"KQ4T"_s << qint64(5400) << u"1.5"_s << u"6.0"_s << qint64(21600);
        // 600 / 3600 is shown rounded as 0.1667, and 0.1667 hours would be 600.12 seconds. The
        // stored number therefore has to be kept and not worked out again from the text.
        QTest::newRow("bridged 10 min is kept") << u"KQ4THC"_s << qint64(600) << u"0.1667"_s << QString() << qint64(600);
        QTest::newRow("HDQ-6 Pro table") << u"HDQ6GPro"_s << qint64(9000) << u"2.5"_s << u"0.5"_s << qint64(1800);
    }
    void startDelay()
    {
        QFETCH(QString, className);
        QFETCH(qint64, stored);
        QFETCH(QString, shown);
        QFETCH(QString, chosen);
        QFETCH(qint64, written);
        DevicePtr logger = loggerOf(className);
        logger->config->StartDelay = stored;
        Forms forms(logger);
        QCOMPARE(forms.base.startDelay()->currentText(), shown);
        if (!chosen.isEmpty())
            choose(forms.base.startDelay(), chosen);
        QCOMPARE(forms.generated().StartDelay, std::optional<qint64>(written));
    }

    void intervalRules()
    {
        Forms forms(loggerOf(u"HDQ8"_s));
        QVDeviceSettingBaseViewController &b = forms.base;

        // 24 h locks minutes and seconds at 0; 23 h frees them.
        choose(b.intervalM(), u"30"_s);
        // The 30 minutes chosen just before give the lock something to clear: 24 hours must come
        // out as 86400 seconds, not 88200.
        choose(b.intervalH(), u"24"_s);
        QVERIFY(!b.intervalM()->isEnabled() && !b.intervalS()->isEnabled());
        QCOMPARE(forms.generated().Interval, std::optional<qint64>(86400));
        choose(b.intervalH(), u"23"_s);
        QVERIFY(b.intervalM()->isEnabled() && b.intervalS()->isEnabled());
        choose(b.intervalM(), u"59"_s);
        choose(b.intervalS(), u"50"_s);
        // 23 * 3600 + 59 * 60 + 50 = 86390, the longest interval below 24 hours that this test
        // selects.
        QCOMPARE(forms.generated().Interval, std::optional<qint64>(86390));

        // 31999 intervals of 10 s; below a minute there is no shortened interval.
        choose(b.intervalH(), u"0"_s);
        choose(b.intervalM(), u"0"_s);
        choose(b.intervalS(), u"10"_s);
        // 31999 * 10 = 319990 seconds: 3 days take 259200, 16 hours 57600 and 53 minutes 3180,
        // which leaves 10.
        QCOMPARE(b.deviceCycle()->text(), u"3D 16H 53M 10S"_s);
        QVERIFY(!b.IntervalShort()->isEnabled());
        // loggerOf loaded 19, so the pop-up must have been switched to the off code 49 and not
        // just disabled.
        QCOMPARE(getSelectOption(b.IntervalShort()), 49);
        choose(b.intervalM(), u"1"_s);
        choose(b.intervalS(), u"0"_s);
        QVERIFY(b.IntervalShort()->isEnabled());

        // A stored interval between the choices loads without seconds and saves as 60 s.
        forms.device->config->Interval = 65;
        forms.show(forms.device);
        QCOMPARE(forms.generated().Interval, std::optional<qint64>(60));
    }

    // Without the additional block the shortened interval stays off, in the family's code.
    void shortenedIntervalWithoutAdditionalBlock_data()
    {
        // loggerOf stores the opposite, 19 for KQ4HA and 1 for KQ4THC, so the forms have to
        // replace the loaded value to pass.
        QTest::addColumn<QString>("className");
        QTest::addColumn<qint64>("off");
        QTest::newRow("ZE-4VE") << u"KQ4HA"_s << qint64(49);
        QTest::newRow("VI- 4ZU") << u"KQ4THC"_s << qint64(0);
    }
    void shortenedIntervalWithoutAdditionalBlock()
    {
        QFETCH(QString, className);
        QFETCH(qint64, off);
        Forms forms(loggerOf(className));
        QVERIFY(!forms.base.IntervalShort()->isEnabled());
        QCOMPARE(forms.generated().IntervalShortened, std::optional<qint64>(off));
    }

    void basicChecks_data()
    {
        // An empty message marks a row that must be accepted. The name goes to stationNO and the
        // description to travelDesc.
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("message");
        const QString tooLong = u"行程描述长度不能大于99"_s;
        QTest::newRow("interval 0") << 0 << QString() << QString() << u"记录间隔不能为0"_s;
        QTest::newRow("10 s and empty texts") << 10 << QString() << QString() << QString();
        QTest::newRow("name of 24") << 600 << QString(24, u'n') << QString() << QString();
        QTest::newRow("name of 25") << 600 << QString(25, u'n') << QString() << u"行程描述长度不能大于24"_s;
        // The limit counts UTF-8 bytes, not characters: 9 * 3 = 27 is over 24, although there are
        // just 9 characters.
        QTest::newRow("name of 9 wide characters") << 600 << QString(9, u'冷') << QString() << u"行程描述长度不能大于24"_s;
        QTest::newRow("description of 99") << 600 << QString() << QString(99, u'd') << QString();
        QTest::newRow("description of 100") << 600 << QString() << QString(100, u'd') << tooLong;
        // 34 characters of three bytes each do not fit the logger's 99 bytes.
        QTest::newRow("description of 33 wide") << 600 << QString() << QString(33, u'冷') << QString();
        QTest::newRow("description of 34 wide") << 600 << QString() << QString(34, u'冷') << tooLong;
        QTest::newRow("comma and one em dash") << 600 << QString() << u"a,b—c"_s << QString();
        const QString illegal = u"行程描述不能输入非法字符"_s;
        // One em dash passed in the row before, so the search has to look for the pair, not the
        // single character.
        QTest::newRow("two em dashes") << 600 << QString() << u"a——b"_s << illegal;
        QTest::newRow("full-width bracket") << 600 << QString() << u"（a"_s << illegal;
        QTest::newRow("underscore") << 600 << QString() << u"a_b"_s << illegal;
        // The same text was refused as a description in the row above; the character search does
        // not apply to the name.
        QTest::newRow("name is not searched") << 600 << u"a_b"_s << QString() << QString();
    }
    void basicChecks()
    {
        QFETCH(int, seconds);
        QFETCH(QString, name);
        QFETCH(QString, description);
        QFETCH(QString, message);
        DevicePtr logger = loggerOf(u"KQ61"_s);
        // Set before Forms is built, so the interval arrives by loading, while the two texts are
        // typed into the fields afterwards.
        logger->config->Interval = seconds;
        Forms forms(logger);
        forms.base.stationNO()->setText(name);
        forms.base.travelDesc()->setText(description);
        Alerts alerts;
        QCOMPARE(forms.base.checkConfig(), message.isEmpty());
        // Exactly one alert is expected for a refused row, so the check must stop at its first
        // finding.
        QCOMPARE(alerts.messages, message.isEmpty() ? QStringList{} : QStringList{localizedString(message)});
        // genConfig writes the texts even when the check refused them. It does not validate, so a
        // caller has to run checkConfig first.
        const DeviceConfig written = forms.generated();
        QCOMPARE(written.TravelDesc, std::optional<QString>(description));
        QCOMPARE(written.deviceName, std::optional<QString>(name));
    }

    // The serial port carries no name: the field loads empty, also after a named logger.
    void serialNameLoadsEmpty()
    {
        DevicePtr named = loggerOf(u"KQ4T"_s);
        named->config->deviceName = u"Truck 7"_s;
        Forms forms(named);
        QCOMPARE(forms.base.stationNO()->text(), u"Truck 7"_s);
        // This second logger has no deviceName at all, so a form that skipped absent values would
        // still show the first one's name.
        forms.show(loggerOf(u"KQ61"_s));
        QCOMPARE(forms.base.stationNO()->text(), QString());
    }

    // The whole generated settings of a serial logger, and the sentinel of unused limits.
    void generatedSettings()
    {
        // Protocol 1 enables the daily extremum for this class, which is compared below.
        DevicePtr logger = loggerOf(u"HDQ6"_s, 1);
        Forms forms(logger);
        const DeviceConfig c = forms.generated();
        QCOMPARE(c.Interval, std::optional<qint64>(600));
        QCOMPARE(c.TempAlarmHigh1, std::optional<double>(30.0));
        QCOMPARE(c.TempAlarmLow1, std::optional<double>(-10.0));
        QCOMPARE(c.HumiAlarmHigh, std::optional<double>(80.0));
        // loggerOf leaves this second limit unset, so the 300 comes from the forms.
        QCOMPARE(c.TempAlarmHigh2, std::optional<double>(300.0));
        QCOMPARE(c.CalibrationTemp, std::optional<double>(0.5));
        QCOMPARE(c.CalibrationHumi, std::optional<double>(1.5));
        QCOMPARE(c.AllowPause, std::optional<qint64>(19));
        QCOMPARE(c.KeyTone, std::optional<qint64>(19));
        QCOMPARE(c.Alarmtone, std::optional<qint64>(1));
        QCOMPARE(c.TempUnits, std::optional<qint64>(49));
        QCOMPARE(c.WarningInterval, std::optional<qint64>(2));
        QCOMPARE(c.TimeShow, std::optional<qint64>(2));
        QCOMPARE(c.StorageMode, std::optional<qint64>(19));
        QCOMPARE(c.dailyExtremum, std::optional<qint64>(19));
        QCOMPARE(c.TravelDesc, std::optional<QString>(u"冷链"_s));

        // A logger whose unused limits are 400 gets 400, not a real limit of 300.
        DevicePtr pro = loggerOf(u"HDQ6GPro"_s);
        // Not the comProtolVer that loggerOf takes. It has to be set before the forms load the
        // device.
        pro->config->protolVer = 2;
        Forms proForms(pro);
        QCOMPARE(proForms.generated().TempAlarmHigh2, std::optional<double>(400.0));
        QCOMPARE(proForms.generated().NewProbeType, std::optional<qint64>(1));
    }

    // Alarm value 0 takes the alarm interval away; the sensor type renames the second channel.
    void alarmAndSensorRules()
    {
        // Protocol 2 gives the full list of sensor codes, which the last line of this test
        // compares.
        Forms forms(loggerOf(u"HDQ6"_s, 2));
        QVDeviceSettingMoreViewController &m = forms.more;
        chooseValue(m.alarm(), 0);
        QVERIFY(!m.alarmInterval()->isEnabled());
        chooseValue(m.alarm(), 1);
        QVERIFY(m.alarmInterval()->isEnabled());

        // With 21 the humidity captions have to speak of a second temperature, and 19 must bring
        // humidity back, so the captions follow the choice in both directions.
        chooseValue(m.sensorType(), 21);
        QCOMPARE(m.humiMaxLabel()->text(), localizedString(u"温度报警高限(T)"_s));
        QCOMPARE(m.humiMinLabel()->text(), localizedString(u"温度报警低限(T)"_s));
        QCOMPARE(m.humiCapLabel()->text(), localizedString(u"校正(温度)2"_s));
        QCOMPARE(m.sensorImageName(), u"sensor1"_s);
        chooseValue(m.sensorType(), 19);
        QCOMPARE(m.humiMaxLabel()->text(), localizedString(u"湿度报警高限(H)"_s));
        QCOMPARE(m.sensorImageName(), u"sensor2"_s);
        QCOMPARE(values(m.sensorType()), (QList<int>{19, 21, 23, 25, 49}));
    }

    // Another unit converts the temperature fields shown, and leaves the logger alone.
    void unitChange_data()
    {
        // The code column is the unit to switch to, and celsius is the code that switches back in
        // the same family.
        QTest::addColumn<QString>("className");
        QTest::addColumn<qint64>("code");
        QTest::addColumn<qint64>("celsius");
        QTest::newRow("serial to Fahrenheit") << u"KQ61"_s << qint64(19) << qint64(49);
        QTest::newRow("bridged to Fahrenheit") << u"KQ4THC"_s << qint64(1) << qint64(0);
    }
    void unitChange()
    {
        QFETCH(QString, className);
        QFETCH(qint64, code);
        QFETCH(qint64, celsius);
        DevicePtr logger = loggerOf(className);
        const qint64 before = *logger->config->TempUnits;
        Forms forms(logger);
        chooseValue(forms.more.tempUnit(), int(code));
        // Limits convert as temperatures: 30 * 9 / 5 + 32 = 86, and -10 gives 14.
        QCOMPARE(forms.base.tempUpLimit()->text(), u"86.0"_s);
        QCOMPARE(forms.base.tempLowLimit()->text(), u"14.0"_s);
        // A calibration is a difference between temperatures, so it is scaled without the offset
        // of 32: 0.5 * 9 / 5 = 0.9.
        QCOMPARE(forms.more.tempCalibration()->text(), u"0.9"_s);
        QCOMPARE(forms.base.humiUpLimit()->text(), u"80.0"_s);
        // The device keeps its old unit; the new one is found in the generated settings.
        QCOMPARE(logger->config->TempUnits, std::optional<qint64>(before));
        const DeviceConfig c = forms.generated();
        QCOMPARE(c.TempUnits, std::optional<qint64>(code));
        // Limits are written in the unit shown, so TempUnits has to go with them: 86 read as
        // Celsius would be a different limit.
        QCOMPARE(c.TempAlarmHigh1, std::optional<double>(86.0));
        // And back.
        chooseValue(forms.more.tempUnit(), int(celsius));
        QCOMPARE(forms.base.tempUpLimit()->text(), u"30.0"_s);
        QCOMPARE(forms.base.tempLowLimit()->text(), u"-10.0"_s);
        QCOMPARE(forms.more.tempCalibration()->text(), u"0.5"_s);
    }

    // The advanced check runs the channel checks by sensor type and humidity.
    void advancedCheck_data()
    {
        // A sensor of 0 leaves the loaded choice alone. An empty message means the check must pass
        // without an alert.
        QTest::addColumn<QString>("className");
        QTest::addColumn<int>("sensor");
        QTest::addColumn<QString>("humiUpper");
        QTest::addColumn<QString>("message");
        QTest::newRow("humidity checked") << u"KQ61"_s << 0 << u"abc"_s << u"请正确设置上限(湿度)报警值"_s;
        // 95 would do for a relative humidity, but with probe 21 the field is a temperature and
        // exceeds the 90 degree bound.
        QTest::newRow("probe 21 checks a temperature")
            << u"KQ61"_s << 21 << u"95"_s << u"温度2上限不能超出-40℃~90℃"_s;
        // Without a humidity channel the field is not checked, so even text that is no number
        // passes.
        QTest::newRow("no humidity, anything goes") << u"KQ4"_s << 0 << u"abc"_s << QString();
        QTest::newRow("Pro in Celsius") << u"HDQ6GPro"_s << 0 << u"50"_s << QString();
    }
    void advancedCheck()
    {
        QFETCH(QString, className);
        QFETCH(int, sensor);
        QFETCH(QString, humiUpper);
        QFETCH(QString, message);
        Forms forms(loggerOf(className));
        if (sensor)
            chooseValue(forms.more.sensorType(), sensor);
        // The text is entered through base and checked by more, so the two forms have to act as
        // one here.
        forms.base.humiUpLimit()->setText(humiUpper);
        Alerts alerts;
        QCOMPARE(forms.more.checkConfig(), message.isEmpty());
        QCOMPARE(alerts.messages, message.isEmpty() ? QStringList{} : QStringList{localizedString(message)});
    }

    void preset()
    {
        Forms forms(loggerOf(u"KQ61"_s));
        // The numbers are interval and start delay in minutes, then the low and high limit. 90
        // minutes become 5400 seconds, and 60 minutes become one hour, the serial byte 0x10.
        forms.base.applicationCategoryConfig({90, 60, 2, 8});
        const DeviceConfig c = forms.generated();
        QCOMPARE(c.Interval, std::optional<qint64>(5400));
        QCOMPARE(c.StartDelay, std::optional<qint64>(0x10));
        QCOMPARE(c.TempAlarmLow1, std::optional<double>(2.0));
        QCOMPARE(c.TempAlarmHigh1, std::optional<double>(8.0));
        // 1440 minutes reach the 24 hour choice. A delay of 400 minutes is 6 hours 40, and it is
        // written as 6.0 hours, 0x60.
        forms.base.applicationCategoryConfig({1440, 400, 2, 8});
        QCOMPARE(forms.generated().Interval, std::optional<qint64>(86400));
        QCOMPARE(forms.generated().StartDelay, std::optional<qint64>(0x60));
    }

    // A template's settings hold only what the forms wrote; the rest stays as shown.
    void templateRoundTrip()
    {
        Forms forms(loggerOf(u"HDQ6"_s, 1));
        DeviceConfig saved = forms.generated();
        Forms other(loggerOf(u"HDQ6"_s, 1));
        // These edits move the second pair away from the saved values, to 2 hours and a limit of
        // 12, so equality at the end requires loadConfig to overwrite them.
        choose(other.base.intervalH(), u"2"_s);
        other.base.tempUpLimit()->setText(u"12"_s);
        // Each form loads its own part of the settings, so both calls are needed.
        other.base.loadConfig(saved);
        other.more.loadConfig(saved);
        // Compares whole settings blocks, including the fields that neither form wrote and that
        // are absent on both sides.
        QCOMPARE(other.generated(), saved);
    }

    void narrowFormsShowEveryText_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("className");
        QTest::addColumn<int>("width");
        // The width of the settings page's centre column in a 1024 x 768 window and at scale 2
        // on 1920 x 1080; a humidity logger, and the Pro with its probe picture.
        for (const QString &locale : {u"zh"_s, u"en-US"_s, u"es-ES"_s, u"pt-BR"_s}) {
            for (const QString &className : {u"KQ4HC"_s, u"HDQ6GPro"_s}) {
                // Four locales, two classes and two widths give 16 rows. addRow formats the row
                // name as printf does, hence qPrintable.
                QTest::addRow("%s, %s, 1024x768", qPrintable(locale), qPrintable(className))
                    << locale << className << 406;
                QTest::addRow("%s, %s, scale 2", qPrintable(locale), qPrintable(className))
                    << locale << className << 342;
            }
        }
    }
    // In the narrow centre column, in every language: every caption of both forms is shown
    // whole, none overlaps another, and every field lies inside the form, which only ever
    // scrolls up and down.
    void narrowFormsShowEveryText()
    {
        QFETCH(QString, locale);
        QFETCH(QString, className);
        QFETCH(int, width);
        // Declared before the forms, so it is destroyed after them and the language lasts as long
        // as they do. The forms are built after the switch so that their captions come in that
        // language.
        std::optional<ScopedInterfaceLanguage> language;
        useInterfaceLanguage(language, locale);
        Forms forms(loggerOf(className));
        for (QWidget *form : {static_cast<QWidget *>(&forms.base), static_cast<QWidget *>(&forms.more)}) {
            form->resize(width, 430);
            form->show();
            // Text positions are settled once the window is exposed and pending layout events are
            // handled; measuring earlier could give sizes that are out of date.
            QVERIFY(QTest::qWaitForWindowExposed(form, TestSupport::kPatienceMs));
            QApplication::processEvents();
            // A minimum size could make the form wider than asked, and the checks below would then
            // pass at the wrong width.
            QCOMPARE(form->width(), width);
            // What the form lays out, and the part of it in sight.
            auto *scroll = form->findChild<QScrollArea *>();
            QWidget *content = scroll ? scroll->widget() : form;
            QWidget *view = scroll ? scroll->viewport() : form;
            // Measured on the whole scrolled content, so captions below the visible 430 pixels are
            // covered too.
            const QStringList faults = LayoutFit::faults(content);
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"\n"_s)));
            // Just the width is bounded: content may be taller than the view and scroll, but being
            // wider would mean scrolling sideways.
            QVERIFY2(content->width() <= view->width(),
                     qPrintable(u"%1 wide in %2"_s.arg(content->width()).arg(view->width())));
            form->hide();
        }
    }
};

CORVANE_TEST_MAIN(TestSerialForms)
#include "tst_serialforms.moc"
