#pragma once

#include <QDateTime>

#include <optional>

// Record times travel as local wall-clock texts without an offset. In the hour that repeats
// when summer time ends, each such text stands for two instants, and reading always takes
// the first would put the second pass of that hour before the records that precede it.
// Placed one after the other in file order, a time that would go backwards is taken as the
// later of its two instants when that keeps the order.
class RecordTimeOrder
{
public:
    void place(std::optional<QDateTime> &time);

    // The second instant showing the same local wall-clock time as `first`, when `first`
    // lies in a repeated hour.
    static std::optional<QDateTime> repeatedInstant(const QDateTime &first);

private:
    std::optional<QDateTime> m_previous;
};
