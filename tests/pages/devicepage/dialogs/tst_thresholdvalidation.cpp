/*
 * Checks the alarm limit validators against tables of input. Each table row spells a form as short
 * text such as "H1=8 L1=2"; usbForm() or serialForm() turns it into threshold rows through
 * rowOf(), and the validator's message is compared with the expected one. A validator returns an
 * optional message, so kNone stands in for "nothing wrong" and accepted and refused input share
 * one column. The number parsing rules are tested separately, as two independent answers for the
 * same text.
 */
#include "pages/devicepage/dialogs/ThresholdValidation.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// "H1=8 L1=2 HH=" → those rows on with those texts, every other row off.
ThresholdRow rowOf(const QString &spec, const QString &name)
{
    // Blanks separate the parts, so a limit text that itself contains a blank is spelled with an
    // underscore, which is turned back below. The first part with the wanted name wins.
    for (const QString &part : spec.split(u' ', Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(u'=');
        // For "L1=-45" the sign is at index 2, the name is "L1" and the text "-45". "H1=" gives a
        // row that is on with an empty text, which is different from leaving H1 out.
        if (part.left(eq) == name)
            return {true, part.mid(eq + 1).replace(u'_', u' ')};
    }
    return {};
}

// The rows are filled by position, so this order must follow the members of UsbThresholdForm. A
// misspelled name in a spec is not reported: its row just stays off.
UsbThresholdForm usbForm(const QString &spec)
{
    return {rowOf(spec, u"H1"_s), rowOf(spec, u"H2"_s), rowOf(spec, u"H3"_s), rowOf(spec, u"L1"_s),
            rowOf(spec, u"L2"_s), rowOf(spec, u"HH"_s), rowOf(spec, u"HL"_s)};
}

// Filled by position as well, but with whole words as names: "H1" in a serial spec would switch
// nothing on.
SerialThresholdForm serialForm(const QString &spec)
{
    return {rowOf(spec, u"high"_s), rowOf(spec, u"low"_s), rowOf(spec, u"secondHigh"_s), rowOf(spec, u"secondLow"_s)};
}

// Must differ from the validators' messages, since it takes the place of an empty optional in the
// comparisons.
const QString kNone = u"(accepted)"_s;

} // namespace

// Lets the enum be a column of serialPairs_data() and be fetched by serialPairs(). The macro has
// to stand at global scope, before the first such use.
Q_DECLARE_METATYPE(SerialSecondPair)

