#include "devices/DeviceLayer.h"

#include "devices/DeviceDict.h"
#include "devices/com/ComDevice.h"
#include "devices/manager/DeviceFactory.h"
#include "foundation/dates/DateDisplay.h"

#include <QDebug>

void installDeviceLayerHooks()
{
    setDatePatternLookup([](int choice) { return DeviceDict::sharedInstance()->getDateFormat(choice); });
    setSerialScanner([]() -> std::shared_ptr<Device> {
        const ComScanResult found = ComDevice::initWithCom();
        for (const QString &problem : found.problems)
            qWarning().noquote() << problem;
        return found.device;
    });
}
