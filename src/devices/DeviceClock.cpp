/*
 * Walks the times of a recording, either to change them in place or to learn which clock they were
 * read on. The walk covers records, tag records and statistics together, so that a conversion
 * cannot leave some of them on another clock.
 */
#include "devices/Device.h"

#include "devices/statistics/DeviceStatistics.h"
#include "foundation/dates/RecordingClock.h"

void Device::forEachRecordingTime(const std::function<void(std::optional<QDateTime> &)> &visit)
{
    // Absent times are visited too, so a visitor has to test the optional before using it.
    for (DeviceDataRecord &record : RecordList)
        visit(record.date);
    for (DeviceDataRecord &record : TagRecordList)
        visit(record.date);
    statistics->forEachRecordingTime(visit);
}

namespace {

// The first valid time of a recording, records first: all its times are alike, on its one
// clock or all instants.
std::optional<QDateTime> firstTime(const Device &device)
{
    // A present but invalid date counts as no time, and the search goes on.
    const auto valid = [](const std::optional<QDateTime> &time) { return time && time->isValid(); };
    for (const DeviceDataRecordList *list : {&device.RecordList, &device.TagRecordList}) {
        for (const DeviceDataRecord &record : *list) {
            if (valid(record.date))
                return record.date;
        }
    }
    if (device.statistics) {
        for (const std::optional<QDateTime> *time : {&device.statistics->StartRecordTime, &device.statistics->StopRecordTime}) {
            if (valid(*time))
                return *time;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<RecordingClock> Device::recordingClock() const
{
    const std::optional<QDateTime> first = firstTime(*this);
    // Nothing is returned both for a recording without times and for one whose times are instants;
    // hasRecordingTime() separates the two cases.
    if (!first || !RecordingClock::carriesClock(*first))
        return std::nullopt;
    return RecordingClock::of(*first);
}

bool Device::hasRecordingTime() const
{
    return firstTime(*this).has_value();
}

void Device::readTimesOn(const RecordingClock &clock)
{
    forEachRecordingTime([&clock](std::optional<QDateTime> &time) {
        if (time)
            time = clock.read(*time);
    });
}
