/*
 * Checks the rules that turn entered preset rows into a choice or a refusal, along with the steps
 * around them: reading a limit field's text and handing a choice to the forms. confirmPresetRows
 * takes three hour and minute pairs and two limits, and returns either the message of the first
 * broken rule or a PresetChoice with its times in minutes. The rules test compares the message
 * text itself, with an empty string standing for acceptance.
 */
#include "pages/devicesetting/presets/PresetConversion.h"
#include "pages/devicesetting/presets/picker/PresetConfirmation.h"
#include "support/SuiteMain.h"

#include <QTest>

using namespace Qt::StringLiterals;

using HourMinutes = std::pair<qint64, qint64>;
// Lets the pair be used as a test data column. The alias is needed because the comma in
// std::pair<qint64, qint64> would split the macro's argument.
Q_DECLARE_METATYPE(HourMinutes)

class TestPresetConfirmation : public QObject
{
    Q_OBJECT
private slots:
    void rules_data();
    void rules();
    void acceptedRowsHandedOnWhole();
    void limitFields_data();
    void limitFields();
    void choiceFillsFormsInItsUnit();
};

namespace {
const QString kIntervalMessage = u"记录间隔应小于24小时且不小于等于0"_s;
const QString kStartMessage = u"启动延迟不大于24小时"_s;
const QString kAlarmMessage = u"报警延迟不大于24小时"_s;
const QString kStartNegative = u"启动延迟不能小于0"_s;
const QString kAlarmNegative = u"报警延迟不能小于0"_s;
// Both ranges have the same bounds in different units: -200 C is -328 F and 100 C is 212 F. The
// bounds themselves are refused.
const QString kCelsiusRange = u"温度应大于-200且小于100"_s;
const QString kFahrenheitRange = u"温度应大于-328且小于212"_s;
const QString kOrder = u"上下限异常"_s;
} // namespace

// Each row changes one value of an otherwise valid set; an empty message means accepted.
void TestPresetConfirmation::rules_data()
{
    QTest::addColumn<HourMinutes>("interval");
    QTest::addColumn<HourMinutes>("startDelay");
    QTest::addColumn<HourMinutes>("alarmDelay");
    QTest::addColumn<double>("lower");
    QTest::addColumn<double>("upper");
    QTest::addColumn<bool>("fahrenheit");
    QTest::addColumn<QString>("message");

    // Ten minutes is a valid interval. Zero is valid for a delay but not for an interval, hence
    // two constants.
    const HourMinutes ok{0, 10};
    const HourMinutes none{0, 0};
    QTest::newRow("interval 0 h 0 min") << HourMinutes{0, 0} << none << none << 2.0 << 8.0 << false << kIntervalMessage;
    QTest::newRow("interval 23 h 59 min") << HourMinutes{23, 59} << none << none << 2.0 << 8.0 << false << QString();
    QTest::newRow("interval 24 h") << HourMinutes{24, 0} << none << none << 2.0 << 8.0 << false << kIntervalMessage;
    QTest::newRow("interval 0 h 1439 min") << HourMinutes{0, 1439} << none << none << 2.0 << 8.0 << false << QString();
    // The total counts, not the single fields: -1 * 60 + 70 = 10 minutes is accepted, as is 1439
    // in the minutes field above.
    QTest::newRow("interval -1 h 70 min") << HourMinutes{-1, 70} << none << none << 2.0 << 8.0 << false << QString();
    QTest::newRow("interval negative") << HourMinutes{0, -5} << none << none << 2.0 << 8.0 << false << kIntervalMessage;
    // A delay may be exactly 1440 minutes, while an interval must stay below that.
    QTest::newRow("start 24 h") << ok << HourMinutes{24, 0} << none << 2.0 << 8.0 << false << QString();
    QTest::newRow("start 24 h 1 min") << ok << HourMinutes{24, 1} << none << 2.0 << 8.0 << false << kStartMessage;
    QTest::newRow("start negative") << ok << HourMinutes{0, -1} << none << 2.0 << 8.0 << false << kStartNegative;
    QTest::newRow("alarm 24 h") << ok << none << HourMinutes{24, 0} << 2.0 << 8.0 << false << QString();
    QTest::newRow("alarm 24 h 1 min") << ok << none << HourMinutes{24, 1} << 2.0 << 8.0 << false << kAlarmMessage;
    QTest::newRow("alarm negative") << ok << none << HourMinutes{-1, 0} << 2.0 << 8.0 << false << kAlarmNegative;
    QTest::newRow("lower -200 C") << ok << none << none << -200.0 << 8.0 << false << kCelsiusRange;
    QTest::newRow("lower -199 C") << ok << none << none << -199.0 << 8.0 << false << QString();
    QTest::newRow("upper 100 C") << ok << none << none << 2.0 << 100.0 << false << kCelsiusRange;
    QTest::newRow("upper 99 C") << ok << none << none << 2.0 << 99.0 << false << QString();
    QTest::newRow("lower -328 F") << ok << none << none << -328.0 << 46.4 << true << kFahrenheitRange;
    QTest::newRow("lower -327 F") << ok << none << none << -327.0 << 46.4 << true << QString();
    QTest::newRow("upper 212 F") << ok << none << none << 35.6 << 212.0 << true << kFahrenheitRange;
    QTest::newRow("upper 211 F") << ok << none << none << 35.6 << 211.0 << true << QString();
    QTest::newRow("150 is fine in F only") << ok << none << none << 35.6 << 150.0 << false << kCelsiusRange;
    QTest::newRow("limits equal") << ok << none << none << 5.0 << 5.0 << false << kOrder;
    QTest::newRow("limits reversed") << ok << none << none << 8.0 << 2.0 << false << kOrder;
    // Interval and limits are both wrong here, so the message shows which rule is applied first.
    QTest::newRow("interval reported before the limits")
        << HourMinutes{0, 0} << none << none << 500.0 << -500.0 << false << kIntervalMessage;
    QTest::newRow("delay reported before the limits") << ok << HourMinutes{30, 0} << none << 8.0 << 2.0 << false << kStartMessage;
    // About 3 * 10^17 hours times 60 exceeds the qint64 range, and such an interval must still be
    // refused.
    QTest::newRow("huge hours do not wrap into range")
        << HourMinutes{std::numeric_limits<qint64>::max() / 30, 0} << none << none << 2.0 << 8.0 << false << kIntervalMessage;
}

