#include "devices/comToUsb/ComToUsbDevice.h"

#include "devices/codecs/SerialUnusedFields.h"

bool ComToUsbDevice::readSetting()
{
    const bool ok = UsbDevice::readSetting();
    setUnuseProperty();
    return ok;
}

void ComToUsbDevice::setUnuseProperty()
{
    // The logger's own sentinel: a fixed 300 would be a real limit of 300 degrees for the
    // protocol generations whose sentinel is 400.
    SerialUnusedFields::mark(*config, alarmNoMax());
}
