#include "devices/Device.h"

#include "devices/statistics/StatisticsCalculator.h"

void Device::parseShadowDataAgain(bool useInterval)
{
    StatisticsCalculator::parseShadowDataAgain(*statistics, *config, RecordList, hasHumidity(), useInterval);
}
