#include "devices/DeviceLayer.h"

#include "devices/DeviceDict.h"
#include "devices/com/ComDevice.h"
#include "devices/manager/DeviceFactory.h"
#include "devices/usb/UsbDevice.h"
#include "foundation/dates/DateDisplay.h"

#include <QDebug>

void installDeviceLayerHooks()
{
    setDatePatternLookup([](int choice) { return DeviceDict::sharedInstance()->getDateFormat(choice); });
    setHidOpener([](Device &device, qint32, qint32, quint32, const QString &path) {
        auto *logger = dynamic_cast<UsbDevice *>(&device);
        return logger && logger->openLogger(path);
    });
    setSerialScanner([]() -> std::shared_ptr<Device> {
        const ComScanResult found = ComDevice::initWithCom();
        for (const QString &problem : found.problems)
            qWarning().noquote() << problem;
        return found.device;
    });
}
