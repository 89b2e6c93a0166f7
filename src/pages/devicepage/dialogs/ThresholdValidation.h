#pragma once

#include <QString>

#include <optional>

// The checks of the alarm threshold editor, without widgets. Every check answers the
// message of the first failure, translated, or nothing when the input is accepted.

// One row of the editor: whether the limit is in force, and the text in its field. Rows
// that are off are neither checked nor written.
struct ThresholdRow
{
    bool on = false;
    QString text;
};

namespace ThresholdInput {

// A plain number: an optional leading "-", digits, and at most one "." followed by digits
// ("25." passes). Blanks, a "+" sign or a second point do not.
bool isNumber(const QString &text);
// At most one digit after the point (a number that passed isNumber).
bool hasAtMostOneDecimal(const QString &text);
// The value of a number that passed isNumber, in the loggers' single precision.
float value(const QString &text);

} // namespace ThresholdInput

// USB loggers: three upper and two lower temperature levels and one humidity pair.
struct UsbThresholdForm
{
    ThresholdRow H1, H2, H3, L1, L2, HH, HL;
};

// The measuring range of the model in the logger's unit, and the unit's name for messages.
struct ThresholdRange
{
    float min = -45.0f;
    float max = 95.0f;
    QString unit;
};

std::optional<QString> usbThresholdError(const UsbThresholdForm &form, const ThresholdRange &range);

// Serial loggers: one temperature pair, and a second pair that is a second temperature
// probe, a humidity, or absent.
enum class SerialSecondPair { None, Temperature, Humidity };

struct SerialThresholdForm
{
    ThresholdRow high;       // upper temperature limit
    ThresholdRow low;        // lower temperature limit
    ThresholdRow secondHigh; // upper limit of the second channel
    ThresholdRow secondLow;  // lower limit of the second channel
};

std::optional<QString> serialThresholdError(const SerialThresholdForm &form, bool celsius, SerialSecondPair second);
