#include "devices/usb/UsbModelRules.h"

#include "devices/Device.h"

namespace {

bool classIn(const Device &device, std::initializer_list<const char *> names)
{
    const QString cls = device.className();
    for (const char *name : names) {
        if (cls == QLatin1StringView(name))
            return true;
    }
    return false;
}

} // namespace

namespace UsbModelRules {

bool hasSlowFirmwarePace(const Device &device)
{
    return classIn(device, {"PRal10", "Pral10E", "Pral10EH", "PRal10H", "Pral100", "Pral100E", "Pral100EC",
                            "Pral100EH", "Pral100EL", "Pral100Gle", "Pral100H", "PRalB100", "PRalB100E",
                            "PRalB100EH", "PRalB100H"});
}

bool marksFaultWithMinus100(const Device &device)
{
    return classIn(device, {"KQ11", "KQ18", "KQ21Device", "KQ51", "KQ51H", "KQ55", "KQ4T"});
}

bool ignoresRecordFaultBit(const Device &device)
{
    return classIn(device, {"KQ4T"});
}

} // namespace UsbModelRules
