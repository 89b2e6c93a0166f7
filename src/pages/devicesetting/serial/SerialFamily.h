#pragma once

#include "devices/DeviceDict.h"

#include <QList>
#include <QString>

#include <optional>

class Device;

// Which of the serial family's variants a logger is: they differ in their option tables,
// their unit codes and the unit of their start delay.
enum class SerialFamily {
    Serial,  // on a USB-to-serial bridge (ComDevice)
    Bridged, // the serial models reached over HID (ComToUsbDevice), but not the HDQ-6 Pro
    Pro,     // the HDQ-6 Pro, bridged too but with tables of its own
    Other,   // any other class: the serial forms leave their option lists as they are
};

namespace SerialFamilyRules {

SerialFamily familyOf(const Device &device);

// Unit codes: the serial port keeps 49/19, the bridged loggers 0/1 (Celsius/Fahrenheit).
qint64 celsiusCode(SerialFamily family);
qint64 fahrenheitCode(SerialFamily family);
// Celsius bounds apply exactly to the family's own Celsius code.
bool isCelsius(SerialFamily family, qint64 unitCode);

// The built-in start-delay choices, 0 to 6 hours in half hours titled "0.0" ... "6.0". On
// the serial port a choice is the logger's own byte (hours in the high nibble, 1 in the low
// nibble for the extra half hour); the bridged loggers keep seconds in their settings block.
QList<DeviceDictEntry> startDelayChoices(SerialFamily family);
// The choice a stored start delay stands for. A serial byte with any non-zero low nibble
// means the extra half hour to the logger, so 0x25 is the choice 0x21.
qint64 startDelayChoiceFor(SerialFamily family, qint64 stored);
// The title of a stored start delay that none of the choices carries ("7.0", "0.25"), so that
// it can be offered as it is rather than be lost.
QString startDelayTitle(SerialFamily family, qint64 stored);
// A preset's delay in minutes as the family's nearest choice (half hours, at most 6 hours).
qint64 startDelayForPresetMinutes(SerialFamily family, qint64 minutes);

// The float value of a text as the forms read it: its leading number, 0 when it has none
// ("1-2" reads 1, "abc" 0).
double floatValue(const QString &text);

// "%ldD %ldH %ldM %dS": whole days, then hours, minutes and seconds of the rest.
QString formatTime(qint64 seconds);

} // namespace SerialFamilyRules

namespace SerialFamilyRules {
// The switch code for "off" ("关闭"): 49 on the serial port, 0 for the bridged loggers.
qint32 switchOff(SerialFamily family);
} // namespace SerialFamilyRules
