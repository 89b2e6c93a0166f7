/*
 * Computes statistics from lists of records, without a stored block, and checks figures, limit
 * counts, first excursions and alarm records. The helpers make a statistics object with its
 * settings and call fromData, whose limits come in the order upper and lower temperature, then
 * upper and lower humidity. Most rules depend on which samples count as readings: fault flags,
 * marker values, absolute zero and an upper bound that follows from the settings. SampleValidity
 * is also tested directly for the flags. What the object holds before fromData matters, since
 * existing start times and alarm records are kept.
 */
#include "devices/DeviceConfig.h"
#include "devices/statistics/DeviceStatistics.h"
#include "devices/statistics/MeanKineticTemperature.h"
#include "devices/statistics/SampleValidity.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QtTest>

namespace {

QDateTime sampleTime(int hour, int minute)
{
    return QDateTime(QDate(2024, 5, 1), QTime(hour, minute), Qt::LocalTime);
}

// Leaves flags and device type at their defaults, so a record differs from a plain reading only
// where a test changes it. An omitted humidity means the record has none.
DeviceDataRecord timedSample(const QDateTime &when, std::optional<float> t, std::optional<float> h = std::nullopt)
{
    DeviceDataRecord r;
    r.date = when;
    r.Temperature = t;
    r.Humidity = h;
    return r;
}

// The two settings steer the sample check: in the rows below, protolVer 0 goes with the bound 300
// and 2 or 3 with 400, while units 0 is Celsius and both 1 and 19 are Fahrenheit.
DeviceStatistics statisticsFor(quint32 protolVer = 0, std::optional<qint64> units = 0)
{
    DeviceStatistics s;
    s.config = std::make_shared<DeviceConfig>();
    s.config->protolVer = protolVer;
    s.config->TempUnits = units;
    return s;
}

// The first computation over records with wide-open limits; returns the statistics.
DeviceStatistics figuresOf(const DeviceDataRecordList &records, quint32 protolVer = 0, std::optional<qint64> units = 0)
{
    DeviceStatistics s = statisticsFor(protolVer, units);
    // No value used in these tests reaches 10000 in either direction, so no excursion interferes.
    // The false asks for the figures as well as the alarm data.
    s.fromData(records, false, 10000.0f, -10000.0f, 10000.0f, -10000.0f);
    return s;
}

} // namespace

class TestStatisticsFromData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void emptyListGivesNoValueMarks();
    void onlyAlarmKeepsFigures();
    void sampleValidity_data();
    void sampleValidity();
    void faultFlagsExcludeSamples_data();
    void faultFlagsExcludeSamples();
    void countsAndFirstExcursions();
    void correctedCountsLeaveOutInvalidSamples();
    void existingStartTimeIsKept();
    void alarmRecordIsTheEarliestExcursion();
    void correctedMaximumOfNegativeHumidities();
    void averageOfLongRecordingDoesNotDrift();
    void meanKineticTemperature_data();
    void meanKineticTemperature();
    void withoutConfigTheLimitIs300();
};

void TestStatisticsFromData::emptyListGivesNoValueMarks()
{
    DeviceStatistics s = statisticsFor();
    // Preset alarm data, to show that an empty list neither clears nor replaces it.
    s.TH1StartTime = sampleTime(1, 0);
    s.TH1State = 1;
    s.tempAlarmRecord = timedSample(sampleTime(1, 0), 9.0f);
    s.fromData({}, false, 8.0f, 2.0f, 80.0f, 20.0f);
    // Each figure becomes 888.8, the no-value mark, instead of being left absent, whereas the four
    // counts below become 0.
    for (const auto &v : {s.MaxTemp, s.MinTemp, s.AvgTemp, s.MaxHumi, s.MinHumi, s.AvgHumi, s.MeanKineticTemp})
        QCOMPARE(v, std::optional<float>(888.8f));
    for (const auto &c : {s.TH1Count, s.TL1Count, s.HHCount, s.HLCount})
        QCOMPARE(c, std::optional<qint64>(0));
    QCOMPARE(s.TH1StartTime, std::optional<QDateTime>(sampleTime(1, 0)));
    QCOMPARE(s.TH1State, std::optional<qint64>(1));
    QCOMPARE(s.tempAlarmRecord->Temperature, 9.0f);
    QVERIFY(!s.humiAlarmRecord);
    // Fields that fromData does not fill stay absent, also for an empty list.
    QVERIFY(!s.TH2Count && !s.TH1Times);
}

