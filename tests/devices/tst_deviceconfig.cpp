/*
 * Checks the parameter set on its own, without a logger or an archive. The first tests pin down a
 * fresh object and what copy() carries over; the later ones feed raw logger codes to the
 * conversions and compare the decoded limits, generations, offsets and durations. Qt Test runs
 * initTestCase() first, then each slot, once per row where a matching _data slot supplies rows.
 * Each test builds its own DeviceConfig, so the order of the tests does not matter.
 */
#include "devices/DeviceConfig.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QTest>

class TestDeviceConfig : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::initTestApplication(); }
    void newParameterSetIsEmpty();
    void copyLeavesOutLoggerState();
    void copyIsIndependent();
    void limitSentinel_data();
    void limitSentinel();
    void protocolGenerations_data();
    void protocolGenerations();
    void serialProtocolGeneration_data();
    void serialProtocolGeneration();
    void timeZone_data();
    void timeZone();
    void codedDurations();
};

void TestDeviceConfig::newParameterSetIsEmpty()
{
    const DeviceConfig c;
    QVERIFY(!c.deviceName && !c.Interval && !c.TempAlarmHigh1 && !c.StartTime && !c.tempvalue6);
    QCOMPARE(c.protolVer, 0u);
    QCOMPARE(c.comProtolVer, 0u);
    QCOMPARE(c.isSave, false);
    // Equal here only because the fields copy() drops are already at their empty defaults;
    // copyLeavesOutLoggerState() covers the case where they are filled.
    QVERIFY(c.copy() == c);
}

void TestDeviceConfig::copyLeavesOutLoggerState()
{
    DeviceConfig c;
    // Each field gets a value other than its default, so a dropped field can be told from a kept
    // one. The fields from mode to isSave must be dropped, the last four must be kept.
    c.mode = 0x0045;
    c.deviceTime = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5));
    c.numberAfterStop = 12;
    c.TagSwitch = 1;
    c.actualNumber = 100;
    c.tempset1 = 3;
    c.comProtolVer = 1;
    c.isSave = true;
    c.StorageModeUSB = 1;
    c.backLightTimeShow = 4;
    c.protolVer = 2;
    c.FirmwareVer = 1.3;

    const DeviceConfig copy = c.copy();
    QVERIFY(!copy.mode && !copy.deviceTime && !copy.numberAfterStop && !copy.TagSwitch);
    QVERIFY(!copy.actualNumber && !copy.tempset1);
    // These two are not optional, so being left out shows as 0 and false instead of an absent
    // value.
    QCOMPARE(copy.comProtolVer, 0u);
    QCOMPARE(copy.isSave, false);
    QCOMPARE(copy.StorageModeUSB, std::optional<qint64>(1));
    QCOMPARE(copy.backLightTimeShow, std::optional<qint64>(4));
    QCOMPARE(copy.protolVer, 2u);
    QCOMPARE(copy.FirmwareVer, std::optional<double>(1.3));
}

void TestDeviceConfig::copyIsIndependent()
{
    DeviceConfig c;
    c.TravelDesc = QStringLiteral("trip");
    DeviceConfig copy = c.copy();
    copy.TravelDesc = QStringLiteral("other");
    QCOMPARE(*c.TravelDesc, QStringLiteral("trip"));
}

void TestDeviceConfig::limitSentinel_data()
{
    QTest::addColumn<uint>("protolVer");
    QTest::addColumn<double>("limit");
    QTest::addColumn<bool>("inUse");
    QTest::newRow("gen0 300 is the sentinel") << 0u << 300.0 << false;
    QTest::newRow("gen0 -300 is the sentinel") << 0u << -300.0 << false;
    // The match is exact: just below the sentinel, 299.9 still counts as a limit.
    QTest::newRow("gen0 299.9 is a limit") << 0u << 299.9 << true;
    // The same 300 that means "unused" for generation 0 is an ordinary limit here, so a limit
    // cannot be judged without protolVer.
    QTest::newRow("gen2 300 is a real limit") << 2u << 300.0 << true;
    QTest::newRow("gen2 400 is the sentinel") << 2u << 400.0 << false;
    QTest::newRow("gen1 -400 is the sentinel") << 1u << -400.0 << false;
    QTest::newRow("gen4 falls back to 300") << 4u << 300.0 << false;
}

void TestDeviceConfig::limitSentinel()
{
    QFETCH(uint, protolVer);
    QFETCH(double, limit);
    QFETCH(bool, inUse);
    DeviceConfig c;
    c.protolVer = protolVer;
    // Generations 1 to 3 use 400; anything else, including the unlisted 4, uses 300. The sentinel
    // is returned positive, and isLimitInUse() also matches its negative for lower limits.
    QCOMPARE(c.limitSentinel(), (protolVer >= 1 && protolVer <= 3) ? 400.0 : 300.0);
    QCOMPARE(c.isLimitInUse(limit), inUse);
    QVERIFY(!c.isLimitInUse(std::nullopt));
}

