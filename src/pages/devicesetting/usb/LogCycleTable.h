#pragma once

#include <QList>
#include <QString>

#include <optional>

// The log-cycle choice of the USB basic form: for a logger's record capacity and a number
// of days, the interval that fills the logger in about that time.
namespace LogCycleTable {

struct Entry
{
    int intervalMinutes;
    int count; // records: days × 1440 / interval + 1
};

// The days offered: 6, 15, 30, 60, 90, 120, 150, 180.
const QList<int> &days();
// Nothing for a capacity without a row (8000, 64000) or days not offered.
std::optional<Entry> lookup(qint64 capacity, qint64 days);

// "%ldD %ldH %ldM %ldS": whole days, then the hours, minutes and seconds of the rest.
QString formatTime(qint64 seconds);

} // namespace LogCycleTable