void TestStatisticsFromData::onlyAlarmKeepsFigures()
{
    DeviceStatistics s = statisticsFor();
    // Both presets differ from the sample's 5.0 and 50.0, so recomputing them would be noticed.
    s.MaxTemp = 1.0f;
    s.AvgHumi = 2.0f;
    s.fromData({timedSample(sampleTime(1, 0), 5.0f, 50.0f)}, true, 8.0f, 2.0f, 80.0f, 20.0f);
    QCOMPARE(s.MaxTemp, std::optional<float>(1.0f));
    QCOMPARE(s.AvgHumi, std::optional<float>(2.0f));
    QVERIFY(!s.MinTemp);
    // The mean kinetic temperature is computed even when only the alarm data is asked for.
    QCOMPARE(s.MeanKineticTemp, std::optional<float>(5.0f));
}

void TestStatisticsFromData::sampleValidity_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<quint32>("protolVer");
    QTest::addColumn<qint64>("units");
    QTest::addColumn<bool>("valid");

    QTest::newRow("299.9 below S 300") << 299.9f << 0u << qint64(0) << true;
    // S is the upper bound of a reading and is itself excluded.
    QTest::newRow("300.0 at S 300") << 300.0f << 0u << qint64(0) << false;
    QTest::newRow("399.9 below S 400") << 399.9f << 2u << qint64(0) << true;
    QTest::newRow("400.0 at S 400") << 400.0f << 2u << qint64(0) << false;
    QTest::newRow("300.0 below S 400") << 300.0f << 3u << qint64(0) << true;
    QTest::newRow("-50.0 reading") << -50.0f << 0u << qint64(0) << true;
    QTest::newRow("-99.9 reading") << -99.9f << 0u << qint64(0) << true;
    // The marker -100 is invalid while -99.9 just above it is an ordinary reading, so the check
    // has to match the value and not a range.
    QTest::newRow("corrected: -100 marker") << -100.0f << 0u << qint64(0) << false;
    // Only the exact markers: an ultra-low freezer's -100.4 or -100.5 is a reading.
    QTest::newRow("corrected: -100.4 reading") << -100.4f << 0u << qint64(0) << true;
    QTest::newRow("corrected: -100.5 reading") << -100.5f << 0u << qint64(0) << true;
    QTest::newRow("corrected: -400 marker") << -400.0f << 2u << qint64(0) << false;
    QTest::newRow("corrected: -1000 marker with S 300") << -1000.0f << 0u << qint64(0) << false;
    QTest::newRow("corrected: -1000 marker with S 400") << -1000.0f << 2u << qint64(0) << false;
    // Absolute zero is -273.15 °C, which lies between the values of this row and the next.
    QTest::newRow("corrected: below absolute zero") << -273.2f << 0u << qint64(0) << false;
    QTest::newRow("-273.0 is above absolute zero") << -273.0f << 0u << qint64(0) << true;
    // The marker -100 °C converted to Fahrenheit is -148. With units 19 that converted value is
    // the marker, with units 1 it is still -100.
    QTest::newRow("corrected: -148 °F marker (serial)") << -148.0f << 0u << qint64(19) << false;
    QTest::newRow("corrected: -100 °F marker (USB)") << -100.0f << 0u << qint64(1) << false;
    QTest::newRow("-148 °C is a reading") << -148.0f << 0u << qint64(0) << true;
    // Absolute zero is -459.67 °F. The bound has to follow the unit, as -300 is a valid reading in
    // Fahrenheit but not in Celsius.
    QTest::newRow("-460 °F below absolute zero") << -460.0f << 0u << qint64(19) << false;
    QTest::newRow("-300 °F reading") << -300.0f << 0u << qint64(19) << true;
    QTest::newRow("-148.5 °F reading") << -148.5f << 0u << qint64(19) << true;
}

void TestStatisticsFromData::sampleValidity()
{
    QFETCH(float, value);
    QFETCH(quint32, protolVer);
    QFETCH(qint64, units);
    QFETCH(bool, valid);

    // The second sample of 0.0 is valid, so the outcome tells whether the first one counted: a
    // valid 299.9 gives maximum 299.9 and minimum 0, an excluded 300.0 gives 0 for both.
    const DeviceStatistics s = figuresOf({timedSample(sampleTime(1, 0), value, value), timedSample(sampleTime(1, 1), 0.0f, 0.0f)}, protolVer,
                                         units);
    QCOMPARE(s.MinTemp, std::optional<float>(valid ? std::min(value, 0.0f) : 0.0f));
    QCOMPARE(s.MaxTemp, std::optional<float>(valid ? std::max(value, 0.0f) : 0.0f));
    QCOMPARE(s.MinHumi, std::optional<float>(valid ? std::min(value, 0.0f) : 0.0f));
}

