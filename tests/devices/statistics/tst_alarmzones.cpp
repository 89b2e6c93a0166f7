/*
 * Tests how a list of samples becomes alarm zone results and summary figures. Samples beyond a
 * limit are grouped into runs, the runs are weighed against a delay to find the alarming sample,
 * and the calculator writes count, time, state and start for each zone into a DeviceStatistics.
 * The first tests call the run and zone functions directly with bare positions; the later ones
 * feed whole record lists through parseShadowDataAgain, starting from a configuration whose limits
 * stay out of reach.
 */
#include "devices/DeviceConfig.h"
#include "devices/statistics/AlarmZoneEvaluation.h"
#include "devices/statistics/DeviceStatistics.h"
#include "devices/statistics/StatisticsCalculator.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QtTest>

using namespace AlarmZoneEvaluation;

namespace {

using Runs = QList<QList<qsizetype>>;

// Spells out each run as its sample positions, so that expected values can be read directly: a run
// with first 2 and length 2 becomes {2, 3}.
Runs positionsOf(const std::vector<Run> &runs)
{
    Runs result;
    for (const Run &run : runs) {
        QList<qsizetype> positions;
        for (qsizetype k = 0; k < run.length; ++k)
            positions << run.first + k;
        result << positions;
    }
    return result;
}

// The reverse of positionsOf. It keeps only the first position and the number of positions, so
// each inner list must be non-empty and consecutive; {5, 7} would silently turn into the run 5, 6.
std::vector<Run> runsOf(const Runs &positions)
{
    std::vector<Run> runs;
    for (const auto &p : positions)
        runs.push_back(Run{p.first(), p.size()});
    return runs;
}

QDateTime at(int minutes)
{
    return QDateTime(QDate(2024, 7, 1), QTime(0, 0), Qt::LocalTime).addSecs(minutes * 60);
}

// The date comes from the list size before the append, so samples lie at 0, 10, 20 minutes and so
// on. The default step equals the 600 s interval of quietConfig. Humidity is always present at 50,
// within the quiet limits.
DeviceDataRecordList recordsOf(const QList<float> &temperatures, int stepMinutes = 10)
{
    DeviceDataRecordList records;
    for (float t : temperatures) {
        DeviceDataRecord r;
        r.date = at(int(records.size()) * stepMinutes);
        r.Temperature = t;
        r.Humidity = 50.0f;
        records.append(r);
    }
    return records;
}

// Limits that nothing crosses, so that a test can open the one zone it looks at.
DeviceConfig quietConfig()
{
    // Delays and zone types are left as constructed, so a test that depends on them sets its own.
    // Tests that leave the delay alone expect a single sample beyond the limit to raise the alarm.
    DeviceConfig c;
    c.TempAlarmHigh1 = c.TempAlarmHigh2 = c.TempAlarmHigh3 = 300.0;
    c.TempAlarmLow1 = c.TempAlarmLow2 = -300.0;
    c.HumiAlarmHigh = 300.0;
    c.HumiAlarmLow = -300.0;
    c.Interval = 600;
    // With this status the zone times are counted with Interval; zoneInterval shows that another
    // status can count an hour per sample instead.
    c.DeviceStatus = 8;
    return c;
}

} // namespace

class TestAlarmZones : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void runSplitting_data();
    void runSplitting();
    void zoneEvaluation_data();
    void zoneEvaluation();
    void laterDate();

    void emptyRecordListClearsZonesOnly();
    void recordedExample();
    void zoneInterval_data();
    void zoneInterval();
    void allSevenZonesUseTheirOwnLimitsAndTypes();
    void sampleAtItsLimitIsNotBeyond();
    void correctedZoneWithoutLimitHasNoExcursion();
    void alarmRecordsFromUpperAndLowerZones();
    void pauseRecordsEnterOnlyTheKineticMean();
    void correctedMarkersStayOutOfFiguresAndZones();
    void humidityFiguresNeedAHumidityChannel();
    void missingHumiditySplitsHumidityRuns();
};

