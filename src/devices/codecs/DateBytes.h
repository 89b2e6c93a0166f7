#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>

#include <optional>

// The loggers' seven-byte dates. A logger clock is a wall-clock reading without a zone, so
// dates are read and written as local times of this computer.
namespace DateBytes {

// USB date: year - 2000, month, weekday (ignored), day, hour, minute, second.
// Nothing when the bytes do not form a valid local date and time (all zeros included).
std::optional<QDateTime> initWithBytes(QByteArrayView buf, qsizetype at);
// Serial date: year as BE16 (four digits), month, day, hour, minute, second.
std::optional<QDateTime> initWithComBytes(QByteArrayView buf, qsizetype at);
// USB date in local time; weekday 1 = Sunday to 7 = Saturday.
void toBytes(const std::optional<QDateTime> &date, QByteArray &buf, qsizetype at);

} // namespace DateBytes
