#include "devices/records/KeylessClock.h"

#include <QTimeZone>

#include <vector>

namespace {

constexpr qint64 kDayMs = 86400 * 1000LL;

int localOffsetAt(qint64 msecs)
{
    return RecordingClock::of(QDateTime::fromMSecsSinceEpoch(msecs, QTimeZone::utc())).offsetSeconds();
}

// The first instant (ms) after `early` at which the zone's offset is no longer `offset`,
// where it is no longer at `late`. Asked once per change: a few dozen look-ups.
qint64 changeBetween(qint64 early, qint64 late, int offset)
{
    while (late - early > 1) {
        const qint64 middle = early + (late - early) / 2;
        if (localOffsetAt(middle) == offset)
            early = middle;
        else
            late = middle;
    }
    return late;
}

class Judge
{
public:
    Judge(const std::vector<qint64> &instants, std::optional<qint64> interval)
        : m_instants(instants)
        , m_interval(interval && *interval > 0 && *interval <= kDayMs / 1000 ? std::optional(*interval * 1000) : std::nullopt)
    {
    }

    // Whether the records around one change of the zone's offset, which went from `from` to
    // `to` (seconds) at instant `change` (ms) between record `before` and the next, show one
    // clock: the step across the change keeps the interval on one clock and not in local time.
    // Across a change forward, so do the steps after it until a record lies the change past
    // it: written in local time, the wall times that fell in the skipped period were moved
    // forward onto the instants one clock gives them, and only the step out of that period
    // falls short of the interval. A recording that ends before it cannot be told from one
    // in local time and is read as it was shown when written.
    bool showsOneClock(size_t before, int from, int to, qint64 change) const
    {
        const qint64 shift = qint64(to - from) * 1000;
        const qint64 across = m_instants[before + 1] - m_instants[before];
        if (!isInterval(across, before) || isInterval(across + shift, before))
            return false;
        for (size_t i = before + 1; shift > 0 && m_instants[i] < change + shift; ++i) {
            if (i + 1 >= m_instants.size() || !isInterval(m_instants[i + 1] - m_instants[i], i))
                return false;
        }
        return true;
    }

private:
    // Whether `step` is the logger's interval, or the step to record `before` where the
    // step before that was the same (a logger may record at a shorter interval while it
    // alarms; a single step may be a pause).
    bool isInterval(qint64 step, size_t before) const
    {
        if (m_interval && step == *m_interval)
            return true;
        if (before < 2)
            return false;
        const qint64 last = m_instants[before] - m_instants[before - 1];
        return step == last && last == m_instants[before - 1] - m_instants[before - 2];
    }

    const std::vector<qint64> &m_instants;
    std::optional<qint64> m_interval;
};

} // namespace

namespace KeylessClock {

std::optional<RecordingClock> of(const DeviceDataRecordList &records, std::optional<qint64> interval)
{
    std::vector<qint64> instants;
    instants.reserve(size_t(records.size()));
    for (const DeviceDataRecord &record : records) {
        if (!record.date || !record.date->isValid())
            continue;
        const qint64 at = record.date->toMSecsSinceEpoch();
        // No logger's clock goes back or stands still: the logger's wall times read in local
        // time across the spring night.
        if (!instants.empty() && at <= instants.back())
            return std::nullopt;
        instants.push_back(at);
    }
    if (instants.size() < 2)
        return std::nullopt;

    // The zone's offset changes at most once in a day: it is asked at the ends of each day of
    // records, and where they differ, halfway in until the two records around the change.
    // Every change must show one clock; the first that does not settles it.
    const Judge judge(instants, interval);
    bool changeSeen = false;
    size_t from = 0;
    int fromOffset = localOffsetAt(instants[0]);
    const int firstOffset = fromOffset;
    while (from + 1 < instants.size()) {
        size_t to = from + 1;
        while (to + 1 < instants.size() && instants[to + 1] - instants[from] <= kDayMs)
            ++to;
        const int toOffset = localOffsetAt(instants[to]);
        if (toOffset != fromOffset) {
            size_t before = from;
            size_t after = to;
            while (after - before > 1) {
                const size_t middle = before + (after - before) / 2;
                if (localOffsetAt(instants[middle]) == fromOffset)
                    before = middle;
                else
                    after = middle;
            }
            const int afterOffset = localOffsetAt(instants[after]);
            if (!judge.showsOneClock(before, fromOffset, afterOffset, changeBetween(instants[before], instants[after], fromOffset)))
                return std::nullopt;
            changeSeen = true;
        }
        from = to;
        fromOffset = toOffset;
    }
    if (!changeSeen)
        return std::nullopt;
    return RecordingClock(firstOffset);
}

} // namespace KeylessClock
