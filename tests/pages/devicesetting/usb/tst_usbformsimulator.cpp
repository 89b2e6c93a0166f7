#include "pages/devicesetting/usb/UsbFormRig.h"

#include "pages/devicesetting/usb/UsbAlarmLevels.h"
#include "pages/devicesetting/usb/ZonedDateTimeEdit.h"
#include "support/FieldDump.h"
#include "support/HexFixture.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/simulator/SimulatedUsbLogger.h"
#include "toolkit/PopUpOptions.h"
#include "toolkit/QVPopUpButton.h"
#include "toolkit/QVTextField.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;
using Level = UsbAlarmLevel;
using Changes = QMap<QString, QString>;

namespace {

// What both forms show, control by control in the order they were made.
QStringList simulatorShown(const UsbFormRig &rig, bool withStartTime)
{
    QStringList out;
    for (QWidget *form : {static_cast<QWidget *>(rig.basic), static_cast<QWidget *>(rig.more)}) {
        for (QWidget *child : form->findChildren<QWidget *>()) {
            if (auto *popUp = qobject_cast<QComboBox *>(child))
                out << u"pop-up %1"_s.arg(getSelectOption(popUp));
            else if (auto *field = qobject_cast<QLineEdit *>(child); field && !qobject_cast<QAbstractSpinBox *>(field->parent()))
                out << u"field %1"_s.arg(field->text());
            else if (auto *button = qobject_cast<QAbstractButton *>(child); button && button->isCheckable())
                out << u"check %1 %2"_s.arg(button->text()).arg(button->isChecked());
        }
    }
    out << rig.basic->timeZoneButton()->text();
    if (withStartTime)
        out << rig.basic->startTime()->instant().toString(Qt::ISODate);
    return out;
}

// The settings the two forms show and write.
const QSet<QString> &formFields()
{
    static const QSet<QString> names{
        u"Interval"_s, u"Capaticy"_s, u"StartMode"_s, u"StartDelay"_s, u"StartTime"_s, u"TimeZone"_s,
        u"TimeZoneMin"_s, u"TravelNum"_s, u"TravelDesc"_s, u"TempUnits"_s, u"CalibrationTemp"_s,
        u"CalibrationHumi"_s, u"isPasswordEnable"_s, u"Password"_s, u"StopMode"_s, u"USBStop"_s,
        u"TProbeType"_s, u"HProbeType"_s, u"AllowPause"_s, u"TemporaryPDF"_s, u"MultiBoot"_s,
        u"LoopWhenFull"_s, u"PDFLanguage"_s, u"LedFlashing"_s, u"TimeShow"_s, u"TempAlarmType"_s,
        u"HumiAlarmType"_s, u"TempAlarmHigh1"_s, u"TempAlarmHigh2"_s, u"TempAlarmHigh3"_s,
        u"TempAlarmLow1"_s, u"TempAlarmLow2"_s, u"HumiAlarmHigh"_s, u"HumiAlarmLow"_s, u"TH1Type"_s,
        u"TH2Type"_s, u"TH3Type"_s, u"TL1Type"_s, u"TL2Type"_s, u"HHType"_s, u"HLType"_s,
        u"TempAlarmHighDelay1"_s, u"TempAlarmHighDelay2"_s, u"TempAlarmHighDelay3"_s,
        u"TempAlarmLowDelay1"_s, u"TempAlarmLowDelay2"_s, u"HumiAlarmHighDelay"_s, u"HumiAlarmLowDelay"_s,
        u"KeyTone"_s, u"Alarmtone"_s};
    return names;
}

} // namespace

