#include "reports/xlsx/ReadingFacts.h"

#include "devices/Device.h"
#include "devices/DeviceConfig.h"
#include "devices/MyTool.h"

ReadingFacts::ReadingFacts(const Device &d)
    : device(d)
    , config(*d.config)
    , sentinel(d.config->limitSentinel())
    , unit(ReadingTexts::unitText(*d.config))
    , usb(ReadingTexts::isUsbFamily(d))
    , pro(MyTool::isHDQ6GPro(d))
    , humidityShown(MyTool::supportHumidity(d))
    , secondTemperature(ReadingTexts::hasSecondTemperature(d))
    , rules(ReadingTexts::SampleRules::forDevice(d))
{
}
