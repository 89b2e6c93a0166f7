/*
 * Each function answers by looking up one quirk in the device's descriptor, so a model's answer
 * changes with its descriptor and not with code here.
 */
#include "devices/usb/UsbModelRules.h"

#include "devices/Device.h"
#include "devices/ModelDescriptor.h"

namespace UsbModelRules {

bool hasSlowFirmwarePace(const Device &device)
{
    return modelHas(device.descriptor(), ModelQuirk::SlowFirmwarePace);
}

bool marksFaultWithMinus100(const Device &device)
{
    return modelHas(device.descriptor(), ModelQuirk::MarksProbeFault);
}

bool ignoresRecordFaultBit(const Device &device)
{
    return modelHas(device.descriptor(), ModelQuirk::IgnoresRecordFaultBit);
}

} // namespace UsbModelRules
