#pragma once

#include "pages/devicesetting/usb/UsbAlarmLevel.h"

#include <QString>

#include <array>
#include <optional>

// What the USB advanced form checks before a write, taken from its controls.
struct UsbAdvancedCheckInput
{
    struct Level
    {
        bool checked = false;
        QString text;
    };

    QString calibrationTemp;
    QString calibrationHumi;
    int tempUnit = 0; // option of the unit pop-up: 0 Celsius, 1 Fahrenheit
    bool passwordOn = false;
    QString password;
    bool multipleAlarms = false;
    std::array<Level, 7> levels; // by levelIndex
    int tempMax = 0;             // the model's range, whole degrees Celsius
    int tempMin = 0;
};

namespace UsbAdvancedChecks {

// The message of the first rule that fails (translated), nothing when every rule passes:
// calibration ranges, the 6-character password, at least one level with multiple alarms,
// then per level a number, its range and its order against the level before it.
std::optional<QString> firstFailure(const UsbAdvancedCheckInput &input);

// The value of a number field as the logger takes it: the leading decimal number of the
// text, 0 when there is none.
double leadingNumber(const QString &text);

} // namespace UsbAdvancedChecks
