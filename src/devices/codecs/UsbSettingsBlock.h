#pragma once

#include "devices/DeviceConfig.h"

#include <QByteArray>
#include <QByteArrayView>

// The parts of the 450-byte USB settings block that the normal layout and the 0xD008 layout
// place alike. Each layout calls these where it handles that part, so a fix to one of them
// reaches both; whatever the layouts place differently stays in their own codec.
namespace UsbSettingsBlock {

// Trip number, serial, trip description, logger clock, interval, configuration and start
// times, start delay.
void readIdentityAndTimes(DeviceConfig &config, QByteArrayView buf);
// Model code, trip description, trip number, serial.
void writeIdentity(const DeviceConfig &config, QByteArray &buf);

// Temperature and humidity limits with their delays and types, and the password.
void readAlarmSettings(DeviceConfig &config, QByteArrayView buf, bool hasHumi);
void writeAlarmSettings(const DeviceConfig &config, QByteArray &buf);

// Key tone, alarm tone, warning interval and shortened interval.
void readTones(DeviceConfig &config, QByteArrayView buf);
void writeTones(const DeviceConfig &config, QByteArray &buf);

} // namespace UsbSettingsBlock