void TestDeviceConfig::protocolGenerations_data()
{
    QTest::addColumn<qint64>("number");
    QTest::addColumn<uint>("generation");
    QTest::newRow("0") << qint64(0) << 0u;
    QTest::newRow("35") << qint64(35) << 0u;
    // The rows sit on both sides of each step: 35 to 36 jumps from generation 0 straight to 2, and
    // 52 to 53 goes on to 3.
    QTest::newRow("36") << qint64(36) << 2u;
    QTest::newRow("52") << qint64(52) << 2u;
    QTest::newRow("53") << qint64(53) << 3u;
    QTest::newRow("255") << qint64(255) << 3u;
}

void TestDeviceConfig::protocolGenerations()
{
    QFETCH(qint64, number);
    QFETCH(uint, generation);
    QCOMPARE(DeviceConfig::protolVerFromNumber(number), generation);
}

void TestDeviceConfig::serialProtocolGeneration_data()
{
    QTest::addColumn<double>("firmware");
    QTest::addColumn<uint>("generation");
    QTest::newRow("2.6") << 2.6 << 0u;
    QTest::newRow("2.7") << 2.7 << 1u;
    QTest::newRow("12.7") << 12.7 << 1u;
    // A negative version stays in generation 0.
    QTest::newRow("-1.6") << -1.6 << 0u;
}

void TestDeviceConfig::serialProtocolGeneration()
{
    QFETCH(double, firmware);
    QFETCH(uint, generation);
    QCOMPARE(DeviceConfig::comProtolVerFromFirmware(firmware), generation);
    QCOMPARE(DeviceConfig::comProtolVerFromFirmware(std::nullopt), 0u);
}

void TestDeviceConfig::timeZone_data()
{
    QTest::addColumn<qint64>("zone");
    QTest::addColumn<qint64>("minutes");
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<QString>("text");
    // Codes 13 to 23 lie west of UTC as code minus 24, and the minutes move away from zero with
    // the hour: 19 gives -5, so -(5 * 3600 + 30 * 60) = -19800.
    QTest::newRow("UTC-05:30") << qint64(19) << qint64(30) << qint64(-19800) << "UTC -05:30";
    QTest::newRow("UTC+05:30") << qint64(5) << qint64(30) << qint64(19800) << "UTC +05:30";
    QTest::newRow("UTC+12:45") << qint64(12) << qint64(45) << qint64(45900) << "UTC +12:45";
    QTest::newRow("UTC-11") << qint64(13) << qint64(0) << qint64(-39600) << "UTC -11:00";
    QTest::newRow("UTC") << qint64(0) << qint64(0) << qint64(0) << "UTC +00:00";
    QTest::newRow("UTC-01") << qint64(23) << qint64(0) << qint64(-3600) << "UTC -01:00";
}

void TestDeviceConfig::timeZone()
{
    QFETCH(qint64, zone);
    QFETCH(qint64, minutes);
    QFETCH(qint64, offset);
    QFETCH(QString, text);
    DeviceConfig c;
    c.TimeZone = zone;
    c.TimeZoneMin = minutes;
    QCOMPARE(c.timeZoneOffsetSeconds(), std::optional<qint64>(offset));
    QCOMPARE(c.timeZoneText(), text);

    // The minutes are still set, but without the hour code there is neither an offset nor a text.
    c.TimeZone.reset();
    QVERIFY(!c.timeZoneOffsetSeconds());
    QVERIFY(c.timeZoneText().isEmpty());
}

void TestDeviceConfig::codedDurations()
{
    // The high hex digit counts hours and the low one tenths of an hour: 0x25 is 2.5 h, 2.5 * 3600
    // = 9000 s.
    QCOMPARE(DeviceConfig::serialStartDelaySeconds(0x25), std::optional<qint64>(9000));
    QCOMPARE(DeviceConfig::serialStartDelaySeconds(0x20), std::optional<qint64>(7200));
    QCOMPARE(DeviceConfig::serialStartDelayText(0x25), QStringLiteral("2.5 H"));
    QCOMPARE(DeviceConfig::serialStartDelayText(0x20), QStringLiteral("2.0 H"));
    QVERIFY(!DeviceConfig::serialStartDelaySeconds(std::nullopt));

    QVERIFY(!DeviceConfig::timeShowSeconds(0));
    // Codes count steps of 15 s: 4 * 15 = 60 and 14 * 15 = 210. Code 0 and the always-on code have
    // no length in seconds, so both yield no value.
    QCOMPARE(DeviceConfig::timeShowSeconds(4), std::optional<qint64>(60));
    QCOMPARE(DeviceConfig::timeShowSeconds(14), std::optional<qint64>(210));
    QVERIFY(!DeviceConfig::timeShowSeconds(DeviceConfig::TimeShowAlwaysOn));
}

CORVANE_TEST_GUILESS_MAIN(TestDeviceConfig)
#include "tst_deviceconfig.moc"
