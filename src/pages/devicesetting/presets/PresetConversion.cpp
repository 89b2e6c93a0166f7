/*
 * Maps a parameter set to the values the USB and serial forms take, with PresetChoice as the step
 * between. The overloads for a catalogue item convert the limits once while building the choice,
 * and the overloads for a choice copy them unchanged.
 */
#include "pages/devicesetting/presets/PresetConversion.h"

#include <cmath>

double presetLimitInUnit(qint64 celsius, bool fahrenheit)
{
    // 8 degrees Celsius gives 46.4 and -5 gives 23. The cast comes first so that the division by 5
    // keeps its fraction.
    const double value = fahrenheit ? double(celsius) * 9.0 / 5.0 + 32.0 : double(celsius);
    return std::round(value * 10.0) / 10.0;
}

PresetChoice presetChoiceFrom(const QVItemModel &item, bool fahrenheit)
{
    PresetChoice choice;
    choice.interval = item.interval;
    choice.startDelay = std::max<qint64>(item.startDelay, 0);
    choice.alarmDelay = std::max<qint64>(item.alarmDelay, 0);
    choice.lowerLimit = presetLimitInUnit(item.lowerLimit, fahrenheit);
    choice.upperLimit = presetLimitInUnit(item.upperLimit, fahrenheit);
    choice.fahrenheit = fahrenheit;
    return choice;
}

UsbPresetValues usbPresetFrom(const PresetChoice &choice)
{
    UsbPresetValues values;
    values.interval = int(choice.interval);
    // Clamped again because a choice can reach this overload without having passed through
    // presetChoiceFrom().
    values.startDelay = int(std::max<qint64>(choice.startDelay, 0));
    values.alarmDelay = int(std::max<qint64>(choice.alarmDelay, 0));
    values.upperLimit = choice.upperLimit;
    values.lowerLimit = choice.lowerLimit;
    return values;
}

SerialCategoryPreset serialPresetFrom(const PresetChoice &choice)
{
    // The choice's alarm delay is not passed on to the serial form.
    SerialCategoryPreset values;
    values.interval = choice.interval;
    values.startDelay = std::max<qint64>(choice.startDelay, 0);
    values.lowerLimit = choice.lowerLimit;
    values.upperLimit = choice.upperLimit;
    return values;
}

UsbPresetValues usbPresetFrom(const QVItemModel &item, bool fahrenheit)
{
    return usbPresetFrom(presetChoiceFrom(item, fahrenheit));
}

SerialCategoryPreset serialPresetFrom(const QVItemModel &item, bool fahrenheit)
{
    return serialPresetFrom(presetChoiceFrom(item, fahrenheit));
}
