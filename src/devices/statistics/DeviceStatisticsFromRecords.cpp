#include "devices/statistics/DeviceStatistics.h"

#include "devices/statistics/ChannelFigures.h"
#include "devices/statistics/MeanKineticTemperature.h"
#include "devices/statistics/SampleValidity.h"

#include <limits>

// The statistics that the serial reader and the compact-record reader compute at the end of
// a record read, over one pair of temperature limits and one pair of humidity limits.
namespace {

// The earliest record offered for one channel's alarm; a tie keeps the first offered.
struct EarliestRecord
{
    const DeviceDataRecord *record = nullptr;

    void offer(const DeviceDataRecord &candidate)
    {
        if (!record) {
            record = &candidate;
            return;
        }
        if (candidate.date && (!record->date || *candidate.date < *record->date))
            record = &candidate;
    }
};

// A zone's first excursion is noted once, and only when the zone had no start time when
// the pass began (the serial reader clears them first; a start time already known stays).
struct FirstExcursion
{
    DeviceStatistics::Zone zone;
    EarliestRecord &alarm;
    bool open;

    FirstExcursion(DeviceStatistics::Zone z, EarliestRecord &channelAlarm)
        : zone(z)
        , alarm(channelAlarm)
        , open(!z.StartTime)
    {
    }

    void note(const DeviceDataRecord &record)
    {
        if (!open)
            return;
        open = false;
        zone.StartTime = record.date;
        zone.State = 1;
        alarm.offer(record);
    }
};

} // namespace

void DeviceStatistics::fromData(const DeviceDataRecordList &records, bool onlyAlarm, float tempH, float tempL,
                                float humiH, float humiL)
{
    const SampleValidity validity = SampleValidity::forConfig(config.get());
    MeanKineticTemperature kinetic(validity.isFahrenheit());
    ChannelFigures temperature;
    ChannelFigures humidity;
    qint64 aboveTemp = 0, belowTemp = 0, aboveHumi = 0, belowHumi = 0;
    EarliestRecord tempAlarm;
    EarliestRecord humiAlarm;
    FirstExcursion th1(zone(AlarmZone::TH1), tempAlarm);
    FirstExcursion tl1(zone(AlarmZone::TL1), tempAlarm);
    FirstExcursion hh(zone(AlarmZone::HH), humiAlarm);
    FirstExcursion hl(zone(AlarmZone::HL), humiAlarm);

    for (const DeviceDataRecord &record : records) {
        if (const auto t = validity.temperature(record)) {
            if (*t > tempH) {
                ++aboveTemp;
                th1.note(record);
            }
            if (*t < tempL) {
                ++belowTemp;
                tl1.note(record);
            }
            if (!onlyAlarm)
                temperature.add(*t);
            kinetic.add(*t);
        }
        if (const auto h = validity.humidity(record)) {
            if (*h > humiH) {
                ++aboveHumi;
                hh.note(record);
            }
            if (*h < humiL) {
                ++belowHumi;
                hl.note(record);
            }
            if (!onlyAlarm)
                humidity.add(*h);
        }
    }

    MeanKineticTemp = kinetic.result();
    if (tempAlarm.record)
        tempAlarmRecord = tempAlarm.record->copy();
    if (humiAlarm.record)
        humiAlarmRecord = humiAlarm.record->copy();
    TH1Count = aboveTemp;
    TL1Count = belowTemp;
    HHCount = aboveHumi;
    HLCount = belowHumi;
    if (!onlyAlarm) {
        temperature.store(MaxTemp, MinTemp, AvgTemp, DeviceStatistics::kNoValue);
        humidity.store(MaxHumi, MinHumi, AvgHumi, DeviceStatistics::kNoValue);
    }
}
