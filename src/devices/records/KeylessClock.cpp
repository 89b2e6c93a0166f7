#include "devices/records/KeylessClock.h"

#include <QTimeZone>

#include <vector>

namespace {

constexpr qint64 kDayMs = 86400 * 1000LL;

int localOffsetAt(qint64 msecs)
{
    return RecordingClock::of(QDateTime::fromMSecsSinceEpoch(msecs, QTimeZone::utc())).offsetSeconds();
}

// What the step across one change of the zone's offset says of the recording.
enum class Evidence { None, OneClock, LocalTime };

class Judge
{
public:
    Judge(const std::vector<qint64> &instants, std::optional<qint64> interval)
        : m_instants(instants)
        , m_interval(interval && *interval > 0 && *interval < kDayMs / 1000 ? std::optional(*interval * 1000) : std::nullopt)
    {
    }

    // The step from record `before` to the next, across which the zone's offset went from
    // `from` to `to` (seconds).
    Evidence acrossChange(size_t before, int from, int to) const
    {
        const qint64 onOneClock = m_instants[before + 1] - m_instants[before];
        const qint64 inLocalTime = onOneClock + qint64(to - from) * 1000;
        const bool oneClockKeeps = isInterval(onOneClock, before);
        const bool localTimeKeeps = isInterval(inLocalTime, before);
        if (oneClockKeeps && !localTimeKeeps)
            return Evidence::OneClock;
        if (localTimeKeeps && !oneClockKeeps)
            return Evidence::LocalTime;
        return Evidence::None;
    }

private:
    // Whether `step` is the logger's interval, or the step to record `before` from the one
    // before it (which lies within a stretch of one offset, alike on either reading).
    bool isInterval(qint64 step, size_t before) const
    {
        if (m_interval && step == *m_interval)
            return true;
        return before > 0 && step == m_instants[before] - m_instants[before - 1];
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
    const Judge judge(instants, interval);
    bool oneClockSeen = false;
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
            switch (judge.acrossChange(before, fromOffset, localOffsetAt(instants[after]))) {
            case Evidence::LocalTime: return std::nullopt;
            case Evidence::OneClock: oneClockSeen = true; break;
            case Evidence::None: break;
            }
        }
        from = to;
        fromOffset = toOffset;
    }
    if (!oneClockSeen)
        return std::nullopt;
    return RecordingClock(firstOffset);
}

} // namespace KeylessClock