void TestAlarmZones::runSplitting_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<bool>("above");
    QTest::addColumn<Runs>("runs");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Against the limit 30, the values 31, 25, 31, 32, 25 give the runs {0} and {2, 3}: every
    // in-limit sample closes a run, and a run may start at position 0.
    QTest::newRow("corrected: example, the first sample counts")
        << QList<double>{31, 25, 31, 32, 25, 31, 31, 31, 31, 25} << true << Runs{{0}, {2, 3}, {5, 6, 7, 8}};
    QTest::newRow("corrected: only the first sample beyond") << QList<double>{31, 25, 25} << true << Runs{{0}};
    QTest::newRow("corrected: trailing single sample kept") << QList<double>{25, 31, 25, 31} << true
                                                            << Runs{{1}, {3}};
    QTest::newRow("trailing two samples") << QList<double>{25, 25, 31, 31} << true << Runs{{2, 3}};
    QTest::newRow("single sample between in-limit ones") << QList<double>{25, 31, 25} << true << Runs{{1}};
    // The comparison has to be strict and in double precision. As a float, 30.0000001 would
    // collapse to 30 and the middle sample would be lost.
    QTest::newRow("equal to the limit is not beyond") << QList<double>{30, 30.0000001, 30} << true << Runs{{1}};
    QTest::newRow("below") << QList<double>{1, -1, -2, 0, -5} << false << Runs{{1, 2}, {4}};
    // NaN ends a run just as an in-limit sample does, so the samples on either side of it are not
    // joined.
    QTest::newRow("NaN is never beyond") << QList<double>{31, nan, 31, 31} << true << Runs{{0}, {2, 3}};
    QTest::newRow("empty") << QList<double>{} << true << Runs{};
    QTest::newRow("all beyond") << QList<double>{31, 32, 33} << true << Runs{{0, 1, 2}};
}

void TestAlarmZones::runSplitting()
{
    QFETCH(QList<double>, values);
    QFETCH(bool, above);
    QFETCH(Runs, runs);
    const std::vector<double> v(values.begin(), values.end());
    // Upper zones are tried against 30 and lower zones against 0, so the values of a row must be
    // chosen around the limit that its flag selects.
    QCOMPARE(positionsOf(filterDataArray(v, above ? 30.0 : 0.0, above)), runs);
}

void TestAlarmZones::zoneEvaluation_data()
{
    QTest::addColumn<Runs>("runs");
    QTest::addColumn<qint64>("type");
    QTest::addColumn<qint64>("delay");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<bool>("alarm");
    QTest::addColumn<qint64>("outOfLimit");
    // An optional position cannot be written plainly in a row, so -1 stands for no alarm and is
    // turned into an empty optional before the comparison.
    QTest::addColumn<qsizetype>("first"); // -1: none

    const Runs example = {{2, 3}, {5, 6, 7, 8}};
    // Type 0 starts counting anew with each run. At 600 s per sample the first run reaches only
    // 1200, and the second reaches 1800 at its third sample, position 7. The time out of limit
    // still covers all six samples: 6 * 600 = 3600.
    QTest::newRow("single, delay 1800: third sample of the second run") << example << qint64(0) << qint64(1800)
                                                                         << qint64(2) << true << qint64(3600)
                                                                         << qsizetype(7);
    // Type 1 carries the time over from run to run: 600 at position 2, 1200 at 3 and 1800 at 5, so
    // the alarm comes two samples earlier than with type 0.
    QTest::newRow("cumulative, delay 1800: first sample of the second run") << example << qint64(1) << qint64(1800)
                                                                             << qint64(2) << true << qint64(3600)
                                                                             << qsizetype(5);
    // Reaching the delay exactly is enough, so the alarm falls on position 3. Finding it must not
    // end the summing, or the count would be 1 and the time 1200.
    QTest::newRow("corrected: single, delay 1200 still adds the later runs")
        << example << qint64(0) << qint64(1200) << qint64(2) << true << qint64(3600) << qsizetype(3);
    QTest::newRow("delay 0 alarms at the first beyond sample") << example << qint64(0) << qint64(0) << qint64(2)
                                                               << true << qint64(3600) << qsizetype(2);
    QTest::newRow("negative delay alarms at the first beyond sample") << example << qint64(1) << qint64(-600)
                                                                      << qint64(2) << true << qint64(3600)
                                                                      << qsizetype(2);
    // The longest run lasts 4 * 600 = 2400 s, short of 3000. Count and time are reported even
    // though no alarm is raised.
    QTest::newRow("single, delay longer than every run") << example << qint64(0) << qint64(3000) << qint64(2) << false
                                                         << qint64(3600) << qsizetype(-1);
    // All six samples are needed to reach 3600, which puts the alarm on the very last one,
    // position 8.
    QTest::newRow("cumulative, delay of all runs together") << example << qint64(1) << qint64(3600) << qint64(2)
                                                            << true << qint64(3600) << qsizetype(8);
    QTest::newRow("corrected: trailing single-sample run alarms") << Runs{{9}} << qint64(0) << qint64(600)
                                                                  << qint64(1) << true << qint64(600) << qsizetype(9);
    QTest::newRow("no runs") << Runs{} << qint64(0) << qint64(0) << qint64(0) << false << qint64(0) << qsizetype(-1);
}

