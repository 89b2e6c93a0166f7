/*
 * Recomputes a recording's statistics from its own records and settings.
 */
#include "devices/Device.h"

#include "devices/statistics/DeviceStatistics.h"
#include "devices/statistics/StatisticsCalculator.h"

void Device::parseShadowDataAgain(bool useInterval)
{
    StatisticsCalculator::parseShadowDataAgain(*statistics, *config, RecordList, hasHumidity(), useInterval);
}

void Device::statisticsFromRecords()
{
    // Undated records at either end are skipped; when none has a date, the earlier start and stop
    // times stay.
    for (const DeviceDataRecord &record : std::as_const(RecordList)) {
        if (record.date) {
            statistics->StartRecordTime = record.date;
            break;
        }
    }
    for (auto it = RecordList.crbegin(); it != RecordList.crend(); ++it) {
        if (it->date) {
            statistics->StopRecordTime = it->date;
            break;
        }
    }
    statistics->RecordCount = getActualRecords();
    // The logger's own interval is what each sample beyond a limit stood for.
    parseShadowDataAgain(true);
    // Comes last, since it subtracts the zone times from a span that begins at StartRecordTime.
    updateNormalTimes();
}
