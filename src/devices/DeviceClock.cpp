#include "devices/Device.h"

#include "devices/statistics/DeviceStatistics.h"
#include "foundation/dates/RecordingClock.h"

void Device::forEachRecordingTime(const std::function<void(std::optional<QDateTime> &)> &visit)
{
    for (DeviceDataRecord &record : RecordList)
        visit(record.date);
    for (DeviceDataRecord &record : TagRecordList)
        visit(record.date);
    statistics->forEachRecordingTime(visit);
}

std::optional<RecordingClock> Device::recordingClock() const
{
    // All times of a recording are alike: on its one clock, or all instants.
    const auto clockOf = [](const std::optional<QDateTime> &time) -> std::optional<std::optional<RecordingClock>> {
        if (!time || !time->isValid())
            return std::nullopt;
        if (!RecordingClock::carriesClock(*time))
            return std::optional<RecordingClock>();
        return std::optional<RecordingClock>(RecordingClock::of(*time));
    };
    for (const DeviceDataRecordList *list : {&RecordList, &TagRecordList}) {
        for (const DeviceDataRecord &record : *list) {
            if (const auto clock = clockOf(record.date))
                return *clock;
        }
    }
    if (statistics) {
        for (const std::optional<QDateTime> *time : {&statistics->StartRecordTime, &statistics->StopRecordTime}) {
            if (const auto clock = clockOf(*time))
                return *clock;
        }
    }
    return std::nullopt;
}

void Device::readTimesOn(const RecordingClock &clock)
{
    forEachRecordingTime([&clock](std::optional<QDateTime> &time) {
        if (time)
            time = clock.read(*time);
    });
}