void TestAlarmZones::zoneEvaluation()
{
    QFETCH(Runs, runs);
    QFETCH(qint64, type);
    QFETCH(qint64, delay);
    QFETCH(qint64, count);
    QFETCH(bool, alarm);
    QFETCH(qint64, outOfLimit);
    QFETCH(qsizetype, first);

    // The interval is fixed at 600 s here, so the delays and times in the rows are multiples of
    // one sample.
    const ZoneResult r = caculateWithType(type, runsOf(runs), 600, delay);
    QCOMPARE(r.count, count);
    QCOMPARE(r.isAlarm, alarm);
    QCOMPARE(r.Outoflimit, outOfLimit);
    QCOMPARE(r.first, first < 0 ? std::optional<qsizetype>() : std::optional<qsizetype>(first));
}

void TestAlarmZones::laterDate()
{
    // GT yields 1 only when both dates are present and the first is strictly later. Equal dates
    // and a missing date on either side give 0, which decides ties when alarm records are chosen.
    QCOMPARE(GT(at(2), at(1)), 1);
    QCOMPARE(GT(at(1), at(1)), 0);
    QCOMPARE(GT(at(1), at(2)), 0);
    QCOMPARE(GT(std::nullopt, at(1)), 0);
    QCOMPARE(GT(at(1), std::nullopt), 0);
}

void TestAlarmZones::emptyRecordListClearsZonesOnly()
{
    DeviceStatistics s;
    s.MaxTemp = 1.0f;
    s.MeanKineticTemp = 2.0f;
    s.AvgHumi = 3.0f;
    s.tempAlarmRecord = recordsOf({9.0f}).first();
    // With no records the figures and the alarm record keep their earlier values, but all zones
    // are set to zero counts without a start time. Zero differs from absent: the zone fields had
    // no value before this call.
    StatisticsCalculator::parseShadowDataAgain(s, quietConfig(), {}, true, false);
    QCOMPARE(s.MaxTemp, std::optional<float>(1.0f));
    QCOMPARE(s.MeanKineticTemp, std::optional<float>(2.0f));
    QCOMPARE(s.AvgHumi, std::optional<float>(3.0f));
    QVERIFY(s.tempAlarmRecord);
    for (AlarmZone which : kAlarmZones) {
        const auto zone = s.zone(which);
        QCOMPARE(zone.Count, std::optional<qint64>(0));
        QCOMPARE(zone.Times, std::optional<qint64>(0));
        QCOMPARE(zone.State, std::optional<qint64>(0));
        QVERIFY(!zone.StartTime);
    }
}

void TestAlarmZones::recordedExample()
{
    DeviceConfig c = quietConfig();
    c.TempAlarmHigh1 = 30.0;
    c.TempAlarmHighDelay1 = 1800;
    c.TH1Type = 0;
    const DeviceDataRecordList records = recordsOf({31, 25, 31, 32, 25, 31, 31, 31, 31, 25});

    DeviceStatistics s;
    StatisticsCalculator::parseShadowDataAgain(s, c, records, true, false);
    QCOMPARE(s.TH1Count, std::optional<qint64>(3));
    // The runs beyond 30 are {0}, {2, 3} and {5, 6, 7, 8}: three runs with seven samples, and 7 *
    // 600 = 4200 s.
    QCOMPARE(s.TH1Times, std::optional<qint64>(4200));
    QCOMPARE(s.TH1State, std::optional<qint64>(1));
    // The zone starts at the first sample beyond the limit, even though that run is too short to
    // alarm. The alarm record is the sample at which a single run reaches 1800 s, position 7.
    QCOMPARE(s.TH1StartTime, records[0].date);
    QCOMPARE(s.tempAlarmRecord->date, records[7].date);
    QCOMPARE(s.MaxTemp, std::optional<float>(32.0f));
    QCOMPARE(s.MinTemp, std::optional<float>(25.0f));
    // The ten values add up to 293, hence 29.3.
    QCOMPARE(s.AvgTemp, std::optional<float>(29.3f));
    QCOMPARE(s.TH2Count, std::optional<qint64>(0));
    QCOMPARE(s.TH2State, std::optional<qint64>(0));
    QVERIFY(!s.TH2StartTime);
    QVERIFY(!s.humiAlarmRecord);
}

