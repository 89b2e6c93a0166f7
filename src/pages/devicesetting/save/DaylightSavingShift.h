#pragma once

#include "devices/DeviceConfig.h"

#include <QString>

#include <optional>

// The daylight-saving option of the settings page: one option code for all loggers, kept
// in the user defaults under "QVSupportDST_" by the USB basic form's pop-up and absent until
// the user first changes it.
namespace DaylightSavingShift {

inline constexpr QLatin1StringView kDefaultsKey{"QVSupportDST_"};
// The option code that asks for the clock to go one hour back.
inline constexpr qint64 kShiftCode = 1;

// The stored option code; nothing when the key is missing or holds no number.
std::optional<qint64> storedOption();

// Prepares generated settings for writing: an absent DaylightSaving takes the stored code,
// and when the stored code asks for it and loggers do not follow the computer's time zone,
// the clock to be written goes one hour back, and so does a timed start that lies after the
// shifted clock (a start at or before it stays). Nothing else changes.
void apply(DeviceConfig &settings, std::optional<qint64> storedCode, bool syncLocalTimeZone);

} // namespace DaylightSavingShift
