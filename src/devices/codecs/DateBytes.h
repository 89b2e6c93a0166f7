#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>

#include <optional>

class RecordingClock;

// The loggers' seven-byte dates. A logger clock is a wall-clock reading without a zone, set
// from this computer's local time and kept at that offset through summer time: a date is
// read on a recording's clock (RecordingClock) and carries it, so that it shows and writes
// back the logger's own reading.
namespace DateBytes {

// USB date: year - 2000, month, weekday (ignored), day, hour, minute, second.
// Nothing when the bytes do not form a valid date and time (all zeros included). Without a
// clock the date is read on the clock of its own reading (RecordingClock::forFirstReading).
std::optional<QDateTime> initWithBytes(QByteArrayView buf, qsizetype at);
std::optional<QDateTime> initWithBytes(QByteArrayView buf, qsizetype at, const RecordingClock &clock);
// Serial date: year as BE16 (four digits), month, day, hour, minute, second.
std::optional<QDateTime> initWithComBytes(QByteArrayView buf, qsizetype at);
// USB date as the date's own clock shows it when it carries one, else in local time;
// weekday 1 = Sunday to 7 = Saturday.
void toBytes(const std::optional<QDateTime> &date, QByteArray &buf, qsizetype at);

} // namespace DateBytes
