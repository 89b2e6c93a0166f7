#include "devices/statistics/StatisticsCalculator.h"

#include "devices/DeviceConfig.h"
#include "devices/statistics/AlarmZoneEvaluation.h"
#include "devices/statistics/ChannelFigures.h"
#include "devices/statistics/DeviceStatistics.h"
#include "devices/statistics/MeanKineticTemperature.h"
#include "devices/statistics/SampleValidity.h"

#include <limits>

namespace StatisticsCalculator {

namespace {

using AlarmZoneEvaluation::ZoneEvaluator;
using AlarmZoneEvaluation::ZoneResult;

constexpr qint64 kDefaultZoneInterval = 3600;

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

// One zone followed through the recording. A zone without a limit has no excursions
// (rather than a limit of 0).
struct ZoneTrack
{
    const ZoneRule &rule;
    bool hasLimit;
    double limit;
    ZoneEvaluator evaluator;

    ZoneTrack(const ZoneRule &r, const DeviceConfig &config, qint64 interval)
        : rule(r)
        , hasLimit((config.*r.limit).has_value())
        // Compared at the logger's single precision, so that a sample equal to its limit
        // (8.1 against 8.1) is not beyond it.
        , limit(hasLimit ? static_cast<double>(static_cast<float>(*(config.*r.limit))) : 0.0)
        , evaluator((config.*r.type).value_or(0), interval, (config.*r.delay).value_or(0))
    {
    }

    // A sample without a value for this zone's channel is never beyond.
    void add(const std::optional<float> &value, qsizetype position)
    {
        if (hasLimit && value && (rule.above ? double(*value) > limit : double(*value) < limit))
            evaluator.beyond(position);
        else
            evaluator.within();
    }
};

// The alarm record of a channel from its upper and lower zone: the earlier of the two, the
// upper one on a tie.
const DeviceDataRecord *earlierAlarm(const DeviceDataRecord *upper, const DeviceDataRecord *lower)
{
    if (upper && lower)
        return AlarmZoneEvaluation::GT(upper->date, lower->date) ? lower : upper;
    return upper ? upper : lower;
}

} // namespace

void parseShadowDataAgain(DeviceStatistics &statistics, const DeviceConfig &config,
                          const DeviceDataRecordList &records, bool hasHumidity, bool useLoggerInterval)
{
    const SampleValidity validity = SampleValidity::forConfig(&config);
    const qint64 status = config.DeviceStatus.value_or(-1);
    const qint64 interval = useLoggerInterval || status == 8 || status == 9 ? config.Interval.value_or(0)
                                                                             : kDefaultZoneInterval;

    std::vector<ZoneTrack> zones;
    zones.reserve(kZoneRules.size());
    for (const ZoneRule &rule : kZoneRules)
        zones.emplace_back(rule, config, interval);

    MeanKineticTemperature kinetic(validity.isFahrenheit());
    ChannelFigures temperature;
    ChannelFigures humidity;

    // Positions in the record list name the records the zones found; records that carry no
    // temperature reading, and pause records, are no samples and do not break a run.
    for (qsizetype i = 0; i < records.size(); ++i) {
        const DeviceDataRecord &record = records[i];
        const std::optional<float> t = validity.temperature(record);
        if (!t)
            continue;
        // Pause records stay out of the figures and the zones; their temperatures, where
        // they are readings, enter the kinetic mean.
        kinetic.add(*t);
        if (record.PauseFlagBit == 1)
            continue;
        const std::optional<float> h = validity.humidity(record);
        temperature.add(*t);
        if (h)
            humidity.add(*h);
        for (ZoneTrack &zone : zones)
            zone.add(zone.rule.humidity ? h : t, i);
    }

    // Nothing to compute from leaves the figures as they were.
    if (temperature.count > 0) {
        temperature.store(statistics.MaxTemp, statistics.MinTemp, statistics.AvgTemp, std::nullopt);
        statistics.MeanKineticTemp = kinetic.result();
    }
    if (hasHumidity && humidity.count > 0)
        humidity.store(statistics.MaxHumi, statistics.MinHumi, statistics.AvgHumi, std::nullopt);

    std::array<const DeviceDataRecord *, 7> alarmAt = {};
    for (const ZoneTrack &track : zones) {
        const ZoneResult result = track.evaluator.result();
        auto zone = statistics.zone(track.rule.zone);
        zone.Times = result.Outoflimit;
        zone.Count = result.count;
        zone.State = result.isAlarm ? 1 : 0;
        zone.StartTime = result.firstBeyond ? records[*result.firstBeyond].date : std::nullopt;
        if (result.first)
            alarmAt[size_t(track.rule.zone)] = &records[*result.first];
    }

    const auto at = [&](AlarmZone z) { return alarmAt[size_t(z)]; };
    if (const DeviceDataRecord *r = earlierAlarm(at(AlarmZone::TH1), at(AlarmZone::TL1)))
        statistics.tempAlarmRecord = r->copy();
    if (const DeviceDataRecord *r = earlierAlarm(at(AlarmZone::HH), at(AlarmZone::HL)))
        statistics.humiAlarmRecord = r->copy();
}

} // namespace StatisticsCalculator
