/*
 * Checks widget-free rules one call at a time: every test hands plain values to a static function
 * and compares the answer with a literal or a small independent calculation. Most tests come in
 * pairs, where a _data function fills a table and its partner runs once per row, fetching columns
 * by the names used there. The validation rows are built by input(), which turns a short text such
 * as "H1=8,L1=2" into a filled check structure. For validation an empty expected message stands
 * for a pass, so one column serves both outcomes.
 */
#include "pages/devicesetting/usb/LogCycleTable.h"
#include "pages/devicesetting/usb/UsbAdvancedChecks.h"
#include "pages/devicesetting/usb/UsbTextRules.h"
#include "pages/devicesetting/usb/UsbTimeZone.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;
using Level = UsbAlarmLevel;

// The rules of the USB parameter forms that need no widgets: the log-cycle table, the
// recording-time text, the zone labels and the logger clock, the text limits and the
// validation of the advanced form.
class TestUsbFormRules : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    // The intervals are listed, not computed, because rounding up does not give them all: 90 days
    // are 129600 minutes, which 10000 records could cover at 13 minutes, yet the table says 15.
    // The order of the four numbers must match the capacities list in logCycle().
    void logCycle_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<QList<int>>("minutes"); // for 10000, 16000, 32000, 100000 records
        QTest::newRow("6") << 6 << QList<int>{1, 1, 1, 1};
        QTest::newRow("15") << 15 << QList<int>{3, 2, 1, 1};
        QTest::newRow("30") << 30 << QList<int>{5, 3, 2, 1};
        QTest::newRow("60") << 60 << QList<int>{10, 6, 3, 1};
        QTest::newRow("90") << 90 << QList<int>{15, 10, 5, 2};
        QTest::newRow("120") << 120 << QList<int>{20, 12, 6, 2};
        QTest::newRow("150") << 150 << QList<int>{25, 15, 8, 3};
        QTest::newRow("180") << 180 << QList<int>{30, 18, 9, 3};
    }
    void logCycle()
    {
        QFETCH(int, days);
        QFETCH(QList<int>, minutes);
        const QList<qint64> capacities{10000, 16000, 32000, 100000};
        for (int i = 0; i < capacities.size(); ++i) {
            const std::optional<LogCycleTable::Entry> entry = LogCycleTable::lookup(capacities[i], days);
            // Leaves the function when the row is missing, so the two comparisons below never
            // dereference an empty optional.
            QVERIFY(entry);
            QCOMPARE(entry->intervalMinutes, minutes[i]);
            // One record opens the period and one follows after each interval, hence the + 1. For
            // 15 days at 3 minutes that is 21600 / 3 + 1 = 7201. The division leaves no remainder
            // for any row of the table above.
            QCOMPARE(entry->count, days * 1440 / minutes[i] + 1);
        }
        // Capacities some models report have no row; neither have days not offered.
        QVERIFY(!LogCycleTable::lookup(8000, days));
        QVERIFY(!LogCycleTable::lookup(64000, days));
        QVERIFY(!LogCycleTable::lookup(16000, days + 1));
    }

    // Literal counts guard against the formula in logCycle() and the table being wrong in the same
    // way. The lookups are dereferenced unchecked, so only pairs that have a row may be used here;
    // 16000 records over 90 days give 129600 / 10 + 1 = 12961.
    void logCycleCounts()
    {
        // Counts as the table gives them, not derived here.
        QCOMPARE(LogCycleTable::lookup(10000, 15)->count, 7201);
        QCOMPARE(LogCycleTable::lookup(16000, 90)->count, 12961);
        QCOMPARE(LogCycleTable::lookup(32000, 150)->count, 27001);
        QCOMPARE(LogCycleTable::lookup(100000, 90)->count, 64801);
    }

    void formatTime_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        // 16000 records have 15999 gaps between them, so the time covered is 959940 s: 11 days
        // (950400), 2 hours (7200) and 39 minutes (2340).
        QTest::newRow("16000 records a minute apart") << qint64(15999) * 60 << u"11D 2H 39M 0S"_s;
        QTest::newRow("zero") << qint64(0) << u"0D 0H 0M 0S"_s;
        QTest::newRow("a day and a second") << qint64(86401) << u"1D 0H 0M 1S"_s;
        // The cast comes before the multiplication because the product, 8999910000, does not fit
        // in 32 bits. Days are not folded into a larger unit, so their number may grow to any
        // width.
        QTest::newRow("large") << qint64(99999) * 90000 << u"104165D 15H 0M 0S"_s;
    }
    void formatTime()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(LogCycleTable::formatTime(seconds), text);
    }

    // A key is the hour index, "T" and the quarter of the hour. Indexes 0 to 12 are hours ahead of
    // UTC, and 13 to 23 stand for index - 24, so 19 is -5. With four quarters each, 24 indexes
    // give 96 labels. The quarter moves away from zero: 19T2 is -05:30, not -04:30.
    void zoneLabels()
    {
        const QHash<QString, QString> &labels = UsbTimeZone::timeZoneKV();
        QCOMPARE(labels.size(), 96);
        QCOMPARE(labels.value(u"8T0"_s), u"(UTC+08:00)"_s);
        QCOMPARE(labels.value(u"19T2"_s), u"(UTC-05:30)"_s);
        QCOMPARE(labels.value(u"0T0"_s), u"(UTC+00:00)"_s);
        QCOMPARE(labels.value(u"12T3"_s), u"(UTC+12:45)"_s);
        QCOMPARE(labels.value(u"13T0"_s), u"(UTC-11:00)"_s);
        QCOMPARE(labels.value(u"23T1"_s), u"(UTC-01:15)"_s);
        QVERIFY(!labels.contains(u"24T0"_s));
        QCOMPARE(UsbTimeZone::zoneCode(19, 30), u"19T2"_s);
        // The sign covers hours and minutes together: index 19 with 30 minutes is -(18000 + 1800)
        // = -19800 s.
        QCOMPARE(UsbTimeZone::offsetSeconds(19, 30), -(5 * 3600 + 1800));
        QCOMPARE(UsbTimeZone::offsetSeconds(5, 45), 5 * 3600 + 2700);
    }

    // Runs in more than one local zone (see tests.cmake): the clock written reads, on this
    // computer, as the present wall clock of the logger's zone.
    void loggerClock_data()
    {
        QTest::addColumn<int>("hourIndex");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("offset");
        QTest::newRow("UTC+08:00") << 8 << 0 << 8 * 3600;
        QTest::newRow("UTC-05:30") << 19 << 30 << -(5 * 3600 + 1800);
    }
    void loggerClock()
    {
        QFETCH(int, hourIndex);
        QFETCH(int, minutes);
        QFETCH(int, offset);
        // Summer and winter: the computer's own offset differs between them in many zones.
        for (const QDateTime &now : {QDateTime(QDate(2026, 1, 15), QTime(10, 0), QTimeZone::utc()),
                                     QDateTime(QDate(2026, 7, 15), QTime(23, 30), QTimeZone::utc())}) {
            // The time of day is passed in, so the result does not depend on when the test runs.
            // For 10:00 UTC and UTC-05:30 the returned clock must read 04:30 in the computer's own
            // zone, whichever that is.
            const QDateTime clock = UsbTimeZone::loggerClock(now, hourIndex, minutes);
            const QDateTime zoneWall = now.toUTC().addSecs(offset);
            // Date and time are compared separately because the two values are different instants
            // that merely read alike; comparing them as QDateTime would compare the instants. The
            // date matters too: 23:30 UTC on 15 July is 07:30 on 16 July at UTC+08:00.
            QCOMPARE(clock.toLocalTime().date(), zoneWall.date());
            QCOMPARE(clock.toLocalTime().time(), zoneWall.time());
        }
    }

    void textRules_data()
    {
        QTest::addColumn<int>("rule"); // 0 trip number, 1 description fits, 2 description forbidden, 3 password
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::newRow("number of 7") << 0 << u"ABCDEFG"_s << true;
        QTest::newRow("number of 8") << 0 << u"ABCDEFGH"_s << false;
        QTest::newRow("number may hold #") << 0 << u"#1"_s << true;
        // Seven Chinese characters take 21 bytes, more than the logger keeps.
        QTest::newRow("number beyond 13 bytes") << 0 << u"冷链冷链冷链冷"_s << false;
        QTest::newRow("description of 99") << 1 << QString(99, u'a') << true;
        QTest::newRow("description of 100") << 1 << QString(100, u'a') << false;
        // 34 characters are well below the limit of 99, but at three UTF-8 bytes each they take
        // 102, so this row fails through the byte limit alone.
        QTest::newRow("description beyond 101 bytes") << 1 << QString(34, u'冷') << false;
        QTest::newRow("full-width bracket") << 2 << u"box （1）"_s << false;
        QTest::newRow("long dash") << 2 << u"a——b"_s << false;
        QTest::newRow("single dash") << 2 << u"a-b, 2-8 C."_s << true;
        QTest::newRow("underscore") << 2 << u"lot_4"_s << false;
        QTest::newRow("password of 6") << 3 << u"a b!9Z"_s << true;
        QTest::newRow("password of 5") << 3 << u"12345"_s << false;
        // Six characters, the right count, but 18 bytes in UTF-8: the length is also limited in
        // bytes.
        QTest::newRow("password beyond 6 bytes") << 3 << u"密码密码密码"_s << false;
    }
    void textRules()
    {
        QFETCH(int, rule);
        QFETCH(QString, text);
        QFETCH(bool, ok);
        switch (rule) {
        case 0: QCOMPARE(UsbTextRules::fitsTripNumber(text), ok); break;
        case 1: QCOMPARE(UsbTextRules::fitsTripDescription(text), ok); break;
        // Negated because the column says whether the text is allowed, while the function reports
        // that something forbidden was found.
        case 2: QCOMPARE(!UsbTextRules::hasForbiddenText(text), ok); break;
        default: QCOMPARE(UsbTextRules::isDevicePassword(text), ok); break;
        }
    }

    // Only declared here: the definitions need input() and the metatype declaration, which follow
    // the class.
    void alarmChecks_data();
    void alarmChecks();
};

