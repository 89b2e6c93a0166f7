// Statistics of a recording computed from its samples, at the sizes the loggers produce.
// Prints "<figure> <value> <unit>" and "target <figure> <limit> <pass|fail>".

#include "BenchSupport.h"

#include "devices/DeviceConfig.h"
#include "devices/statistics/DeviceStatistics.h"
#include "devices/statistics/StatisticsCalculator.h"

#include <QRandomGenerator>

#include <cstdio>
#include <functional>

namespace {

constexpr double kTargetMs = 20.0; // for 100,000 samples on one core

DeviceDataRecordList recording(int size)
{
    QRandomGenerator rng(7);
    DeviceDataRecordList records;
    records.reserve(size);
    QDateTime when(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    for (int i = 0; i < size; ++i) {
        DeviceDataRecord r;
        r.date = when.addSecs(qint64(i) * 60);
        r.Temperature = float(rng.bounded(-50, 150)) / 10.0f; // excursions both ways
        r.Humidity = float(rng.bounded(200, 900)) / 10.0f;
        if (i % 997 == 0)
            r.Temperature = -100.0f;
        records.append(r);
    }
    return records;
}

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

// Best of several runs, in milliseconds.
double bestMs(const std::function<void()> &work, int runs)
{
    return Bench::best(runs, work).wallMs;
}

QByteArray sized(const char *name, int size)
{
    return QByteArray(name) + '_' + QByteArray::number(size);
}

void figure(const char *name, int size, double value, const char *unit)
{
    Bench::figure(sized(name, size).constData(), value, unit);
}

bool target(const char *name, int size, double value)
{
    return Bench::target(sized(name, size).constData(), value, kTargetMs);
}

} // namespace

int main()
{
    const DeviceConfig settings = config();
    bool allPass = true;
    for (int size : {100000, 1000000}) {
        const DeviceDataRecordList records = recording(size);
        const int runs = size > 100000 ? 3 : 10;

        // The floor: one pass that only adds up the same values.
        volatile double sink = 0;
        const double bare = bestMs(
            [&] {
                double sum = 0;
                for (const DeviceDataRecord &r : records)
                    sum += r.Temperature.value_or(0.0f) + r.Humidity.value_or(0.0f);
                sink = sink + sum;
            },
            runs);

        const double endOfRead = bestMs(
            [&] {
                DeviceStatistics s;
                s.config = std::make_shared<DeviceConfig>(settings);
                s.fromData(records, false, 8.0f, 2.0f, 80.0f, 25.0f);
            },
            runs);

        const double recompute = bestMs(
            [&] {
                DeviceStatistics s;
                StatisticsCalculator::parseShadowDataAgain(s, settings, records, true, false);
            },
            runs);

        const double archive = bestMs(
            [&] {
                qsizetype fields = 0;
                for (const DeviceDataRecord &r : records)
                    fields += r.toArchiveObject()->fields().size();
                sink = sink + double(fields);
            },
            1);

        figure("bare_sum", size, bare, "ms");
        figure("fromData", size, endOfRead, "ms");
        figure("fromData_to_bare_sum", size, endOfRead / bare, "ratio");
        figure("parseShadowDataAgain", size, recompute, "ms");
        figure("parseShadowDataAgain_to_bare_sum", size, recompute / bare, "ratio");
        figure("record_archive_objects", size, archive, "ms");
        if (size == 100000) {
            allPass = target("fromData", size, endOfRead) && allPass;
            allPass = target("parseShadowDataAgain", size, recompute) && allPass;
        }
    }
    return allPass ? 0 : 1;
}