void TestAlarmZones::zoneInterval_data()
{
    QTest::addColumn<qint64>("status");
    QTest::addColumn<bool>("flag");
    QTest::addColumn<qint64>("seconds");
    QTest::newRow("status 8 uses the logger's interval") << qint64(8) << false << qint64(1200);
    QTest::newRow("status 9 uses the logger's interval") << qint64(9) << false << qint64(1200);
    // Two samples lie below 0, which makes 2 * 600 = 1200 s with the logger's interval and 2 *
    // 3600 = 7200 s when each counts as an hour.
    QTest::newRow("status 3 counts an hour per sample") << qint64(3) << false << qint64(7200);
    QTest::newRow("the flag uses the logger's interval") << qint64(3) << true << qint64(1200);
}

void TestAlarmZones::zoneInterval()
{
    QFETCH(qint64, status);
    QFETCH(bool, flag);
    QFETCH(qint64, seconds);
    DeviceConfig c = quietConfig();
    c.DeviceStatus = status;
    c.TempAlarmLow1 = 0.0;
    DeviceStatistics s;
    // The last argument is the flag under test; it selects the logger's interval even for a status
    // that would otherwise count hours.
    StatisticsCalculator::parseShadowDataAgain(s, c, recordsOf({5, -1, -2, 5}), true, flag);
    QCOMPARE(s.TL1Times, std::optional<qint64>(seconds));
}

void TestAlarmZones::allSevenZonesUseTheirOwnLimitsAndTypes()
{
    DeviceConfig c = quietConfig();
    c.TempAlarmHigh3 = 40.0;
    c.TempAlarmHigh2 = 30.0;
    c.TempAlarmHigh1 = 20.0;
    c.TempAlarmLow1 = 0.0;
    c.TempAlarmLow2 = -10.0;
    c.HumiAlarmHigh = 70.0;
    c.HumiAlarmLow = 30.0;
    c.TempAlarmHighDelay3 = 600;
    c.TempAlarmHighDelay2 = 1200;
    c.TempAlarmHighDelay1 = 1800;
    c.TempAlarmLowDelay1 = 1200;
    c.TempAlarmLowDelay2 = 1200;
    c.HumiAlarmHighDelay = 1200;
    c.HumiAlarmLowDelay = 600;
    c.TH1Type = 1;
    c.TL2Type = 1;

    // The zones overlap on purpose: 45 lies beyond all three upper limits, and -15 beyond both
    // lower ones. Each zone must count such a sample for itself.
    DeviceDataRecordList records = recordsOf({45, 35, 25, 25, 10, -5, -5, -15, 10, -15});
    const QList<float> humidities = {75, 75, 50, 80, 50, 20, 50, 50, 50, 50};
    for (qsizetype i = 0; i < records.size(); ++i)
        records[i].Humidity = humidities[i];

    DeviceStatistics s;
    StatisticsCalculator::parseShadowDataAgain(s, c, records, true, false);
    struct Expected { AlarmZone zone; qint64 count, times, state; int start; };
    // The start column is an index into records. TL1 covers 5, 6, 7 and 9, so four samples in two
    // runs make 2400 s. TL2 sees only 7 and 9 and reaches its 1200 s delay just because its type
    // is cumulative.
    const QList<Expected> expected = {
        {AlarmZone::TH3, 1, 600, 1, 0},   // one sample, delay one sample
        {AlarmZone::TH2, 1, 1200, 1, 0},  // two samples reach 1200
        {AlarmZone::TH1, 1, 2400, 1, 0},  // cumulative within the one run
        {AlarmZone::TL1, 2, 2400, 1, 5},  // -5,-5 reach 1200 in the first run
        {AlarmZone::TL2, 2, 1200, 1, 7},  // cumulative over two single samples
        {AlarmZone::HH, 2, 1800, 1, 0},   // 75,75 reach 1200
        {AlarmZone::HL, 1, 600, 1, 5},
    };
    for (const Expected &e : expected) {
        const auto zone = s.zone(e.zone);
        const QByteArray name = DeviceStatistics::zoneName(e.zone).toLatin1();
        QVERIFY2(zone.Count == e.count, name);
        QVERIFY2(zone.Times == e.times, name);
        QVERIFY2(zone.State == e.state, name);
        QVERIFY2(zone.StartTime == records[e.start].date, name);
    }
    QCOMPARE(s.humiAlarmRecord->date, records[1].date); // HH alarms at 00:10, HL at 00:50
    // TH3 alarms at record 0 and TH2 at record 1, yet neither supplies this record. It is taken
    // from TH1, which reaches 1800 s at record 2, ahead of TL1 at record 6.
    QCOMPARE(s.tempAlarmRecord->date, records[2].date); // TH1 at its third sample, TL1 later
}