void TestStatisticsFromData::faultFlagsExcludeSamples_data()
{
    QTest::addColumn<DeviceDataRecord>("record");
    QTest::addColumn<bool>("temperatureCounts");
    QTest::addColumn<bool>("humidityCounts");

    DeviceDataRecord r = timedSample(sampleTime(2, 0), 5.0f, 50.0f);
    QTest::newRow("plain") << r << true << true;

    DeviceDataRecord usbFault = r;
    usbFault.faultSymbolBit = 1; // the USB reader decides about this bit per model
    QTest::newRow("fault bit of an 8-byte record") << usbFault << true << true;

    DeviceDataRecord compactFault = r;
    // The same bit that has no effect in the row before excludes the temperature once the device
    // type is 1.
    compactFault.deviceType = 1;
    compactFault.faultSymbolBit = 1;
    QTest::newRow("fault bit of a compact record") << compactFault << false << true;

    DeviceDataRecord proFault2 = r;
    proFault2.deviceType = 2;
    // For device type 2 this second bit concerns only the humidity channel; the temperature still
    // counts.
    proFault2.fault2SymbolBit = 1;
    QTest::newRow("second-channel fault of a Pro record") << proFault2 << true << false;

    DeviceDataRecord tempError = r;
    tempError.isTempError = true;
    QTest::newRow("temperature error") << tempError << false << true;

    DeviceDataRecord humError = r;
    humError.isHumError = true;
    QTest::newRow("humidity error") << humError << true << false;

    // The humidity of -400 is a marker, not a reading, and must not take the valid 5.0 of the
    // other channel with it.
    DeviceDataRecord probe = timedSample(sampleTime(2, 0), 5.0f, -400.0f);
    probe.missingProbe = true;
    QTest::newRow("missing humidity probe keeps the temperature") << probe << true << false;

    DeviceDataRecord lowBattery = r;
    lowBattery.isLowBattery = true;
    QTest::newRow("low battery flag alone") << lowBattery << true << true;

    // An absent value is not a reading, even though no fault flag is set.
    QTest::newRow("no values") << timedSample(sampleTime(2, 0), std::nullopt) << false << false;
}

void TestStatisticsFromData::faultFlagsExcludeSamples()
{
    QFETCH(DeviceDataRecord, record);
    QFETCH(bool, temperatureCounts);
    QFETCH(bool, humidityCounts);

    const SampleValidity validity(300.0, false);
    // Only whether a value comes back is checked here, not which one.
    QCOMPARE(bool(validity.temperature(record)), temperatureCounts);
    QCOMPARE(bool(validity.humidity(record)), humidityCounts);
}

void TestStatisticsFromData::countsAndFirstExcursions()
{
    DeviceStatistics s = statisticsFor();
    const DeviceDataRecordList records = {
        timedSample(sampleTime(10, 0), 5.0f, 50.0f),  timedSample(sampleTime(10, 10), 9.0f, 85.0f), timedSample(sampleTime(10, 20), 10.0f, 90.0f),
        timedSample(sampleTime(10, 30), 1.0f, 10.0f), timedSample(sampleTime(10, 40), 8.0f, 80.0f), timedSample(sampleTime(10, 50), 1.5f, 15.0f),
    };
    // Above 8.0 lie 9.0 and 10.0, below 2.0 lie 1.0 and 1.5. The counts are of samples, not runs:
    // the two neighbouring high samples give 2, and so do the two separate low ones.
    s.fromData(records, false, 8.0f, 2.0f, 80.0f, 20.0f);
    QCOMPARE(s.TH1Count, std::optional<qint64>(2)); // 8.0 equals the limit: not above
    QCOMPARE(s.TL1Count, std::optional<qint64>(2));
    QCOMPARE(s.HHCount, std::optional<qint64>(2));
    QCOMPARE(s.HLCount, std::optional<qint64>(2));
    QCOMPARE(s.TH1StartTime, std::optional<QDateTime>(sampleTime(10, 10)));
    QCOMPARE(s.TL1StartTime, std::optional<QDateTime>(sampleTime(10, 30)));
    QCOMPARE(s.HHStartTime, std::optional<QDateTime>(sampleTime(10, 10)));
    QCOMPARE(s.HLStartTime, std::optional<QDateTime>(sampleTime(10, 30)));
    for (const auto &state : {s.TH1State, s.TL1State, s.HHState, s.HLState})
        QCOMPARE(state, std::optional<qint64>(1));
    // The first excursion at 10:10 crosses both upper limits, so it supplies both alarm records.
    QCOMPARE(s.tempAlarmRecord->date, std::optional<QDateTime>(sampleTime(10, 10)));
    QCOMPARE(s.humiAlarmRecord->date, std::optional<QDateTime>(sampleTime(10, 10)));
    QCOMPARE(s.MaxTemp, std::optional<float>(10.0f));
    QCOMPARE(s.MinTemp, std::optional<float>(1.0f));
    // The six temperatures add up to 34.5. The sample at 8.0, though on the limit, is part of the
    // average.
    QCOMPARE(s.AvgTemp, std::optional<float>(34.5f / 6.0f));
    QVERIFY(!s.TH2State && !s.TH1Times);
}

