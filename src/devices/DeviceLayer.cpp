#include "devices/DeviceLayer.h"

#include "devices/DeviceDict.h"
#include "foundation/dates/DateDisplay.h"

void installDeviceLayerHooks()
{
    setDatePatternLookup([](int choice) { return DeviceDict::sharedInstance()->getDateFormat(choice); });
}
