/*
 * Overwrites the temperature limits, alarm delays and zone types that serial loggers lack, and
 * leaves TempAlarmHigh1, TempAlarmLow1 and the humidity limits as they were.
 */
#include "devices/codecs/SerialUnusedFields.h"

#include "devices/DeviceConfig.h"

namespace SerialUnusedFields {

void mark(DeviceConfig &config, double unused)
{
    config.TempAlarmHigh2 = unused;
    config.TempAlarmHigh3 = unused;
    config.TempAlarmLow2 = unused;
    // The list holds pointers so that the loop sets the members themselves, not copies.
    for (std::optional<qint64> *field :
         {&config.TempAlarmHighDelay1, &config.TempAlarmHighDelay2, &config.TempAlarmHighDelay3,
          &config.TempAlarmLowDelay1, &config.TempAlarmLowDelay2, &config.HumiAlarmHighDelay,
          &config.HumiAlarmLowDelay, &config.TH1Type, &config.TH2Type, &config.TH3Type, &config.TL1Type,
          &config.TL2Type, &config.HHType, &config.HLType})
        *field = 0;
}

} // namespace SerialUnusedFields
