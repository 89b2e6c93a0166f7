#pragma once

#include "cloud/ApiPRalFileVo.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

class Device;
class DeviceConfig;

// The JSON description of a stored reading that the platform's development server takes:
// the record's identity, counts, extremes, times and flags, the logger's alarm settings and
// statistics, and its parameter set under "bluetoothDataFromShang". No samples travel.
//
// Everything sent is the reading's own: a value the reading does not have is left out,
// except the extremes, which the platform expects always and which say "-1000" when there
// is no plausible value. The logger's password never leaves the computer.
namespace RecordJsonBody {

// What the stored data set adds to the record and the logger.
struct Facts
{
    qint64 alarmState = 0;
    bool signDisabled = false;
    QDateTime createTime; // when the data set was stored
    QString localId;      // its logid
};

// The text the platform reads for an extreme without a value.
inline const QString kNoExtreme = QStringLiteral("-1000");

// The logger computes in single precision: a value travels as the shortest decimal that
// reproduces it (25.3, not 25.299999237060547).
double floatNumber(float value);
// A Celsius value in Fahrenheit, to the hundredth (the readings are tenths).
double fahrenheitNumber(double celsius);

// The body for a record (from the stored data set) and the connected logger it came from.
// The logger is not changed: statistics are recomputed on a copy. Nothing when the record
// has no name, without which the platform cannot file it.
std::optional<QJsonObject> build(const ApiPRalFileVo &record, const Device &logger, const Facts &facts);

// The parameter-set block: from the record's settings, with the unit name and time-zone
// text from the logger's settings.
QJsonObject settingsBlock(const DeviceConfig &record, const DeviceConfig &logger);

// "UTC+08:00" (compact) or "UTC +08:00" for a logger's hour code: 0 to 12 are east of
// UTC, 13 to 23 west (24 minus the code).
QString zoneText(qint64 timeZone, bool compact);

} // namespace RecordJsonBody
