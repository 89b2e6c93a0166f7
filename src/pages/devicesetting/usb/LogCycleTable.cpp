/*
 * Looks up the recording interval for a capacity and a number of days, and formats durations. Both
 * keys must match a table entry exactly; there is no rounding to a neighbour.
 */
#include "pages/devicesetting/usb/LogCycleTable.h"

#include <array>

namespace LogCycleTable {

namespace {

constexpr std::array<int, 8> kDays{6, 15, 30, 60, 90, 120, 150, 180};
constexpr std::array<qint64, 4> kCapacities{10000, 16000, 32000, 100000};
// Interval in minutes, by day row and capacity column.
constexpr int kMinutes[8][4] = {
    {1, 1, 1, 1},     {3, 2, 1, 1},   {5, 3, 2, 1},   {10, 6, 3, 1},
    {15, 10, 5, 2},   {20, 12, 6, 2}, {25, 15, 8, 3}, {30, 18, 9, 3},
};

} // namespace

const QList<int> &days()
{
    static const QList<int> list(kDays.begin(), kDays.end());
    return list;
}

std::optional<Entry> lookup(qint64 capacity, qint64 dayCount)
{
    for (size_t row = 0; row < kDays.size(); ++row) {
        if (kDays[row] != dayCount)
            continue;
        for (size_t column = 0; column < kCapacities.size(); ++column) {
            if (kCapacities[column] != capacity)
                continue;
            const int minutes = kMinutes[row][column];
            // 16000 records over 30 days give 3 minutes and 30 * 1440 / 3 + 1 = 14401 records; the
            // extra one is the record at the start.
            return Entry{minutes, int(dayCount * 1440 / minutes + 1)};
        }
    }
    return std::nullopt;
}

QString formatTime(qint64 seconds)
{
    const qint64 dayCount = seconds / 86400;
    const qint64 rest = seconds % 86400;
    // 90061 seconds become "1D 1H 1M 1S".
    return QStringLiteral("%1D %2H %3M %4S").arg(dayCount).arg(rest / 3600).arg(rest % 3600 / 60).arg(rest % 60);
}

} // namespace LogCycleTable
