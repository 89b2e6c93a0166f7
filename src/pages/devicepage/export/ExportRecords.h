#pragma once

#include "devices/Device.h"

#include <QDateTime>

#include <optional>

// What of a reading an export writes: the records inside the page's date filter, and the
// copy of the reading that the writers get, so that the page's own reading never changes.
namespace ExportRecords {

// The records of `device` to export, in list order. Left out: placeholders of paused
// intervals of the pause-capable model (the pause markers themselves stay), records before
// `start`, and every record from the first one after `end` on (the list is in time order).
// Both bounds are inclusive; an absent bound is open. Records without a time pass.
DeviceDataRecordList narrow(const Device &device, const std::optional<QDateTime> &start,
                            const std::optional<QDateTime> &end);
// How many records narrow() would give, without copying them.
qsizetype narrowedCount(const Device &device, const std::optional<QDateTime> &start,
                        const std::optional<QDateTime> &end);

// An independent copy of `device` for the writers. Call it on the thread that owns the
// reading (the window's), since a connected logger's parameters change while it is shown.
DevicePtr workingCopy(const Device &device);

// Recomputes the statistics of `copy` over `records` (the narrowed list) as its reading
// computed them, keeping its whole record list: the reports then describe exactly the
// records they list.
void recomputeStatistics(Device &copy, const DeviceDataRecordList &records);

} // namespace ExportRecords
