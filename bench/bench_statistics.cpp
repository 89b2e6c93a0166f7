// Statistics of a recording computed from its samples, at the sizes the loggers produce.
// Prints "<figure> <value> <unit>" and "target <figure> <limit> <pass|fail>".

#include "BenchSupport.h"

#include "devices/DeviceConfig.h"
#include "devices/statistics/DeviceStatistics.h"
#include "devices/statistics/StatisticsCalculator.h"

#include <QRandomGenerator>

#include <cstdio>
#include <algorithm>
#include <functional>

namespace {

// Every statistic of a recording (extremes, means, mean kinetic temperature, alarms with
// their delays, per channel and zone) in a few passes: at most this many times the floor.
constexpr double kTargetRatio = 10.0;

// The fixed seed produces the same samples on each run, so timings taken before and after a change
// compare equal work.
DeviceDataRecordList recording(int size)
{
    QRandomGenerator rng(7);
    DeviceDataRecordList records;
    records.reserve(size);
    QDateTime when(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    for (int i = 0; i < size; ++i) {
        DeviceDataRecord r;
        r.date = when.addSecs(qint64(i) * 60);
        // bounded() leaves out its upper end, so the tenths run from -50 to 149 and the values
        // from -5.0 to 14.9. That crosses each temperature limit set in config().
        r.Temperature = float(rng.bounded(-50, 150)) / 10.0f; // excursions both ways
        r.Humidity = float(rng.bounded(200, 900)) / 10.0f;
        // Index 0 and each multiple of 997 get a value far below the rest: 101 of the 100,000
        // samples, the last at index 99,700.
        if (i % 997 == 0)
            r.Temperature = -100.0f;
        records.append(r);
    }
    return records;
}

// The limits lie inside the ranges recording() draws from, so samples fall on both sides of each
// one. The first limits (8, 2, 80 and 25) are written out again in the fromData call, and the
// temperature pair in the floor pass as well, so change them together.
DeviceConfig config()
{
    DeviceConfig c;
    c.TempAlarmHigh1 = 8.0;
    c.TempAlarmHigh2 = 12.0;
    c.TempAlarmHigh3 = 14.0;
    c.TempAlarmLow1 = 2.0;
    c.TempAlarmLow2 = -4.0;
    c.HumiAlarmHigh = 80.0;
    c.HumiAlarmLow = 25.0;
    c.TempAlarmHighDelay1 = 1800;
    c.TH1Type = 1;
    c.Interval = 60;
    c.DeviceStatus = 8;
    c.TempUnits = 0;
    return c;
}

QByteArray sized(const char *name, int size)
{
    return QByteArray(name) + '_' + QByteArray::number(size);
}

void figure(const char *name, int size, double value, const char *unit)
{
    // The byte array from sized() is a temporary that lives until this call returns, which is long
    // enough for the pointer taken from it. sized("fromData", 100000) gives "fromData_100000".
    Bench::figure(sized(name, size).constData(), value, unit);
}

} // namespace

int main()
{
    const DeviceConfig settings = config();
    bool allPass = true;
    for (int size : {100000, 1000000}) {
        const DeviceDataRecordList records = recording(size);
        const int rounds = size > 100000 ? 3 : 10;
        // Being volatile, the sink forces its writes to happen, so the compiler cannot drop the
        // loops whose results end up in it.
        volatile double sink = 0;

        // The floor: one pass that only adds up the same values.
        Bench::Timing bare;
        // The least any statistics of the samples cost: one pass finding the lowest, highest
        // and mean of both channels and counting the samples beyond the first limits.
        Bench::Timing floor;
        Bench::Timing endOfRead, recompute;
        Bench::alternate(rounds, {
            {&bare, [&] {
                 double sum = 0;
                 for (const DeviceDataRecord &r : records)
                     sum += r.Temperature.value_or(0.0f) + r.Humidity.value_or(0.0f);
                 sink = sink + sum;
             }},
            {&floor, [&] {
                 // The starting extremes lie outside any sample value, so the first one present
                 // replaces both.
                 float low[2] = {1e30f, 1e30f}, high[2] = {-1e30f, -1e30f};
                 double sum[2] = {0, 0};
                 qsizetype counted[2] = {0, 0}, beyond = 0;
                 for (const DeviceDataRecord &r : records) {
                     // Index 0 is temperature and index 1 humidity in all the arrays of this pass.
                     const std::optional<float> values[2] = {r.Temperature, r.Humidity};
                     for (int c = 0; c < 2; ++c) {
                         if (!values[c])
                             continue;
                         low[c] = std::min(low[c], *values[c]);
                         high[c] = std::max(high[c], *values[c]);
                         sum[c] += *values[c];
                         ++counted[c];
                     }
                     // Samples exactly at 8.0 or 2.0 do not count as beyond.
                     if (r.Temperature && (*r.Temperature > 8.0f || *r.Temperature < 2.0f))
                         ++beyond;
                 }
                 // A channel without samples divides its zero sum by 1 rather than by 0. Each
                 // result enters the sink, so no part of the pass can be optimised away.
                 sink = sink + low[0] + low[1] + high[0] + high[1] + sum[0] / double(std::max<qsizetype>(counted[0], 1))
                     + sum[1] / double(std::max<qsizetype>(counted[1], 1)) + double(beyond);
             }},
            {&endOfRead, [&] {
                 // A new object for each call keeps results of an earlier round out of this one.
                 // Creating it, copying the settings and destroying it are part of the measured
                 // time.
                 DeviceStatistics s;
                 s.config = std::make_shared<DeviceConfig>(settings);
                 s.fromData(records, false, 8.0f, 2.0f, 80.0f, 25.0f);
             }},
            {&recompute, [&] {
                 DeviceStatistics s;
                 StatisticsCalculator::parseShadowDataAgain(s, settings, records, true, false);
             }},
        });

        // Runs once, outside the alternating rounds, and is only reported: no target depends on
        // it. Adding up the field counts makes use of each object built.
        const Bench::Timing archive = Bench::best(1, [&] {
            qsizetype fields = 0;
            for (const DeviceDataRecord &r : records)
                fields += r.toArchiveObject()->fields().size();
            sink = sink + double(fields);
        });

        figure("bare_sum", size, bare.wallMs, "ms");
        figure("bare_statistics", size, floor.wallMs, "ms");
        figure("fromData", size, endOfRead.wallMs, "ms");
        figure("fromData_to_bare_sum", size, endOfRead.wallMs / bare.wallMs, "ratio");
        figure("fromData_to_bare_statistics", size, endOfRead.wallMs / floor.wallMs, "ratio");
        figure("parseShadowDataAgain", size, recompute.wallMs, "ms");
        figure("parseShadowDataAgain_to_bare_sum", size, recompute.wallMs / bare.wallMs, "ratio");
        figure("parseShadowDataAgain_to_bare_statistics", size, recompute.wallMs / floor.wallMs, "ratio");
        figure("record_archive_objects", size, archive.wallMs, "ms");
        // Only the smaller size is held to the limit; the figures for 1,000,000 samples are
        // printed for information.
        if (size == 100000) {
            // The target call stands left of && so that it runs, and prints its line, even when an
            // earlier target has failed.
            allPass = Bench::target(sized("fromData_to_bare_statistics", size).constData(),
                                    endOfRead.wallMs / floor.wallMs, kTargetRatio) && allPass;
            allPass = Bench::target(sized("parseShadowDataAgain_to_bare_statistics", size).constData(),
                                    recompute.wallMs / floor.wallMs, kTargetRatio) && allPass;
        }
    }
    return allPass ? 0 : 1;
}
