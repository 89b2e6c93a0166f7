/*
 * Builds random sample series in memory and checks the extremes, averages and alarm counts of
 * DeviceStatistics against figures the test adds up itself. Each round draws one recording, which
 * carries beside its samples a verdict per channel on whether the value is a reading. The same
 * recording goes through fromData() and then parseShadowDataAgain(), each with its own
 * expectation, because the two leave out different records and count TH1 differently. The limits
 * in the config, the literals in the test and the 600-second step have to agree.
 */
#include "devices/DeviceConfig.h"
#include "devices/statistics/DeviceStatistics.h"
#include "devices/statistics/StatisticsCalculator.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QRandomGenerator>
#include <QtTest>

// Random recordings with gaps, fault markers, missing probes, pauses and alarms: both
// computations must agree with a naive recomputation over the samples that are readings.
namespace {

// The three lists run in step: index i is the same sample in each. The flags are the generator's
// own verdict, so the expectation does not depend on how the tested code recognises a reading.
struct Recording
{
    DeviceDataRecordList records;
    QList<bool> temperatureIsReading;
    QList<bool> humidityIsReading;
};

// A reading in tenths, or one of the values a logger writes when it has none.
std::optional<float> channelValue(QRandomGenerator &rng, int lowTenths, int highTenths, bool *isReading,
                                  bool *missingProbe)
{
    *isReading = false;
    // One draw from 0 to 99 picks the kind of value: 4 in 100 are empty, 9 in 100 are a marker or
    // an out-of-range number, and 87 are readings.
    const int pick = rng.bounded(100);
    if (pick < 4)
        return std::nullopt;
    if (pick < 7)
        return -100.0f;
    if (pick < 9)
        return -1000.0f;
    // Both channels of a record pass the same missingProbe, so it is set here and never cleared. A
    // humidity draw that sets it leaves the temperature verdict as it was.
    if (pick < 11) {
        *missingProbe = true;
        return rng.bounded(2) ? 400.0f : -400.0f;
    }
    if (pick < 13)
        return 300.0f + float(rng.bounded(500)) / 10.0f; // at or beyond S
    *isReading = true;
    // bounded() excludes its argument, so the + 1 makes the upper end reachable: -300 and 450 give
    // -30.0 to 45.0.
    return float(lowTenths + rng.bounded(highTenths - lowTenths + 1)) / 10.0f;
}

Recording randomRecording(QRandomGenerator &rng, int size)
{
    Recording rec;
    QDateTime when(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    for (int i = 0; i < size; ++i) {
        when = when.addSecs(rng.bounded(20) == 0 ? 3600 * rng.bounded(1, 10) : 600); // occasional gaps
        DeviceDataRecord r;
        r.date = when;
        r.deviceType = 2;
        bool tReading = false, hReading = false;
        r.Temperature = channelValue(rng, -300, 450, &tReading, &r.missingProbe);
        r.Humidity = channelValue(rng, 0, 1000, &hReading, &r.missingProbe);
        // A fault takes back the temperature verdict alone; the humidity of the same record still
        // counts.
        if (rng.bounded(50) == 0) {
            r.faultSymbolBit = 1; // a faulted probe's value is no reading
            tReading = false;
        }
        if (rng.bounded(30) == 0)
            r.PauseFlagBit = 1;
        rec.records.append(r);
        rec.temperatureIsReading.append(tReading);
        rec.humidityIsReading.append(hReading);
    }
    return rec;
}

struct Naive
{
    float max = 0, min = 0;
    float avg = 0;
    qint64 count = 0;
    double sum = 0;

    void add(float v)
    {
        // The first value is taken as it is: starting from 0 would give a wrong maximum for -5.0,
        // -3.0.
        if (count == 0 || v > max)
            max = v;
        if (count == 0 || v < min)
            min = v;
        // Summed in double and narrowed to float for the average. The test compares with ==, so
        // changing the precision or order of the sum can break it.
        sum += v;
        ++count;
        avg = float(sum / double(count));
    }
};

DeviceConfig configWithLimits()
{
    DeviceConfig c;
    c.TempAlarmHigh3 = 40.0;
    c.TempAlarmHigh2 = 30.0;
    c.TempAlarmHigh1 = 8.0;
    c.TempAlarmLow1 = 2.0;
    c.TempAlarmLow2 = -20.0;
    c.HumiAlarmHigh = 75.0;
    c.HumiAlarmLow = 25.0;
    c.TempAlarmHighDelay1 = 1800;
    c.Interval = 600;
    c.DeviceStatus = 8;
    return c;
}

} // namespace

class TestStatisticsProperty : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }
    void readingFiguresMatchNaiveRecomputation();
};