void TestPresetConfirmation::rules()
{
    QFETCH(HourMinutes, interval);
    QFETCH(HourMinutes, startDelay);
    QFETCH(HourMinutes, alarmDelay);
    QFETCH(double, lower);
    QFETCH(double, upper);
    QFETCH(bool, fahrenheit);
    QFETCH(QString, message);

    const auto result = confirmPresetRows({interval, startDelay, alarmDelay, lower, upper}, fahrenheit);
    // get_if yields null when the variant holds a choice; the next line maps that to the empty
    // string used for accepted rows.
    const QString *refused = std::get_if<QString>(&result);
    QCOMPARE(refused ? *refused : QString(), message);
}

void TestPresetConfirmation::acceptedRowsHandedOnWhole()
{
    const auto result = confirmPresetRows({{1, 30}, {24, 0}, {0, 0}, -4.0, 46.4}, true);
    // 1 h 30 min becomes 90 and 24 h becomes 1440, while the limits and the unit pass through
    // unchanged.
    const PresetChoice expected{90, 1440, 0, -4.0, 46.4, true};
    QCOMPARE(std::get<PresetChoice>(result), expected);
}

void TestPresetConfirmation::limitFields_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("whole") << u"8"_s << 8.0;
    QTest::newRow("converted tenth kept") << u"46.4"_s << 46.4;
    // Converting -18 C in doubles can leave such a text; QCOMPARE's tolerance lets it match -0.4.
    QTest::newRow("negative tenth") << u"-0.3999999999999986"_s << -0.4;
    QTest::newRow("long double text") << u"98.60000000000001"_s << 98.6;
    QTest::newRow("exponent") << u"1.5e1"_s << 15.0;
    QTest::newRow("not a number") << u"abc"_s << 0.0;
    // Text that is not a number as a whole reads as 0, not as its leading part, which would be 1
    // here.
    QTest::newRow("comma") << u"1,5"_s << 0.0;
    QTest::newRow("space") << u" 7"_s << 0.0;
    QTest::newRow("empty") << QString() << 0.0;
}

void TestPresetConfirmation::limitFields()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(presetLimitFieldValue(text), value);
}

// A choice made in the form's unit reaches the forms as it stands; a catalogue set is
// converted to that unit first.
void TestPresetConfirmation::choiceFillsFormsInItsUnit()
{
    const PresetChoice choice{15, 30, 10, 35.6, 46.4, true};
    const UsbPresetValues usb = usbPresetFrom(choice);
    QCOMPARE(usb.interval, 15);
    QCOMPARE(usb.startDelay, 30);
    QCOMPARE(usb.alarmDelay, 10);
    // The limits are already in Fahrenheit; converting them again would turn 35.6 into 96.08.
    QCOMPARE(usb.lowerLimit, 35.6);
    QCOMPARE(usb.upperLimit, 46.4);
    const SerialCategoryPreset serial = serialPresetFrom(choice);
    QCOMPARE(serial.interval, 15);
    QCOMPARE(serial.lowerLimit, 35.6);

    QVItemModel item;
    item.interval = 15;
    item.startDelay = -5;
    item.lowerLimit = 2;
    item.upperLimit = 8;
    // The catalogue limits are in Celsius, so 2 and 8 become 35.6 and 46.4. The start delay -5 is
    // raised to 0, and the alarm delay, not set above, comes out as 0.
    QCOMPARE(presetChoiceFrom(item, true), (PresetChoice{15, 0, 0, 35.6, 46.4, true}));
}

CORVANE_TEST_GUILESS_MAIN(TestPresetConfirmation)
#include "tst_presetconfirmation.moc"
