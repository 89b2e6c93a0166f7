#pragma once

#include "devices/DeviceConfig.h"
#include "support/serial/SerialLoggerSimulator.h"

#include <QStringList>

#include <chrono>

// The settings a simulated serial logger holds, as its replies word them now, and the fields
// of a parameter set that those replies fill, for comparing what a program read (or left
// on the logger) with the logger's memory field by field.
namespace SerialLoggerFields {

// The settings and (for models that have them) the additional settings the logger's replies
// give, decoded as the format says: bytes a reply does not carry read as 0xFF.
DeviceConfig loggerSettings(const SerialLoggerSimulator &logger, bool hasHumidity);

// "Interval=300", ... for each field the settings reply fills for a model with or without
// humidity (a model without none of the humidity fields), the logger's clock left out where
// `withClock` is false; and for each the additional reply fills.
QStringList settingsFields(const DeviceConfig &config, bool hasHumidity, bool withClock = true);
QStringList additionalFields(const DeviceConfig &config);

// Whether the logger clock read (deviceTime) is the logger's as it ran: at most `within`
// behind what its clock reads now, and not ahead of it. Replies carry the clock as it was
// when the logger worded them.
bool clockRecent(const DeviceConfig &read, const SerialLoggerSimulator &logger,
                 std::chrono::seconds within = std::chrono::seconds(10));

// The fields of `read` that differ from `expected`, "name: read, not expected"; empty when
// all agree.
QStringList differences(const QStringList &read, const QStringList &expected);

} // namespace SerialLoggerFields
