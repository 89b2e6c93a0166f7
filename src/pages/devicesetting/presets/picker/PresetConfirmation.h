#pragma once

#include <QString>

#include <utility>
#include <variant>

// The parameter rows of the preset picker as the user left them: hours and minutes of the
// interval and the two delays, and the two limits in the unit shown.
struct PresetRows
{
    std::pair<qint64, qint64> interval;
    std::pair<qint64, qint64> startDelay;
    std::pair<qint64, qint64> alarmDelay;
    double lowerLimit = 0;
    double upperLimit = 0;
};

// What a confirmed picker hands on: times in whole minutes, limits in the unit shown, to a
// tenth of a degree.
struct PresetChoice
{
    qint64 interval = 0;
    qint64 startDelay = 0;
    qint64 alarmDelay = 0;
    double lowerLimit = 0;
    double upperLimit = 0;
    bool fahrenheit = false;

    friend bool operator==(const PresetChoice &, const PresetChoice &) = default;
};

// The message of the first rule the rows break (in the interface language), or the choice:
// the interval from 1 minute to 23 h 59 min, the delays from 0 to 24 hours, each limit inside
// the logger's range (exclusive: -200 to 100 °C, -328 to 212 °F), and lower below upper.
std::variant<PresetChoice, QString> confirmPresetRows(const PresetRows &rows, bool fahrenheit);

// A limit field read to a tenth of a degree, so that a converted limit such as 46.4 °F keeps
// its tenth; a text that is no number counts as 0.
double presetLimitFieldValue(const QString &text);