class TestThresholdValidation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void strictNumbers_data()
    {
        // The two answers do not depend on each other: "5-" is no number yet has no surplus
        // decimals, while "25.35" is a number with one decimal too many.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("number");
        QTest::addColumn<bool>("oneDecimal");
        QTest::newRow("whole") << u"25"_s << true << true;
        QTest::newRow("negative with a decimal") << u"-12.5"_s << true << true;
        // Zero digits after the point still count as a number with at most one decimal.
        QTest::newRow("point without decimals") << u"25."_s << true << true;
        QTest::newRow("two decimals") << u"25.35"_s << true << false;
        QTest::newRow("trailing minus") << u"5-"_s << false << true;
        // The one text here that fails both questions.
        QTest::newRow("two points") << u"1.2.3"_s << false << false;
        QTest::newRow("lone minus") << u"-"_s << false << true;
        QTest::newRow("empty") << QString() << false << true;
        QTest::newRow("plus sign") << u"+5"_s << false << true;
        QTest::newRow("trailing blank") << u"5 "_s << false << true;
        QTest::newRow("leading point") << u".5"_s << false << true;
        QTest::newRow("minus inside") << u"1-2"_s << false << true;
    }

    void strictNumbers()
    {
        QFETCH(QString, text);
        QFETCH(bool, number);
        QFETCH(bool, oneDecimal);
        QCOMPARE(ThresholdInput::isNumber(text), number);
        QCOMPARE(ThresholdInput::hasAtMostOneDecimal(text), oneDecimal);
    }

    // Each check of the USB variant in its order; the first failure is the one reported.
    void usbSteps_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("message");
        // Shared by the five spellings of a bad first upper limit below; they must all end in the
        // same message.
        const QString number1 = u"请设置温度高于1报警值"_s;
        const QString decimal = u"最多支持一位小数"_s;
        // The upper levels rise strictly, 8 < 9 < 10.5, while the second lower level may equal the
        // first.
        QTest::newRow("valid levels") << u"H1=8 H2=9 H3=10.5 L1=2 L2=2 HH=70 HL=30"_s << kNone;
        QTest::newRow("1 upper 1 not a number") << u"H1=abc"_s << number1;
        QTest::newRow("1 trailing minus") << u"H1=5-"_s << number1;
        QTest::newRow("1 two points") << u"H1=1.2.3"_s << number1;
        QTest::newRow("1 lone minus") << u"H1=-"_s << number1;
        QTest::newRow("1 empty") << u"H1="_s << number1;
        QTest::newRow("2 two decimals") << u"H1=25.35"_s << decimal;
        QTest::newRow("2 point without decimals passes") << u"H1=25."_s << kNone;
        // 95.1 has a single decimal, so it gets past the decimal check and fails only by being 0.1
        // over the end of the range.
        QTest::newRow("3 above the model range") << u"H1=95.1"_s << u"温度高于1报警值范围必须在-45.0℃~95.0℃之间"_s;
        // Both ends of the range belong to it.
        QTest::newRow("3 range ends allowed") << u"H1=95 L1=-45"_s << kNone;
        QTest::newRow("4 lower 1 not a number") << u"H1=8 L1=x"_s << u"请设置温度低于1报警值"_s;
        QTest::newRow("5 lower two decimals") << u"L1=2.55"_s << decimal;
        QTest::newRow("6 below the model range") << u"L1=-45.5"_s << u"温度低于1报警值范围必须在-45.0℃~95.0℃之间"_s;
        // Equality is already refused here: the upper limit has to be strictly above the lower
        // one.
        QTest::newRow("7 upper equal to lower") << u"H1=5 L1=5"_s << u"温度高于1报警值不能小于温度低于1报警值"_s;
        QTest::newRow("8 upper 2 not a number") << u"H1=5 H2=x"_s << u"请设置温度高于2报警值"_s;
        QTest::newRow("9 upper 2 equal to upper 1") << u"H1=5 H2=5"_s << u"温度高于2报警值不能小于温度高于1报警值"_s;
        // 6.25 is above 5, so the order check before this one passes and the decimals are what is
        // reported.
        QTest::newRow("10 upper 2 two decimals") << u"H1=5 H2=6.25"_s << decimal;
        QTest::newRow("11 upper 2 out of range") << u"H1=5 H2=96"_s << u"温度高于2报警值范围必须在-45.0℃~95.0℃之间"_s;
        QTest::newRow("12 lower 2 not a number") << u"L1=2 L2=x"_s << u"请设置温度低于2报警值"_s;
        // The second lower level lies further out, so it must not be above the first; the next row
        // shows that equal is accepted, unlike for the upper levels.
        QTest::newRow("13 lower 2 above lower 1") << u"L1=2 L2=3"_s << u"温度低于2报警值不能大于温度低于1报警值"_s;
        QTest::newRow("13 lower 2 equal to lower 1") << u"L1=2 L2=2"_s << kNone;
        QTest::newRow("14 lower 2 two decimals") << u"L1=2 L2=1.25"_s << decimal;
        // -50 is below 2 and has no decimals, which leaves the range as the only reason to refuse
        // it.
        QTest::newRow("15 lower 2 out of range") << u"L1=2 L2=-50"_s << u"温度低于2报警值范围必须在-45.0℃~95.0℃之间"_s;
        QTest::newRow("16 upper 3 not a number") << u"H1=5 H2=6 H3=x"_s << u"请设置温度高于3报警值"_s;
        // The third level is measured against the second, not the first: 6 is above 5 but not
        // above 6.
        QTest::newRow("17 upper 3 equal to upper 2") << u"H1=5 H2=6 H3=6"_s << u"温度高于3报警值不能小于温度高于2报警值"_s;
        QTest::newRow("18 upper 3 two decimals") << u"H1=5 H2=6 H3=7.25"_s << decimal;
        QTest::newRow("19 upper 3 out of range") << u"H1=5 H2=6 H3=100"_s << u"温度高于3报警值范围必须在-45.0℃~95.0℃之间"_s;
        QTest::newRow("20 humidity upper not a number") << u"HH=x"_s << u"请设置湿度高于1报警值"_s;
        QTest::newRow("21 humidity upper two decimals") << u"HH=50.55"_s << decimal;
        QTest::newRow("22 humidity upper above 100") << u"HH=100.1"_s << u"湿度高于1报警值范围必须在0%~100%之间"_s;
        QTest::newRow("23 humidity lower not a number") << u"HH=70 HL=x"_s << u"请设置湿度低于1报警值"_s;
        QTest::newRow("24 humidity lower two decimals") << u"HL=30.25"_s << decimal;
        QTest::newRow("25 humidity lower below 0") << u"HL=-0.5"_s << u"湿度低于1报警值范围必须在0%~100%之间"_s;
        // Both values are valid alone, so this reaches the last check, which compares the pair.
        QTest::newRow("26 humidity upper equal to lower") << u"HH=40 HL=40"_s << u"湿度高于1报警值不能小于湿度低于1报警值"_s;
        // A humidity lower limit that is off is not compared with: the logger still saves.
        QTest::newRow("26 skipped with the lower limit off") << u"HH=0"_s << kNone;
        QTest::newRow("rows that are off are not checked") << u"H1=8"_s << kNone;
    }

    void usbSteps()
    {
        QFETCH(QString, rows);
        QFETCH(QString, message);
        // These ends and this unit reappear in the expected range messages, printed with one
        // decimal.
        const ThresholdRange celsius{-45.0f, 95.0f, u"℃"_s};
        QCOMPARE(usbThresholdError(usbForm(rows), celsius).value_or(kNone), message);
    }

    // 95 × 9/5 + 32 = 203 and -45 × 9/5 + 32 = -49. Both would be refused with the Celsius range,
    // so accepting them shows that the limits come from the range passed in.
    void usbFahrenheitRange()
    {
        // -45..95 ℃ converted: -49..203 ℉.
        const ThresholdRange fahrenheit{-49.0f, 203.0f, u"℉"_s};
        QCOMPARE(usbThresholdError(usbForm(u"H1=203 L1=-49"_s), fahrenheit), std::nullopt);
        QCOMPARE(usbThresholdError(usbForm(u"H1=203.1"_s), fahrenheit).value_or(kNone),
                 u"温度高于1报警值范围必须在-49.0℉~203.0℉之间"_s);
    }

    // The digits in the row names number the checks; a prime marks the Fahrenheit form of a range
    // check. The ranges are -40 to 90 in Celsius and -68 to 190 in Fahrenheit.
    void serialPairs_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<bool>("celsius");
        QTest::addColumn<SerialSecondPair>("second");
        QTest::addColumn<QString>("message");
        const auto humidity = SerialSecondPair::Humidity;
        const auto probe = SerialSecondPair::Temperature;
        const auto none = SerialSecondPair::None;
        QTest::newRow("valid") << u"high=8 low=2 secondHigh=70 secondLow=30"_s << true << humidity << kNone;
        // Text that is no number gets a message naming both ranges, whereas a number out of range
        // gets the range of the current unit alone.
        QTest::newRow("1 upper not a number") << u"high=x low=2"_s << true << none
                                              << u"温度上限不能超出-40℃~90℃或-68℉~190℉"_s;
        QTest::newRow("2 upper two decimals") << u"high=8.25 low=2"_s << true << none << u"最多支持一位小数"_s;
        QTest::newRow("3 lower not a number") << u"high=8 low=1.2.3"_s << true << none
                                              << u"温度下限不能超出-40℃~90℃或-68℉~190℉"_s;
        QTest::newRow("4 lower above upper") << u"high=5 low=6"_s << true << none
                                             << u"下限(温度)报警值不能大于上限(温度)报警值"_s;
        // Unlike the USB variant, the serial one accepts a lower limit equal to the upper.
        QTest::newRow("4 lower equal to upper") << u"high=5 low=5"_s << true << none << kNone;
        QTest::newRow("lower with two decimals passes") << u"high=8 low=2.55"_s << true << none << kNone;
        // The same 95 is refused here and accepted in the next row: it is over 90 but under 190,
        // so the unit flag decides.
        QTest::newRow("5 Celsius upper 95") << u"high=95 low=2"_s << true << none << u"温度上限不能超出-40℃~90℃"_s;
        QTest::newRow("5' Fahrenheit upper 95") << u"high=95 low=2"_s << false << none << kNone;
        QTest::newRow("6 Celsius lower -41") << u"high=8 low=-41"_s << true << none << u"温度下限不能超出-40℃~90℃"_s;
        QTest::newRow("5' Fahrenheit upper 191") << u"high=191 low=2"_s << false << none
                                                 << u"温度上限不能超出-68℉~190℉"_s;
        QTest::newRow("6' Fahrenheit lower -69") << u"high=8 low=-69"_s << false << none
                                                 << u"温度下限不能超出-68℉~190℉"_s;
        // A second temperature pair gets the temperature wording with 温度2 as its name; a humidity
        // pair has messages of its own.
        QTest::newRow("second probe named 温度2") << u"high=8 low=2 secondHigh=x secondLow=2"_s << true << probe
                                                 << u"温度2上限不能超出-40℃~90℃或-68℉~190℉"_s;
        QTest::newRow("humidity upper not a number") << u"high=8 low=2 secondHigh=x"_s << true << humidity
                                                     << u"请正确设置上限(湿度)报警值"_s;
        QTest::newRow("humidity upper above 100") << u"high=8 low=2 secondHigh=101"_s << true << humidity
                                                  << u"湿度报警上限不能超出0%~100%"_s;
        QTest::newRow("humidity upper two decimals") << u"high=8 low=2 secondHigh=50.55"_s << true << humidity
                                                     << u"最多支持一位小数"_s;
        // The equals sign matters: "secondLow=" is a row that is on and empty, hence not a number,
        // while leaving the name out would skip the check.
        QTest::newRow("humidity lower not a number") << u"high=8 low=2 secondLow="_s << true << humidity
                                                     << u"请正确设置下限(湿度)报警值"_s;
        QTest::newRow("humidity lower below 0") << u"high=8 low=2 secondLow=-1"_s << true << humidity
                                                << u"湿度报警下限不能超出0%~100%"_s;
        QTest::newRow("humidity lower above upper") << u"high=8 low=2 secondHigh=50 secondLow=60"_s << true << humidity
                                                    << u"下限(湿度)报警值不能大于上限(湿度)报警值"_s;
        // Rows switched off (empty fields) are skipped instead of failing as "not a number".
        QTest::newRow("temperature rows off") << u"secondHigh=70 secondLow=30"_s << true << humidity << kNone;
        // With no second pair the second rows are not looked at, even when one is on and holds
        // "x".
        QTest::newRow("no second pair") << u"high=8 low=2 secondHigh=x"_s << true << none << kNone;
    }

    void serialPairs()
    {
        QFETCH(QString, rows);
        QFETCH(bool, celsius);
        QFETCH(SerialSecondPair, second);
        QFETCH(QString, message);
        QCOMPARE(serialThresholdError(serialForm(rows), celsius, second).value_or(kNone), message);
    }
};

// The test class is declared in this source file, so its moc output is included after it rather
// than built from a header.
CORVANE_TEST_MAIN(TestThresholdValidation)
#include "tst_thresholdvalidation.moc"
