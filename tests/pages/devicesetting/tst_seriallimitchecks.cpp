/*
 * Table-driven checks of the rules for temperature and humidity limits. Each row passes the text a
 * user might type to checkTemp() or checkHumi(), which return the first complaint as a message, or
 * nothing when the input passes. Rows therefore pin three things: where a range ends, which
 * message is used, and which complaint wins when several apply. The interface language is shared
 * by the whole process: it is set to Chinese before the first row, and the last test lays its own
 * translations over it.
 */
#include "foundation/i18n/LocalizedStringManager.h"
#include "pages/devicesetting/serial/SerialLimitChecks.h"
#include "support/InterfaceLanguage.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QTest>

using namespace Qt::StringLiterals;
using SerialLimitChecks::TemperatureInput;

// Registers the enum as a metatype, so that addColumn() and QFETCH can carry it; the macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(SerialFamily)

// The alarm-limit and calibration rules of the serial advanced form, by channel.
class TestSerialLimitChecks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestSupport::initTestApplication();
        // The expected messages are Chinese literals, so the language must be set before any row
        // runs.
        LocalizedStringManager::sharedInstance()->setLanguageZh(true);
    }

    void temperature_data()
    {
        QTest::addColumn<SerialFamily>("family");
        QTest::addColumn<qint64>("unit");
        QTest::addColumn<qint64>("sensor");
        QTest::addColumn<bool>("second");
        QTest::addColumn<QString>("upper");
        QTest::addColumn<QString>("lower");
        QTest::addColumn<QString>("calibration");
        QTest::addColumn<QString>("message");
        // The unit code depends on the family: 49 is Celsius and 19 Fahrenheit for S, while B and
        // P use 0 and 1. The same numbers in the sensor column mean something else. The LL suffix
        // matters, since QTest insists that a value has exactly its column's type, here qint64.
        const auto S = SerialFamily::Serial;
        const auto B = SerialFamily::Bridged;
        const auto P = SerialFamily::Pro;
        // Both bounds belong to the range: 90 and -40 pass, and half a degree beyond either is
        // refused.
        QTest::newRow("C bounds pass") << S << 49LL << 19LL << false << u"90"_s << u"-40"_s << u"0"_s << QString();
        QTest::newRow("C upper 90.5") << S << 49LL << 19LL << false << u"90.5"_s << u"-40"_s << u"0"_s
                                      << u"温度上限不能超出-40℃~90℃"_s;
        QTest::newRow("C lower -40.5") << S << 49LL << 19LL << false << u"20"_s << u"-40.5"_s << u"0"_s
                                       << u"温度下限不能超出-40℃~90℃"_s;
        QTest::newRow("equal limits") << S << 49LL << 19LL << false << u"20"_s << u"20"_s << u"0"_s
                                      << u"上限(温度)报警值需要大于下限(温度)报警值"_s;
        // The upper limit and the calibration are wrong here too, but an empty field is reported
        // ahead of both.
        QTest::newRow("empty lower first") << S << 49LL << 19LL << false << u"abc"_s << QString() << u"99"_s
                                           << u"上下限(温度)不能为空"_s;
        QTest::newRow("C calibration 5") << S << 49LL << 19LL << false << u"30"_s << u"0"_s << u"5"_s << QString();
        QTest::newRow("C calibration 5.1") << S << 49LL << 19LL << false << u"30"_s << u"0"_s << u"5.1"_s
                                           << u"温度校正不能超出-5℃~5℃"_s;
        QTest::newRow("F calibration 10") << S << 19LL << 19LL << false << u"30"_s << u"0"_s << u"10"_s << QString();
        QTest::newRow("F calibration 10.5") << S << 19LL << 19LL << false << u"30"_s << u"0"_s << u"10.5"_s
                                            << u"温度校正不能超出-10℉~10℉"_s;
        QTest::newRow("F upper 190") << S << 19LL << 19LL << false << u"190"_s << u"-40"_s << u"0"_s << QString();
        QTest::newRow("F upper 191") << S << 19LL << 19LL << false << u"191"_s << u"-40"_s << u"0"_s
                                     << u"温度上限不能超出-40℉~190℉"_s;
        // Text that does not parse gets a message of its own, naming the ranges of both units
        // whichever is chosen.
        QTest::newRow("upper not a number") << S << 49LL << 19LL << false << u"1-2"_s << u"-40"_s << u"0"_s
                                            << u"温度上限不能超出-40℃~90℃或-68℉~190℉"_s;
        QTest::newRow("lower not a number") << S << 49LL << 19LL << false << u"30"_s << u"-1x"_s << u"0"_s
                                            << u"温度下限不能超出-40℃~90℃或-68℉~190℉"_s;
        // The low-temperature probe widens the first channel only.
        QTest::newRow("23 C wide 150/-85") << S << 49LL << 23LL << false << u"150"_s << u"-85"_s << u"0"_s << QString();
        QTest::newRow("23 C wide 150.5") << S << 49LL << 23LL << false << u"150.5"_s << u"-85"_s << u"0"_s
                                         << u"温度上限不能超出-85℃~150℃"_s;
        // The wide bounds are the same temperatures in both units: 150 * 1.8 + 32 = 302 and -85 *
        // 1.8 + 32 = -121.
        QTest::newRow("23 F wide 302/-121") << S << 19LL << 23LL << false << u"302"_s << u"-121"_s << u"0"_s << QString();
        QTest::newRow("23 F wide -122") << S << 19LL << 23LL << false << u"302"_s << u"-122"_s << u"0"_s
                                        << u"温度下限不能超出-121℉~302℉"_s;
        // 91 would pass in the first channel's wide range. The message also names the channel, as
        // 温度2.
        QTest::newRow("23 second C narrow") << S << 49LL << 23LL << true << u"91"_s << u"-40"_s << u"0"_s
                                            << u"温度2上限不能超出-40℃~90℃"_s;
        QTest::newRow("23 second F narrow") << S << 19LL << 23LL << true << u"190"_s << u"-41"_s << u"0"_s
                                            << u"温度2下限不能超出-40℉~190℉"_s;
        // The lower limit of -41 is out of range as well; the upper one is reported first.
        QTest::newRow("23 second not a number") << S << 49LL << 23LL << true << u"x"_s << u"-41"_s << u"0"_s
                                                << u"温度2上限不能超出-85℃~150℃或-121℉~302℉"_s;
        // Bridged loggers keep 0 for Celsius, and are held to the Celsius bounds in it.
        QTest::newRow("bridged C 91") << B << 0LL << 49LL << false << u"91"_s << u"0"_s << u"0"_s
                                      << u"温度上限不能超出-40℃~90℃"_s;
        // 6 lies between the Celsius limit of 5 and the Fahrenheit limit of 10, so the row fails
        // if code 0 is taken for Fahrenheit.
        QTest::newRow("bridged C calibration 6") << B << 0LL << 49LL << false << u"30"_s << u"0"_s << u"6"_s
                                                 << u"温度校正不能超出-5℃~5℃"_s;
        // The reverse case: 150 is far above 90 and passes only if code 1 is read as Fahrenheit.
        QTest::newRow("bridged F 150") << B << 1LL << 49LL << false << u"150"_s << u"0"_s << u"0"_s << QString();
        QTest::newRow("Pro C 90/-40") << P << 0LL << 1LL << false << u"90"_s << u"-40"_s << u"0"_s << QString();
        QTest::newRow("Pro C 91") << P << 0LL << 1LL << false << u"91"_s << u"-40"_s << u"0"_s
                                  << u"温度上限不能超出-40℃~90℃"_s;
        QTest::newRow("Pro F -41") << P << 1LL << 1LL << false << u"100"_s << u"-41"_s << u"0"_s
                                   << u"温度下限不能超出-40℉~190℉"_s;
    }
    void temperature()
    {
        QFETCH(SerialFamily, family);
        QFETCH(qint64, unit);
        QFETCH(qint64, sensor);
        QFETCH(bool, second);
        QFETCH(QString, upper);
        QFETCH(QString, lower);
        QFETCH(QString, calibration);
        QFETCH(QString, message);
        // Filled by position: unit and sensor are both qint64 and the three texts are all QString,
        // so a swap would compile without a word.
        TemperatureInput input{upper, lower, calibration, family, unit, sensor, second};
        // No message becomes a null QString, which equals the QString() that passing rows expect.
        QCOMPARE(SerialLimitChecks::checkTemp(input).value_or(QString()), message);
    }

    void humidity_data()
    {
        QTest::addColumn<QString>("upper");
        QTest::addColumn<QString>("lower");
        QTest::addColumn<QString>("calibration");
        QTest::addColumn<QString>("message");
        // The bounds count as valid here as well: 0 and 100 for the limits, 20 for the
        // calibration.
        QTest::newRow("0 and 100") << u"100"_s << u"0"_s << u"20"_s << QString();
        QTest::newRow("empty") << u"80"_s << QString() << u"0"_s << u"上下限(湿度)不能为空"_s;
        QTest::newRow("abc upper") << u"abc"_s << u"20"_s << u"0"_s << u"请正确设置上限(湿度)报警值"_s;
        QTest::newRow("upper 100.1") << u"100.1"_s << u"20"_s << u"0"_s << u"湿度报警上限不能超出0%~100%"_s;
        QTest::newRow("abc lower") << u"80"_s << u"abc"_s << u"0"_s << u"请正确设置下限(湿度)报警值"_s;
        QTest::newRow("lower -1") << u"80"_s << u"-1"_s << u"0"_s << u"湿度报警下限不能超出0%~100%"_s;
        // Equal limits are refused, as they are for temperature: the upper one must be strictly
        // greater.
        QTest::newRow("equal") << u"50"_s << u"50"_s << u"0"_s << u"下限(湿度)报警值不能大于上限(湿度)报警值"_s;
        QTest::newRow("calibration 20.5") << u"80"_s << u"20"_s << u"20.5"_s << u"湿度校正不能超出-20%~20%"_s;
    }
    void humidity()
    {
        QFETCH(QString, upper);
        QFETCH(QString, lower);
        QFETCH(QString, calibration);
        QFETCH(QString, message);
        QCOMPARE(SerialLimitChecks::checkHumi(upper, lower, calibration).value_or(QString()), message);
    }

    // Every message is translated with its placeholder and then filled with the channel's
    // translated name: no Chinese is left in another language's message.
    void translatedMessages_data()
    {
        QTest::addColumn<QString>("upper");
        // The family travels as a plain number in this table and is cast back to the enum when the
        // input is built.
        QTest::addColumn<qint64>("family");
        QTest::addColumn<qint64>("unitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a number") << u"x"_s << qint64(SerialFamily::Serial) << qint64(49)
                                      << u"Temperature upper limit: -40..90 ℃ or -68..190 ℉"_s;
        QTest::newRow("above the range") << u"95"_s << qint64(SerialFamily::Serial) << qint64(49)
                                         << u"Temperature upper limit: -40..90 ℃"_s;
        QTest::newRow("above the Fahrenheit range") << u"195"_s << qint64(SerialFamily::Serial) << qint64(19)
                                                    << u"Temperature upper limit: -40..190 ℉"_s;
    }

    void translatedMessages()
    {
        QFETCH(QString, upper);
        QFETCH(qint64, family);
        QFETCH(qint64, unitCode);
        QFETCH(QString, message);
        // The keys are the source texts with %@ still in them, so the lookup succeeds only if it
        // happens before the channel name is filled in. 温度 needs an entry of its own because the
        // name is translated separately.
        ScopedInterfaceLanguage english({{u"温度"_s, u"Temperature"_s},
                                         {u"%@上限不能超出-40℃~90℃或-68℉~190℉"_s, u"%@ upper limit: -40..90 ℃ or -68..190 ℉"_s},
                                         {u"%@上限不能超出-40℃~90℃"_s, u"%@ upper limit: -40..90 ℃"_s},
                                         {u"%@上限不能超出-40℉~190℉"_s, u"%@ upper limit: -40..190 ℉"_s}});
        // -10 and 0 are valid in either unit, which leaves the upper limit as the only cause of a
        // message: 95 exceeds 90 ℃, and 195 exceeds 190 ℉.
        TemperatureInput input{upper, u"-10"_s, u"0"_s, SerialFamily(family), unitCode, 19, false};
        QCOMPARE(SerialLimitChecks::checkTemp(input).value_or(QString()), message);
    }
};

CORVANE_TEST_MAIN(TestSerialLimitChecks)
#include "tst_seriallimitchecks.moc"