void TestStatisticsFromData::correctedCountsLeaveOutInvalidSamples()
{
    // Markers and values at S or beyond are not readings, so they are neither counted nor
    // an excursion.
    DeviceStatistics s = statisticsFor();
    // Compared naively, -1000 and -100 would fall below the lower limits and 300 would exceed the
    // upper ones. Only the last record is a reading, and it lies within the limits.
    const DeviceDataRecordList records = {
        timedSample(sampleTime(10, 0), -1000.0f, -100.0f),
        timedSample(sampleTime(10, 10), 300.0f, 300.0f),
        timedSample(sampleTime(10, 20), 5.0f, 50.0f),
    };
    s.fromData(records, false, 8.0f, 2.0f, 80.0f, 20.0f);
    for (const auto &c : {s.TH1Count, s.TL1Count, s.HHCount, s.HLCount})
        QCOMPARE(c, std::optional<qint64>(0));
    QVERIFY(!s.TH1StartTime && !s.TL1StartTime && !s.TH1State && !s.tempAlarmRecord && !s.humiAlarmRecord);
}

void TestStatisticsFromData::existingStartTimeIsKept()
{
    DeviceStatistics s = statisticsFor();
    // A start time from earlier marks the excursion as already known. Its time and state, here 0,
    // are then left alone and no alarm record is made, but the count is still computed as 2.
    s.TH1StartTime = sampleTime(8, 0);
    s.TH1State = 0;
    s.fromData({timedSample(sampleTime(10, 0), 9.0f), timedSample(sampleTime(10, 10), 9.5f)}, true, 8.0f, 2.0f, 80.0f, 20.0f);
    QCOMPARE(s.TH1StartTime, std::optional<QDateTime>(sampleTime(8, 0)));
    QCOMPARE(s.TH1State, std::optional<qint64>(0));
    QCOMPARE(s.TH1Count, std::optional<qint64>(2));
    QVERIFY(!s.tempAlarmRecord);
}

void TestStatisticsFromData::alarmRecordIsTheEarliestExcursion()
{
    // The upper limit is crossed first in the list at 10:20, the lower one at 10:10.
    DeviceStatistics s = statisticsFor();
    // The list is not in time order, so the alarm record has to be chosen by comparing dates and
    // not by position.
    s.fromData({timedSample(sampleTime(10, 20), 9.0f), timedSample(sampleTime(10, 10), 1.0f)}, true, 8.0f, 2.0f, 80.0f, 20.0f);
    QCOMPARE(s.tempAlarmRecord->date, std::optional<QDateTime>(sampleTime(10, 10)));

    // Equal dates keep the record offered first.
    DeviceStatistics tie = statisticsFor();
    // A later candidate replaces the alarm record only if its date is strictly earlier.
    tie.fromData({timedSample(sampleTime(10, 20), 9.0f), timedSample(sampleTime(10, 20), 1.0f)}, true, 8.0f, 2.0f, 80.0f, 20.0f);
    QCOMPARE(tie.tempAlarmRecord->Temperature, 9.0f);
}