namespace {

// Levels given as "H1=25,L1=2": each named level checked with that text.
UsbAdvancedCheckInput input(int unit, const QString &levels, const QString &calibration = {},
                            const QString &humidityCalibration = {})
{
    // The temperature limits are given in Celsius whatever the unit, and the checks convert them:
    // in Fahrenheit 85 becomes 185, while -40 stays -40. That is why the Fahrenheit rows below
    // expect a range of -40.0 to 185.0.
    UsbAdvancedCheckInput in;
    in.tempUnit = unit;
    in.tempMax = 85;
    in.tempMin = -40;
    in.multipleAlarms = true;
    in.calibrationTemp = calibration;
    in.calibrationHumi = humidityCalibration;
    // The position of a name here is used as the index into in.levels, so this order must stay the
    // same as the order of the levels there.
    const QStringList names{u"H1"_s, u"H2"_s, u"H3"_s, u"L1"_s, u"L2"_s, u"HH"_s, u"HL"_s};
    // Skipping empty parts lets an empty text mean that no level is checked.
    for (const QString &part : levels.split(u',', Qt::SkipEmptyParts)) {
        const QString name = part.section(u'=', 0, 0);
        const int index = int(names.indexOf(name));
        Q_ASSERT(index >= 0);
        // Everything after the first "=" is taken, so "L1=" gives a level that is checked but has
        // no value, the case the "empty" rows need.
        in.levels[size_t(index)] = {true, part.section(u'=', 1)};
    }
    return in;
}

} // namespace