void TestAlarmZones::sampleAtItsLimitIsNotBeyond()
{
    // The limit is a decimal, the sample a single-precision reading of the same 8.1.
    DeviceConfig c = quietConfig();
    // Widened to double, 8.1f is about 8.10000038 and 2.3f about 2.29999995. A plain comparison
    // with the limits 8.1 and 2.3 would therefore put the first pair above and the second pair
    // below.
    c.TempAlarmHigh1 = 8.1;
    c.TempAlarmLow1 = 2.3;
    DeviceStatistics s;
    StatisticsCalculator::parseShadowDataAgain(s, c, recordsOf({8.1f, 8.1f, 2.3f, 2.3f}), false, false);
    QCOMPARE(s.TH1Count, std::optional<qint64>(0));
    QCOMPARE(s.TL1Count, std::optional<qint64>(0));
}

void TestAlarmZones::correctedZoneWithoutLimitHasNoExcursion()
{
    DeviceConfig c = quietConfig();
    c.TempAlarmHigh3.reset();
    c.HumiAlarmLow.reset();
    DeviceStatistics s;
    StatisticsCalculator::parseShadowDataAgain(s, c, recordsOf({5, 6, 7}), true, false);
    // A zone without a limit is still written, with zeros, so a reader finds a value there as for
    // the other zones.
    QCOMPARE(s.TH3Count, std::optional<qint64>(0));
    QCOMPARE(s.TH3State, std::optional<qint64>(0));
    QCOMPARE(s.HLTimes, std::optional<qint64>(0));
}

void TestAlarmZones::alarmRecordsFromUpperAndLowerZones()
{
    DeviceConfig c = quietConfig();
    c.TempAlarmHigh1 = 8.0;
    c.TempAlarmLow1 = 2.0;

    // Equal dates: the upper zone's record.
    DeviceDataRecordList tie = recordsOf({9, 5, 1});
    // Both zones now alarm on the same date, and GT gives 0 for equal dates. The upper zone must
    // win even so.
    tie[2].date = tie[0].date;
    DeviceStatistics s;
    StatisticsCalculator::parseShadowDataAgain(s, c, tie, false, false);
    QCOMPARE(s.tempAlarmRecord->Temperature, 9.0f);

    // The lower zone alarmed earlier.
    DeviceDataRecordList lowerFirst = recordsOf({5, 1, 5, 9});
    // The same statistics object is used for all four cases, so each call has to replace the
    // record left by the one before. Here the low sample at 10 minutes comes before the high one
    // at 30.
    StatisticsCalculator::parseShadowDataAgain(s, c, lowerFirst, false, false);
    QCOMPARE(s.tempAlarmRecord->Temperature, 1.0f);

    // Only the upper zone alarmed.
    StatisticsCalculator::parseShadowDataAgain(s, c, recordsOf({5, 9}), false, false);
    QCOMPARE(s.tempAlarmRecord->Temperature, 9.0f);

    // No alarm keeps the previous record.
    StatisticsCalculator::parseShadowDataAgain(s, c, recordsOf({5, 5}), false, false);
    // The 9 was left by the previous call, so this check depends on the order of the cases.
    QCOMPARE(s.tempAlarmRecord->Temperature, 9.0f);
}

