#include "pages/devicesetting/presets/PresetConversion.h"

#include <cmath>

double presetLimitInUnit(qint64 celsius, bool fahrenheit)
{
    const double value = fahrenheit ? double(celsius) * 9.0 / 5.0 + 32.0 : double(celsius);
    return std::round(value * 10.0) / 10.0;
}

UsbPresetValues usbPresetFrom(const QVItemModel &item, bool fahrenheit)
{
    UsbPresetValues values;
    values.interval = int(item.interval);
    values.startDelay = int(std::max<qint64>(item.startDelay, 0));
    values.alarmDelay = int(std::max<qint64>(item.alarmDelay, 0));
    values.upperLimit = presetLimitInUnit(item.upperLimit, fahrenheit);
    values.lowerLimit = presetLimitInUnit(item.lowerLimit, fahrenheit);
    return values;
}

SerialCategoryPreset serialPresetFrom(const QVItemModel &item, bool fahrenheit)
{
    SerialCategoryPreset values;
    values.interval = item.interval;
    values.startDelay = std::max<qint64>(item.startDelay, 0);
    values.lowerLimit = presetLimitInUnit(item.lowerLimit, fahrenheit);
    values.upperLimit = presetLimitInUnit(item.upperLimit, fahrenheit);
    return values;
}