// Must stand outside any namespace and before the first addColumn() or QFETCH with this type,
// which refuse a type unknown to Qt's meta-object system.
Q_DECLARE_METATYPE(UsbAdvancedCheckInput)

void TestUsbFormRules::alarmChecks_data()
{
    QTest::addColumn<UsbAdvancedCheckInput>("in");
    QTest::addColumn<QString>("message"); // empty: passes
    const QString rangeC = u"温度%1报警值范围必须在-40.0℃~85.0℃之间"_s;
    const QString rangeF = u"温度%1报警值范围必须在-40.0℉~185.0℉之间"_s;

    // 1, 2: calibration, inclusive bounds; Fahrenheit allows ±10.
    QTest::newRow("calibration 5 C") << input(0, u"H1=8"_s, u"5"_s) << QString();
    QTest::newRow("calibration 5.1 C") << input(0, u"H1=8"_s, u"5.1"_s) << u"温度校正不能超出-5℃~5℃"_s;
    QTest::newRow("calibration -10 F") << input(1, u"H1=8"_s, u"-10"_s) << QString();
    QTest::newRow("calibration -10.5 F") << input(1, u"H1=8"_s, u"-10.5"_s) << u"温度校正不能超出-10℉~10℉"_s;
    // Text that is no number gets the same message as a number out of range.
    QTest::newRow("calibration not a number") << input(0, u"H1=8"_s, u"abc"_s) << u"温度校正不能超出-5℃~5℃"_s;
    QTest::newRow("humidity calibration 20") << input(0, u"H1=8"_s, {}, u"-20"_s) << QString();
    QTest::newRow("humidity calibration 20.5") << input(0, u"H1=8"_s, {}, u"20.5"_s) << u"湿度校正不能超出-20%~20%"_s;
    // 3: password.
    UsbAdvancedCheckInput password = input(0, u"H1=8"_s);
    password.passwordOn = true;
    password.password = u"12345"_s;
    // The row stores a copy, so the same variable can be changed for the next row without touching
    // this one.
    QTest::newRow("password of 5") << password << u"请输入6位密码"_s;
    password.password = u"123456"_s;
    QTest::newRow("password of 6") << password << QString();
    // 4: nothing checked.
    QTest::newRow("multiple alarms, no level") << input(0, QString()) << u"请选择报警温度湿度"_s;
    // Unusable texts are put in on purpose: with multiple alarms off, none of them may cause a
    // message.
    UsbAdvancedCheckInput none = input(0, u"H1=abc,L1=,H2=-"_s);
    none.multipleAlarms = false;
    for (auto &level : none.levels)
        level.checked = false;
    QTest::newRow("no alarm ignores every field") << none << QString();
    // 6: H1.
    QTest::newRow("H1 empty") << input(0, u"H1="_s) << u"请设置温度高于1报警值"_s;
    QTest::newRow("H1 strict number") << input(0, u"H1=1-2"_s) << u"请设置温度高于1报警值"_s;
    QTest::newRow("H1 at max") << input(0, u"H1=85"_s) << QString();
    QTest::newRow("H1 above max") << input(0, u"H1=85.1"_s) << rangeC.arg(u"高于1"_s);
    QTest::newRow("H1 185 F") << input(1, u"H1=185"_s) << QString();
    QTest::newRow("H1 185.5 F") << input(1, u"H1=185.5"_s) << rangeF.arg(u"高于1"_s);
    // 7: L1.
    QTest::newRow("L1 empty") << input(0, u"H1=8,L1="_s) << u"请设置温度低于1报警值"_s;
    QTest::newRow("L1 below min") << input(0, u"H1=8,L1=-40.5"_s) << rangeC.arg(u"低于1"_s);
    QTest::newRow("L1 -40 F") << input(1, u"H1=8,L1=-40"_s) << QString();
    // Equality is refused here and between H1, H2 and H3, whereas L2 may equal L1, as the rows
    // further down show.
    QTest::newRow("H1 equal L1") << input(0, u"H1=8,L1=8"_s) << u"温度高于1报警值不能小于温度低于1报警值"_s;
    // 8: H2.
    QTest::newRow("H2 empty") << input(0, u"H1=8,H2="_s) << u"请设置温度高于2报警值"_s;
    QTest::newRow("H2 equal H1") << input(0, u"H1=8,H2=8"_s) << u"温度高于2报警值不能小于温度高于1报警值"_s;
    QTest::newRow("H2 out of range") << input(0, u"H1=8,H2=90"_s) << rangeC.arg(u"高于2"_s);
    // 9: L2; equal to L1 passes.
    QTest::newRow("L2 empty") << input(0, u"H1=8,L1=2,L2="_s) << u"请设置温度低于2报警值"_s;
    QTest::newRow("L2 above L1") << input(0, u"H1=8,L1=2,L2=3"_s) << u"温度低于2报警值不能大于温度低于1报警值"_s;
    QTest::newRow("L2 equal L1") << input(0, u"H1=8,L1=2,L2=2"_s) << QString();
    // -41 is in the right order below L1, so it is the range alone that fails. The same holds for
    // 90 in H2 and for 190 ℉ in H3.
    QTest::newRow("L2 out of range") << input(0, u"H1=8,L1=2,L2=-41"_s) << rangeC.arg(u"低于2"_s);
    // 10: H3.
    QTest::newRow("H3 empty") << input(0, u"H1=8,H2=9,H3="_s) << u"请设置温度高于3报警值"_s;
    QTest::newRow("H3 equal H2") << input(0, u"H1=8,H2=9,H3=9"_s) << u"温度高于3报警值不能小于温度高于2报警值"_s;
    QTest::newRow("H3 out of range") << input(1, u"H1=8,H2=9,H3=190"_s) << rangeF.arg(u"高于3"_s);
    // 11 to 13: humidity.
    QTest::newRow("HH empty") << input(0, u"HH="_s) << u"请设置湿度高于1报警值"_s;
    QTest::newRow("HH above 100") << input(0, u"HH=100.5"_s) << u"湿度高于1报警值范围必须在0%~100%之间"_s;
    QTest::newRow("HL empty") << input(0, u"HH=80,HL="_s) << u"请设置湿度低于1报警值"_s;
    QTest::newRow("HL below 0") << input(0, u"HH=80,HL=-1"_s) << u"湿度低于1报警值范围必须在0%~100%之间"_s;
    QTest::newRow("HH equal HL") << input(0, u"HH=50,HL=50"_s) << u"湿度高于1报警值不能小于湿度低于1报警值"_s;
    QTest::newRow("humidity bounds") << input(0, u"HH=100,HL=0"_s) << QString();
    // The first failing rule decides.
    QTest::newRow("calibration before levels") << input(0, u"H1="_s, u"9"_s) << u"温度校正不能超出-5℃~5℃"_s;
}

void TestUsbFormRules::alarmChecks()
{
    QFETCH(UsbAdvancedCheckInput, in);
    QFETCH(QString, message);
    // firstFailure() gives an empty optional on success, which value_or() turns into the empty
    // message the table uses for a pass.
    QCOMPARE(UsbAdvancedChecks::firstFailure(in).value_or(QString()), message);
}

CORVANE_TEST_MAIN(TestUsbFormRules)
#include "tst_usbformrules.moc"
