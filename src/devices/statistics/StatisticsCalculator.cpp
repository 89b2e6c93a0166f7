#include "devices/statistics/StatisticsCalculator.h"

#include "devices/DeviceConfig.h"
#include "devices/statistics/AlarmZoneEvaluation.h"
#include "devices/statistics/DeviceStatistics.h"
#include "devices/statistics/MeanKineticTemperature.h"
#include "devices/statistics/SampleValidity.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

namespace StatisticsCalculator {

namespace {

using namespace AlarmZoneEvaluation;

constexpr qint64 kDefaultZoneInterval = 3600;

// The samples that enter minimum, maximum, average and the zones, aligned by position: a
// record whose humidity does not count holds NaN there, which is never beyond a limit.
struct Samples
{
    std::vector<double> temperatures;
    std::vector<double> humidities;
    std::vector<qsizetype> recordIndex;
};

Samples collect(const DeviceDataRecordList &records, const SampleValidity &validity)
{
    Samples s;
    s.temperatures.reserve(size_t(records.size()));
    s.humidities.reserve(size_t(records.size()));
    s.recordIndex.reserve(size_t(records.size()));
    for (qsizetype i = 0; i < records.size(); ++i) {
        const DeviceDataRecord &record = records[i];
        if (record.PauseFlagBit == 1)
            continue;
        const auto t = validity.temperature(record);
        if (!t)
            continue;
        const auto h = validity.humidity(record);
        s.temperatures.push_back(*t);
        s.humidities.push_back(h ? double(*h) : std::numeric_limits<double>::quiet_NaN());
        s.recordIndex.push_back(i);
    }
    return s;
}

// Sets maximum, minimum and average from the values that are numbers; false when none is.
bool storeFigures(const std::vector<double> &values, std::optional<float> &maxOut, std::optional<float> &minOut,
                  std::optional<float> &avgOut)
{
    double max = -std::numeric_limits<double>::infinity();
    double min = std::numeric_limits<double>::infinity();
    double sum = 0.0;
    qint64 count = 0;
    for (double v : values) {
        if (std::isnan(v))
            continue;
        max = std::max(max, v);
        min = std::min(min, v);
        sum += v;
        ++count;
    }
    if (count == 0)
        return false;
    maxOut = static_cast<float>(max);
    minOut = static_cast<float>(min);
    avgOut = static_cast<float>(sum / double(count));
    return true;
}

// Limits are compared at the logger's single precision, so that a sample equal to its limit
// (8.1 against 8.1) is not beyond it.
double limitValue(const std::optional<double> &limit)
{
    return static_cast<double>(static_cast<float>(*limit));
}

struct ZoneRule
{
    AlarmZone zone;
    bool humidity;
    bool above;
    std::optional<double> DeviceConfig::*limit;
    std::optional<qint64> DeviceConfig::*type;
    std::optional<qint64> DeviceConfig::*delay;
};

const std::array<ZoneRule, 7> kZoneRules = {{
    {AlarmZone::TH3, false, true, &DeviceConfig::TempAlarmHigh3, &DeviceConfig::TH3Type,
     &DeviceConfig::TempAlarmHighDelay3},
    {AlarmZone::TH2, false, true, &DeviceConfig::TempAlarmHigh2, &DeviceConfig::TH2Type,
     &DeviceConfig::TempAlarmHighDelay2},
    {AlarmZone::TH1, false, true, &DeviceConfig::TempAlarmHigh1, &DeviceConfig::TH1Type,
     &DeviceConfig::TempAlarmHighDelay1},
    {AlarmZone::TL1, false, false, &DeviceConfig::TempAlarmLow1, &DeviceConfig::TL1Type,
     &DeviceConfig::TempAlarmLowDelay1},
    {AlarmZone::TL2, false, false, &DeviceConfig::TempAlarmLow2, &DeviceConfig::TL2Type,
     &DeviceConfig::TempAlarmLowDelay2},
    {AlarmZone::HH, true, true, &DeviceConfig::HumiAlarmHigh, &DeviceConfig::HHType,
     &DeviceConfig::HumiAlarmHighDelay},
    {AlarmZone::HL, true, false, &DeviceConfig::HumiAlarmLow, &DeviceConfig::HLType,
     &DeviceConfig::HumiAlarmLowDelay},
}};

// The alarm record of a channel from its upper and lower zone: the earlier of the two, the
// upper one on a tie.
const DeviceDataRecord *earlierAlarm(const DeviceDataRecord *upper, const DeviceDataRecord *lower)
{
    if (upper && lower)
        return GT(upper->date, lower->date) ? lower : upper;
    return upper ? upper : lower;
}

} // namespace

void parseShadowDataAgain(DeviceStatistics &statistics, const DeviceConfig &config,
                          const DeviceDataRecordList &records, bool hasHumidity, bool useLoggerInterval)
{
    const SampleValidity validity = SampleValidity::forConfig(&config);
    const Samples samples = collect(records, validity);

    if (storeFigures(samples.temperatures, statistics.MaxTemp, statistics.MinTemp, statistics.AvgTemp)) {
        // Pause records are left out of the figures above but their temperatures, where
        // they are readings, enter the kinetic mean.
        MeanKineticTemperature kinetic(validity.isFahrenheit());
        for (const DeviceDataRecord &record : records) {
            if (const auto t = validity.temperature(record))
                kinetic.add(*t);
        }
        statistics.MeanKineticTemp = kinetic.result();
    }
    if (hasHumidity)
        storeFigures(samples.humidities, statistics.MaxHumi, statistics.MinHumi, statistics.AvgHumi);

    const qint64 status = config.DeviceStatus.value_or(-1);
    const qint64 interval = useLoggerInterval || status == 8 || status == 9 ? config.Interval.value_or(0)
                                                                             : kDefaultZoneInterval;

    std::array<const DeviceDataRecord *, 7> alarmAt = {};
    for (const ZoneRule &rule : kZoneRules) {
        const std::vector<double> &values = rule.humidity ? samples.humidities : samples.temperatures;
        // A zone without a limit has no excursions (rather than a limit of 0).
        const std::optional<double> &limit = config.*rule.limit;
        const std::vector<Run> runs = limit ? filterDataArray(values, limitValue(limit), rule.above)
                                            : std::vector<Run>();
        const ZoneResult result =
            caculateWithType((config.*rule.type).value_or(0), runs, interval, (config.*rule.delay).value_or(0));

        auto zone = statistics.zone(rule.zone);
        zone.Times = result.Outoflimit;
        zone.Count = result.count;
        zone.State = result.isAlarm ? 1 : 0;
        if (runs.empty())
            zone.StartTime = std::nullopt;
        else
            zone.StartTime = records[samples.recordIndex[size_t(runs.front().first)]].date;
        if (result.first)
            alarmAt[size_t(rule.zone)] = &records[samples.recordIndex[size_t(*result.first)]];
    }

    const auto at = [&](AlarmZone z) { return alarmAt[size_t(z)]; };
    if (const DeviceDataRecord *r = earlierAlarm(at(AlarmZone::TH1), at(AlarmZone::TL1)))
        statistics.tempAlarmRecord = r->copy();
    if (const DeviceDataRecord *r = earlierAlarm(at(AlarmZone::HH), at(AlarmZone::HL)))
        statistics.humiAlarmRecord = r->copy();
}

} // namespace StatisticsCalculator
