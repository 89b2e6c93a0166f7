#pragma once

#include "pages/devicesetting/serial/SerialFamily.h"

#include <QString>

#include <optional>

// The alarm-limit and calibration rules of the serial advanced form, without widgets: each
// check answers the message of the first rule that fails (translated, ready to show), or
// nothing when every rule passes.
namespace SerialLimitChecks {

struct TemperatureInput
{
    QString upper;
    QString lower;
    QString calibration;
    SerialFamily family = SerialFamily::Serial;
    qint64 unitCode = 0;
    qint64 sensorType = 0;
    // The second channel carries a second temperature probe.
    bool secondChannel = false;
};

std::optional<QString> checkTemp(const TemperatureInput &input);
std::optional<QString> checkHumi(const QString &upper, const QString &lower, const QString &calibration);

// Sensor codes whose second channel is a temperature probe.
bool isSecondTemperature(qint64 sensorType);

} // namespace SerialLimitChecks
