#include "devices/DeviceLayer.h"

#include "devices/DeviceDict.h"
#include "devices/com/ComDevice.h"
#include "devices/manager/DeviceFactory.h"
#include "devices/transport/HolderNote.h"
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
    setSerialScanner([]() -> Identification {
        const ComScanResult found = ComDevice::initWithCom();
        for (const QString &problem : found.problems)
            qWarning().noquote() << problem;
        Identification identified(found.device);
        // No logger answered, and a port that may hold one is another program's: that is
        // worth telling, unlike a bridge with nothing behind it.
        // Another copy of this program names the logger it holds there (model and serial
        // number); another program leaves only the port to name.
        if (!found.device && !found.heldElsewhere.isEmpty()) {
            QStringList held;
            for (const QString &port : found.heldElsewhere) {
                const std::optional<QString> logger = HolderNote::loggerAt(port);
                held.append(logger ? QStringLiteral("%1 (%2)").arg(*logger, port) : port);
            }
            identified.refusal = heldElsewhereRefusal(QString(), held.join(QStringLiteral(", ")));
        } else if (!found.device && !found.unreadable.isEmpty()) {
            // A logger answered but could not be read: the user is told what came and why
            // it was refused, not left with an empty window.
            identified.refusal = unreadableLoggerRefusal(found.unreadable.join(QLatin1Char('\n')));
        }
        return identified;
    });
}