void TestAlarmZones::pauseRecordsEnterOnlyTheKineticMean()
{
    DeviceConfig c = quietConfig();
    c.TempAlarmHigh1 = 25.0;
    DeviceDataRecordList records = recordsOf({20, 30, 20});
    // The paused 30 lies above the limit of 25, so it would show up as the maximum and as a TH1
    // run if pause records were not left out.
    records[1].PauseFlagBit = 1;
    DeviceStatistics s;
    StatisticsCalculator::parseShadowDataAgain(s, c, records, false, false);
    QCOMPARE(s.MaxTemp, std::optional<float>(20.0f));
    QCOMPARE(s.AvgTemp, std::optional<float>(20.0f));
    QCOMPARE(s.TH1Count, std::optional<qint64>(0));
    // The expected value is a whole number, 24.6 rounded up. Without the paused sample the mean
    // over two 20s would be 20, so 25 shows that it was included.
    QCOMPARE(s.MeanKineticTemp, std::optional<float>(25.0f)); // 24.6 from 20, 30, 20
}

void TestAlarmZones::correctedMarkersStayOutOfFiguresAndZones()
{
    DeviceConfig c = quietConfig();
    c.TempAlarmLow1 = -20.0;
    c.TempAlarmHigh1 = 8.0;
    // Only 5, 9, 9 and 6 are readings. Taken as temperatures, -1000 and -100 would pull the
    // minimum down and open the low zone at -20, and 300 would become the maximum.
    DeviceDataRecordList records = recordsOf({5, -1000, -100, 9, 300, 9, 6});
    records[1].isLowBattery = true;
    DeviceStatistics s;
    StatisticsCalculator::parseShadowDataAgain(s, c, records, false, false);
    QCOMPARE(s.MinTemp, std::optional<float>(5.0f));
    QCOMPARE(s.MaxTemp, std::optional<float>(9.0f));
    // Four readings remain: (5 + 9 + 9 + 6) / 4 = 7.25.
    QCOMPARE(s.AvgTemp, std::optional<float>(7.25f));
    QCOMPARE(s.TL1Count, std::optional<qint64>(0));
    // The invalid 300 between the two 9s is no sample: one run of two.
    QCOMPARE(s.TH1Count, std::optional<qint64>(1));
    QCOMPARE(s.TH1Times, std::optional<qint64>(1200));
}

void TestAlarmZones::humidityFiguresNeedAHumidityChannel()
{
    DeviceConfig c = quietConfig();
    c.HumiAlarmHigh = 60.0;
    DeviceDataRecordList records = recordsOf({5, 5, 5});
    records[1].Humidity = 70.0f;
    records[2].Humidity = 70.0f;

    DeviceStatistics without;
    without.MaxHumi = 1.0f;
    StatisticsCalculator::parseShadowDataAgain(without, c, records, false, false);
    // Without a humidity channel the old figure is left alone; it is neither cleared nor computed
    // from the records.
    QCOMPARE(without.MaxHumi, std::optional<float>(1.0f));
    QCOMPARE(without.HHCount, std::optional<qint64>(1)); // the zones are evaluated regardless

    DeviceStatistics with;
    StatisticsCalculator::parseShadowDataAgain(with, c, records, true, false);
    QCOMPARE(with.MaxHumi, std::optional<float>(70.0f));
    QCOMPARE(with.MinHumi, std::optional<float>(50.0f));
    QCOMPARE(with.AvgHumi, std::optional<float>(float(190.0 / 3.0)));
}

void TestAlarmZones::missingHumiditySplitsHumidityRuns()
{
    DeviceConfig c = quietConfig();
    c.HumiAlarmHigh = 60.0;
    DeviceDataRecordList records = recordsOf({5, 5, 5, 5});
    for (auto &r : records)
        r.Humidity = 70.0f;
    // A missing humidity keeps its place in the sequence and breaks the run, unlike the invalid
    // temperature above, which is dropped so that its neighbours join. The runs here are {0, 1}
    // and {3}.
    records[2].Humidity.reset();
    DeviceStatistics s;
    StatisticsCalculator::parseShadowDataAgain(s, c, records, true, false);
    QCOMPARE(s.HHCount, std::optional<qint64>(2));
    // Only the three samples that have a value are timed: 3 * 600 = 1800 s.
    QCOMPARE(s.HHTimes, std::optional<qint64>(1800));
    QCOMPARE(s.MaxHumi, std::optional<float>(70.0f));
}

CORVANE_TEST_GUILESS_MAIN(TestAlarmZones)
#include "tst_alarmzones.moc"
