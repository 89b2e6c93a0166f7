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

void Device::takeClockFromFirstRecord()
{
    std::optional<QDateTime> first;
    for (const DeviceDataRecord &record : std::as_const(RecordList)) {
        if (record.date && record.date->isValid()) {
            first = record.date;
            break;
        }
    }
    if (!first)
        first = statistics->StartRecordTime;
    if (!first || !first->isValid())
        return;
    const RecordingClock clock = RecordingClock::of(*first);
    forEachRecordingTime([&clock](std::optional<QDateTime> &time) {
        if (time)
            time = clock.read(*time);
    });
}
