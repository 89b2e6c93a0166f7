#pragma once

#include "devices/records/DeviceDataRecord.h"

class DeviceConfig;
class DeviceStatistics;

// The recomputation of a recording's statistics from its samples, as a Device runs it after
// some reads and as exports and uploads run it on a copy: minimum, maximum, average and mean
// kinetic temperature, and for all seven alarm zones the time beyond the limit, the number
// of excursions, the time of the first one and the alarm state, with each zone's delay and
// alarm type. Works over any record list, so that an export can recompute the statistics of
// the records it filtered.
namespace StatisticsCalculator {

// `useLoggerInterval`: each sample beyond a limit counts the logger's `Interval`; without it
// only loggers in status 8 or 9 do, and every other sample counts an hour.
// Figures without a sample to compute from keep their values; the zones are always written.
void parseShadowDataAgain(DeviceStatistics &statistics, const DeviceConfig &config,
                          const DeviceDataRecordList &records, bool hasHumidity, bool useLoggerInterval);

} // namespace StatisticsCalculator