void TestStatisticsProperty::readingFiguresMatchNaiveRecomputation()
{
    // The fixed seed repeats the same recordings on every run, so the round number in a failure
    // message is enough to find the case again.
    QRandomGenerator rng(20241212);
    for (int round = 0; round < 40; ++round) {
        const Recording rec = randomRecording(rng, 50 + rng.bounded(3000));
        const auto config = std::make_shared<DeviceConfig>(configWithLimits());

        // End-of-read computation: every record, pauses included.
        Naive temperature, humidity;
        qint64 above = 0, below = 0;
        for (qsizetype i = 0; i < rec.records.size(); ++i) {
            if (rec.temperatureIsReading[i]) {
                const float t = *rec.records[i].Temperature;
                temperature.add(t);
                // Strictly beyond the limit: a reading of exactly 8.0 or 2.0 counts in neither.
                above += t > 8.0f;
                below += t < 2.0f;
            }
            if (rec.humidityIsReading[i])
                humidity.add(*rec.records[i].Humidity);
        }
        DeviceStatistics first;
        first.config = config;
        first.fromData(rec.records, false, 8.0f, 2.0f, 75.0f, 25.0f);
        const QByteArray where = QByteArray("round ") + QByteArray::number(round);
        QVERIFY2(temperature.count > 0, where);
        QVERIFY2(first.MaxTemp == temperature.max, where);
        QVERIFY2(first.MinTemp == temperature.min, where);
        QVERIFY2(first.AvgTemp == temperature.avg, where);
        QVERIFY2(humidity.count > 0, where);
        QVERIFY2(first.MaxHumi == humidity.max, where);
        QVERIFY2(first.MinHumi == humidity.min, where);
        QVERIFY2(first.AvgHumi == humidity.avg, where);
        // TH1Count is the number of samples above the limit here; after the recomputation below
        // the same field holds the number of runs.
        QVERIFY2(first.TH1Count == above, where);
        QVERIFY2(first.TL1Count == below, where);

        // Recomputation: pause records and records without a temperature reading are left
        // out; every sample beyond TH1 counts one interval.
        Naive t2, h2;
        qint64 beyondSamples = 0, runs = 0;
        bool inRun = false;
        for (qsizetype i = 0; i < rec.records.size(); ++i) {
            const DeviceDataRecord &r = rec.records[i];
            // A skipped record leaves inRun alone, so it does not split a run: 9.0, a paused 5.0,
            // then 9.5 give two samples, 1200 seconds and one run.
            if (r.PauseFlagBit == 1 || !rec.temperatureIsReading[i])
                continue;
            t2.add(*r.Temperature);
            if (rec.humidityIsReading[i])
                h2.add(*r.Humidity);
            const bool beyond = *r.Temperature > 8.0f;
            beyondSamples += beyond;
            runs += beyond && !inRun;
            inRun = beyond;
        }
        DeviceStatistics second;
        StatisticsCalculator::parseShadowDataAgain(second, *config, rec.records, true, false);
        if (t2.count == 0)
            continue;
        QVERIFY2(second.MaxTemp == t2.max, where);
        QVERIFY2(second.MinTemp == t2.min, where);
        QVERIFY2(second.AvgTemp == t2.avg, where);
        if (h2.count > 0) {
            QVERIFY2(second.MaxHumi == h2.max, where);
            QVERIFY2(second.MinHumi == h2.min, where);
            QVERIFY2(second.AvgHumi == h2.avg, where);
        }
        QVERIFY2(second.TH1Times == beyondSamples * 600, where);
        QVERIFY2(second.TH1Count == runs, where);
    }
}

CORVANE_TEST_GUILESS_MAIN(TestStatisticsProperty)
#include "tst_statisticsproperty.moc"