void TestStatisticsFromData::correctedMaximumOfNegativeHumidities()
{
    // A second temperature probe on the humidity channel reads below zero: its maximum is
    // the largest reading, not 0.
    const DeviceStatistics s = figuresOf({timedSample(sampleTime(1, 0), 5.0f, -20.0f), timedSample(sampleTime(1, 1), 5.0f, -5.0f)});
    QCOMPARE(s.MaxHumi, std::optional<float>(-5.0f));
    QCOMPARE(s.MinHumi, std::optional<float>(-20.0f));
    QCOMPARE(s.AvgHumi, std::optional<float>(-12.5f));
}

void TestStatisticsFromData::averageOfLongRecordingDoesNotDrift()
{
    DeviceDataRecordList records;
    records.reserve(300000);
    // The temperatures add up to about 6 million, where neighbouring floats are 0.5 apart. A
    // single-precision sum would add 20.0 instead of 20.1 at each step, and the average would
    // drift away.
    for (int i = 0; i < 300000; ++i)
        records.append(timedSample(sampleTime(0, 0).addSecs(i * 60), 20.1f, 45.3f));
    const DeviceStatistics s = figuresOf(records);
    QCOMPARE(s.AvgTemp, std::optional<float>(20.1f));
    QCOMPARE(s.AvgHumi, std::optional<float>(45.3f));
}

void TestStatisticsFromData::meanKineticTemperature_data()
{
    QTest::addColumn<QList<float>>("values");
    QTest::addColumn<qint64>("units");
    QTest::addColumn<float>("mkt");

    // Higher temperatures weigh more in a mean kinetic temperature, so the result, 26.26 rounded
    // to whole degrees, lies above the plain mean of 25.
    QTest::newRow("20 and 30 give 26") << QList<float>{20.0f, 30.0f} << qint64(0) << 26.0f;
    QTest::newRow("single value rounds half away from zero") << QList<float>{20.5f} << qint64(0) << 21.0f;
    // Halves round away from zero on both sides: -20.5 becomes -21, not -20.
    QTest::newRow("single negative value") << QList<float>{-20.5f} << qint64(0) << -21.0f;
    QTest::newRow("single 4.4") << QList<float>{4.4f} << qint64(0) << 4.0f;
    // Neither value is a reading, so the no-value mark comes back, and it is not rounded.
    QTest::newRow("no valid value") << QList<float>{-1000.0f, 300.0f} << qint64(0) << 888.8f;
    // 68 °F and 86 °F are 20 °C and 30 °C: 26.26 °C is 79.27 °F.
    QTest::newRow("corrected: Fahrenheit computed in Celsius (serial)") << QList<float>{68.0f, 86.0f} << qint64(19)
                                                                        << 79.0f;
    QTest::newRow("corrected: Fahrenheit computed in Celsius (USB)") << QList<float>{68.0f, 86.0f} << qint64(1)
                                                                     << 79.0f;
    QTest::newRow("single Fahrenheit value") << QList<float>{77.0f} << qint64(19) << 77.0f;
    QTest::newRow("corrected: just below zero is 0, not -0") << QList<float>{-0.4f} << qint64(0) << 0.0f;
}

void TestStatisticsFromData::meanKineticTemperature()
{
    QFETCH(QList<float>, values);
    QFETCH(qint64, units);
    QFETCH(float, mkt);

    DeviceDataRecordList records;
    // The list size is read before the record is appended, so the samples get minutes 0, 1 and so
    // on.
    for (float v : values)
        records.append(timedSample(sampleTime(3, int(records.size())), v));
    const std::optional<float> result = figuresOf(records, 0, units).MeanKineticTemp;
    QCOMPARE(result, std::optional<float>(mkt));
    // The comparison above cannot tell -0 from 0, as the two are equal, so the sign bit is checked
    // on its own.
    QVERIFY2(!std::signbit(*result) || mkt < 0, "a mean kinetic temperature of -0 prints as \"-0\"");
}

void TestStatisticsFromData::withoutConfigTheLimitIs300()
{
    DeviceStatistics s;
    // Without settings there is no protolVer to choose the bound by. 350 is excluded, which shows
    // that 300 applies and not 400.
    s.fromData({timedSample(sampleTime(1, 0), 350.0f), timedSample(sampleTime(1, 1), 299.0f)}, false, 1000.0f, -1000.0f, 1000.0f, -1000.0f);
    QCOMPARE(s.MaxTemp, std::optional<float>(299.0f));
}

CORVANE_TEST_GUILESS_MAIN(TestStatisticsFromData)
#include "tst_statisticsfromdata.moc"
