#pragma once

#include "devices/DeviceConfig.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcSettingsCodec)

// Rules shared by the USB and serial settings codecs.
namespace SettingsFieldRules {

// A limit read at S or beyond, or at -S or below, is not in use and is held as +S.
void applyLimitRule(DeviceConfig::Decimal &limit, double sentinel);

// A lower limit whose whole part is +S goes to the logger (and stays in the parameter set)
// as -S, which is how the loggers mark an unused lower limit.
void applyLowLimitRule(DeviceConfig::Decimal &limit, double sentinel);

// A model without humidity: both humidity limits unused, delays and types 0.
void clearHumidity(DeviceConfig &config);

// Leading and trailing blanks and tabs removed (other white space is kept).
DeviceConfig::Text trimBlanks(const DeviceConfig::Text &text);

} // namespace SettingsFieldRules
