#pragma once

#include "foundation/store/StoreEntities.h"

class Device;

// The columns of a stored data set that describe its logger, so that lists can show and
// filter data sets without unarchiving their recordings.
namespace DataSetSummary {

// The version written to `summaryVersion` by describe().
inline constexpr qint16 kVersion = 1;

// Fills serial number, model name, trip description, protocol generation, probe type, the
// humidity channel and the clock the start is shown on from `device`, and marks the row as
// described.
void describe(DeviceLog &log, const Device &device);

} // namespace DataSetSummary