// A logger of each settings layout configured through the forms against the HID simulator:
// what the logger holds afterwards is what the forms showed, and every field the user did
// not touch keeps the value the logger had (the golden fixtures' field tables).
class TestUsbFormSimulator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void configure_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("className");
        QTest::addColumn<int>("mode");
        QTest::addColumn<Changes>("changes"); // expected field changes; "" means absent
        // Edited in every case: trip number (too long in every fixture), description and
        // the first upper limit.
        const Changes edited{{u"TravelNum"_s, u"\"T25-118\""_s},
                             {u"TravelDesc"_s, u"\"Frozen peas 冷链\""_s},
                             {u"TempAlarmHigh1"_s, u"9.5"_s}};
        Changes normal = edited;
        // Edited: the fixture's lower humidity limit lies below 0 %RH, which the check refuses.
        normal.insert(u"HumiAlarmLow"_s, u"5.5"_s);
        // The form writes the model's capacity in interval mode and always sets stop bit 1.
        normal.insert(u"Capaticy"_s, u"16000"_s);
        normal.insert(u"StopMode"_s, u"7"_s);
        // An unused level's delay is written as 0.
        normal.insert(u"TempAlarmLowDelay2"_s, u"0"_s);
        // The model offers no display times: the form writes 1.
        normal.insert(u"TimeShow"_s, u"1"_s);
        // The settings writer sends 0 here whatever was read.
        normal.insert(u"numberAfterStop"_s, u"0"_s);
        QTest::newRow("normal") << u"usb-settings-normal"_s << u"MirEX8TH"_s << 0 << normal;

        Changes pro = edited;
        pro.insert(u"StopMode"_s, u"3"_s);
        pro.insert(u"Capaticy"_s, u"64000"_s);
        // The fixture's password is switched off: the form writes none.
        pro.insert(u"Password"_s, u"\"\""_s);
        QTest::newRow("Pro") << u"usb-settings-pro"_s << u"ZI4DadHUsb"_s << 0 << pro;

        Changes d008 = edited;
        // A timed start: the start time is set again (the fixture's lies in the past), and a
        // timed start writes no delay.
        d008.insert(u"StartDelay"_s, u"0"_s);
        d008.insert(u"StopMode"_s, u"6"_s);
        // Unused levels lose their delays and types; a logger without humidity its
        // humidity calibration; a model without a password its password.
        d008.insert(u"TempAlarmHighDelay3"_s, u"0"_s);
        d008.insert(u"TempAlarmLowDelay2"_s, u"0"_s);
        d008.insert(u"TH3Type"_s, u"0"_s);
        d008.insert(u"TL2Type"_s, u"0"_s);
        d008.insert(u"CalibrationHumi"_s, u"0"_s);
        d008.insert(u"isPasswordEnable"_s, u"0"_s);
        d008.insert(u"Password"_s, u"\"\""_s);
        QTest::newRow("0xD008") << u"usb-settings-d008"_s << u"HDQ_8A"_s << int(DeviceConfig::ModeD008) << d008;
    }

    void configure()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, className);
        QFETCH(int, mode);
        QFETCH(Changes, changes);
        StoreTestProfile profile(false);
        QString error;
        const std::optional<HexFixture> block =
            HexFixture::load(TestSupport::testDataPath(u"data/golden/"_s + fixture + u".hex"_s), &error);
        QVERIFY2(block, qPrintable(error));
        std::optional<FieldDump::Fields> expected =
            FieldDump::load(TestSupport::testDataPath(u"data/golden/"_s + fixture + u".fields"_s), &error);
        QVERIFY2(expected, qPrintable(error));

        UsbLoggerImage image = SimulatedUsbLogger::imageFor(className, 0, quint16(mode));
        image.settings = block->bytes;
        SimulatedUsbLogger logger(className, image);
        QVERIFY(logger.open());
        UsbDevice &device = logger.device();

        UsbFormRig rig;
        rig.show(logger.devicePointer());
        rig.basic->tripNo()->setText(u"T25-118"_s);
        rig.basic->tripDesc()->setText(u"Frozen peas 冷链"_s);
        QVTextField *high = rig.more->alarms()->row(Level::H1).value;
        high->setText(u"9.5"_s);
        high->editCallback()(high->text());
        if (changes.contains(u"HumiAlarmLow"_s))
            rig.more->alarms()->row(Level::HL).value->setText(u"5.5"_s);
        const bool timed = getSelectOption(rig.basic->startMode()) == 2;
        if (timed) {
            const QDateTime start = QDateTime::currentDateTime().addDays(1);
            rig.basic->startTime()->setInstant(start.addMSecs(-start.time().msec()));
            changes.insert(u"StartTime"_s, FieldDump::date(rig.basic->startTime()->instant()));
        }
        QCOMPARE(rig.basic->highAlertTF()->text(), u"9.5"_s);
        {
            AlertCatcher alerts;
            QVERIFY(rig.basic->checkConfig());
            QVERIFY(rig.more->checkConfig());
            QVERIFY2(alerts.messages.isEmpty(), qPrintable(alerts.messages.join(u'\n')));
        }
        DeviceConfig settings = *device.config;
        rig.basic->genConfig(settings);
        rig.more->genConfig(settings);
        // Writing a timed start also clears the delay on screen.
        const QStringList before = simulatorShown(rig, timed);
        *device.config = settings;
        QVERIFY(device.writeSetting());
        QCOMPARE(logger.logger().commits(), 1);
        // The logger takes the bits a settings write sets and keeps the rest (firmware,
        // status, counters), as the fixture's mask tells them apart.
        QByteArray &held = logger.logger().image().settings;
        for (qsizetype i = 0; i < held.size(); ++i)
            held[i] = char((held[i] & block->writtenMask[i]) | (block->bytes[i] & ~block->writtenMask[i]));
        QVERIFY(device.readSetting());

        // Field by field against the fixture's table.
        // The ZI-4 Dad reads the Pro form and writes the plain one, so the fixture's mask (made
        // for the Pro writer) does not tell what it keeps beyond the settings the forms own.
        const bool formFieldsOnly = className == u"ZI4DadHUsb"_s;
        const auto compared = [&](const QString &name) {
            // The clock moves on, and taking settings starts a new recording.
            if (name == u"deviceTime"_s || name == u"ConfigureTime"_s || name == u"actualNumber"_s)
                return false;
            return !formFieldsOnly || formFields().contains(name);
        };
        FieldDump::Fields want;
        for (const auto &[name, value] : *expected) {
            if (!compared(name))
                continue;
            const QString changed = changes.value(name, value);
            if (!changed.isEmpty())
                want.append({name, changed});
        }
        FieldDump::Fields got;
        for (const auto &[name, value] : FieldDump::of(*device.config)) {
            if (compared(name))
                got.append({name, value});
        }
        const QStringList differences = FieldDump::differences(want, got);
        QVERIFY2(differences.isEmpty(), qPrintable(differences.join(u'\n')));

        // Shown again from what the logger now holds, the forms look as they did.
        rig.show(logger.devicePointer());
        QCOMPARE(simulatorShown(rig, timed), before);
    }
};



CORVANE_TEST_MAIN(TestUsbFormSimulator)
#include "tst_usbformsimulator.moc"
