#include "pages/devicepage/export/ExportRecords.h"

#include "devices/ModelGroups.h"
#include "devices/MyTool.h"

#include <utility>

namespace ExportRecords {

namespace {

// Walks the records an export keeps, calling `keep` for each; stops at the first record
// after the end.
template<class Keep>
void walk(const Device &device, const std::optional<QDateTime> &start, const std::optional<QDateTime> &end,
          Keep &&keep)
{
    const bool pauseCapable = MyTool::isZI4Dad(device);
    // Seconds since 1970 in double precision, so a record at either bound is exported.
    const std::optional<double> from =
        start ? std::optional<double>(double(start->toMSecsSinceEpoch()) / 1000.0) : std::nullopt;
    const std::optional<double> to = end ? std::optional<double>(double(end->toMSecsSinceEpoch()) / 1000.0)
                                         : std::nullopt;
    for (const DeviceDataRecord &record : device.RecordList) {
        if (pauseCapable && record.PauseFlagBit == 1 && !record.numberOfPauseBit)
            continue;
        if (record.date) {
            const double at = double(record.date->toMSecsSinceEpoch()) / 1000.0;
            if (from && at < *from)
                continue;
            if (to && at > *to)
                break;
        }
        keep(record);
    }
}

} // namespace

DeviceDataRecordList narrow(const Device &device, const std::optional<QDateTime> &start,
                            const std::optional<QDateTime> &end)
{
    DeviceDataRecordList kept;
    walk(device, start, end, [&kept](const DeviceDataRecord &record) { kept.append(record); });
    return kept;
}

qsizetype narrowedCount(const Device &device, const std::optional<QDateTime> &start,
                        const std::optional<QDateTime> &end)
{
    qsizetype count = 0;
    walk(device, start, end, [&count](const DeviceDataRecord &) { ++count; });
    return count;
}

DevicePtr workingCopy(const Device &device)
{
    // Parameters, statistics and records are copied; audit entries and signatures, which
    // no writer changes, are shared.
    return device.mutableCopy();
}

void recomputeStatistics(Device &copy, const DeviceDataRecordList &records)
{
    // The Pro models count each sample beyond a limit as the logger's interval; the bridged
    // KQ loggers and the rest as the default zone step, the same as at the end of a read.
    const bool useInterval = ModelGroups::isProModel(copy) && !ModelGroups::isBridgedKqModel(copy);
    DeviceDataRecordList whole = std::exchange(copy.RecordList, records);
    copy.parseShadowDataAgain(useInterval);
    copy.RecordList = std::move(whole);
}

} // namespace ExportRecords
