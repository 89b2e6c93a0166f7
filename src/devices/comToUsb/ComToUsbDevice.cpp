#include "devices/comToUsb/ComToUsbDevice.h"

#include "devices/DeviceConfig.h"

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
    const double unused = alarmNoMax();
    config->TempAlarmHigh2 = unused;
    config->TempAlarmHigh3 = unused;
    config->TempAlarmLow2 = unused;
    for (std::optional<qint64> *field :
         {&config->TempAlarmHighDelay1, &config->TempAlarmHighDelay2, &config->TempAlarmHighDelay3,
          &config->TempAlarmLowDelay1, &config->TempAlarmLowDelay2, &config->HumiAlarmHighDelay,
          &config->HumiAlarmLowDelay, &config->TH1Type, &config->TH2Type, &config->TH3Type, &config->TL1Type,
          &config->TL2Type, &config->HHType, &config->HLType})
        *field = 0;
}
