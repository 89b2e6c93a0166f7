#pragma once

#include "devices/records/DeviceDataRecord.h"

#include <QString>
#include <QStringList>

#include <optional>

class Device;
class DeviceConfig;

// Texts and decisions that every report of a reading shares: which values count, how a
// sample without a reading is named, the unit, the probe, the zone and the stop mode.
namespace ReadingTexts {

// The unit of temperatures: the USB unit name of `TempUnits`, else the serial one.
QString unitText(const DeviceConfig &config);
// The unit as the settings show it: the serial unit name first, else the USB one.
QString settingUnitText(const DeviceConfig &config);

// USB loggers, the bridged serial family included; everything else reads as a serial
// logger (or a plain data set).
bool isUsbFamily(const Device &device);
// The second channel carries a temperature: a double-temperature logger, or probe type 7.
bool hasSecondTemperature(const Device &device);

// A statistic or reading counts when it exists, lies below the limit sentinel S and is
// not one of the loggers' no-value markers.
bool isPresentValue(const std::optional<float> &value, double sentinel, bool fahrenheit = false);
// A limit shows (and colours samples) when it exists and its whole part lies strictly
// between -S and S: a switched-off upper limit holds S, a switched-off lower one S or -S.
bool isLimitShown(const std::optional<double> &limit, double sentinel);
// The alarm table's rule: a limit is switched off when it is absent or its whole part is
// S on either side of zero.
bool isLimitSwitchedOff(const std::optional<double> &limit, double sentinel);

// "温度&湿度(内置)"-style probe text of the report head, or the HDQ-6 Pro sensor name.
QString probeText(const Device &device);
// "UTC +08:00" for codes 0 to 12, "UTC -11:00" for 13 (24 minus the code west); an
// absent code reads as 0.
QString zoneText(const std::optional<qint64> &timeZone);
// The stop modes allowed by the settings (key, software, USB), translated.
QString stopText(const DeviceConfig &config);
// "%dD %dH %dM %dS" with parts truncated toward zero (a negative duration gives negative
// parts).
QString daysDuration(qint64 seconds);
// "V1.3" of the firmware version; an absent version reads as 0.
QString firmwareText(const DeviceConfig &config);

// A translated format text with its "%@" places filled in order (further places stay).
QString fillFormat(QString format, const QStringList &values);

// What a report prints for a sample's channel.
enum class SampleState {
    Reading,   // a value to print
    NoValue,   // the logger's "no value" marker: named, never printed as a number
    LowBattery,
    NoProbe,   // the humidity probe is not plugged in
    Paused,    // a pause placeholder of the pause-capable models
    Fault,
};

struct SampleRules
{
    double sentinel = 300.0;
    bool fahrenheit = false;      // readings converted to Fahrenheit
    bool secondTemperature = false;
    bool pauseCapable = false;    // ZI-4 Dad models mark paused intervals

    static SampleRules forDevice(const Device &device);
};

SampleState temperatureState(const DeviceDataRecord &record, const SampleRules &rules);
SampleState humidityState(const DeviceDataRecord &record, const SampleRules &rules);
// The translated name of a state other than Reading: "NC", "--", "暂停" or "故障".
QString sampleStateText(SampleState state);

} // namespace ReadingTexts
