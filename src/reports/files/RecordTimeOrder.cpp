#include "reports/files/RecordTimeOrder.h"

#include <algorithm>

namespace {

// The computer zone's offset at an instant.
int zoneOffsetAt(const QDateTime &instant)
{
    return RecordingClock::of(instant.toUTC()).offsetSeconds();
}

} // namespace

RecordTimeOrder::RecordTimeOrder(std::optional<qint64> interval)
    : m_interval(interval && *interval > 0 ? interval : std::nullopt)
{
}

std::optional<QDateTime> RecordTimeOrder::repeatedInstant(const QDate &date, const QTime &time)
{
    const QDateTime reading(date, time, Qt::UTC);
    if (!reading.isValid())
        return std::nullopt;
    // An hour repeats where the offset drops; a reading in it is met at both offsets.
    const int before = RecordingClock::of(reading.addSecs(-86400)).offsetSeconds();
    const int after = RecordingClock::of(reading.addSecs(86400)).offsetSeconds();
    if (before <= after)
        return std::nullopt;
    const bool metBefore = RecordingClock::of(reading.addSecs(-before)).offsetSeconds() == before;
    const bool metAfter = RecordingClock::of(reading.addSecs(-after)).offsetSeconds() == after;
    if (!metBefore || !metAfter)
        return std::nullopt;
    return RecordingClock(after).at(date, time);
}

QDateTime RecordTimeOrder::inLocalTime(const QDate &date, const QTime &time)
{
    // Nearly every record lies at the offset of the one before: when the zone agrees there
    // (one look-up of the stretch, not several of the C library per record) and the order
    // holds, that is the reading. Readings near a change, where Qt resolves a skipped or
    // repeated time its own way, differ and are worked out below.
    if (m_previous) {
        const QDateTime atPrevious = RecordingClock::of(*m_previous).at(date, time);
        if (atPrevious >= *m_previous && m_epoch.msecs(QDateTime(date, time)) == atPrevious.toMSecsSinceEpoch())
            return atPrevious;
    }
    const QDateTime first = RecordingClock::forFirstReading(date, time).at(date, time);
    if (m_previous && first < *m_previous) {
        if (const std::optional<QDateTime> later = repeatedInstant(date, time); later && *later >= *m_previous)
            return *later;
    }
    return first;
}

bool RecordTimeOrder::isInterval(qint64 step) const
{
    return step > 0 && ((m_interval && step == *m_interval) || (m_lastStep && step == *m_lastStep));
}

std::optional<QDateTime> RecordTimeOrder::followsZoneChange(const QDate &date, const QTime &time,
                                                            const QDateTime &placed) const
{
    // Records one interval apart on the one clock (nearly all of them) show no change: the
    // zone is only asked after another step.
    if (!m_previous || isInterval(m_previous->secsTo(placed)))
        return std::nullopt;
    // The record before was read alike at one offset and in local time...
    const int clock = m_clock->offsetSeconds();
    if (zoneOffsetAt(*m_previous) != clock)
        return std::nullopt;
    // ... the zone's offset changes near the two (within a day, it changes at most once;
    // the hours around take in every local reading of this record's wall time) ...
    constexpr qint64 around = 3 * 3600;
    const QDateTime from = std::min(*m_previous, placed).addSecs(-around);
    const QDateTime to = std::max(*m_previous, placed).addSecs(around);
    if (from.secsTo(to) <= 86400 && zoneOffsetAt(from) == clock && zoneOffsetAt(to) == clock)
        return std::nullopt;
    // ... and this one lies one interval after it in local time (after the jump in spring; in
    // the hour that repeats in autumn, on either pass).
    const std::optional<QDateTime> passes[] = {RecordingClock::forFirstReading(date, time).at(date, time),
                                               repeatedInstant(date, time)};
    for (const std::optional<QDateTime> &local : passes) {
        if (local && *local != placed && isInterval(m_previous->secsTo(*local)))
            return local;
    }
    return std::nullopt;
}

QDateTime RecordTimeOrder::place(const QDate &date, const QTime &time)
{
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    QDateTime placed;
    if (m_followsLocalTime) {
        placed = inLocalTime(date, time);
    } else {
        if (!m_clock)
            m_clock = RecordingClock::forFirstReading(date, time);
        placed = m_clock->at(date, time);
        std::optional<QDateTime> local;
        // Back before the record that precedes it, which no logger's clock does, onto the
        // second pass of a repeated hour; or on after it by other than an interval.
        if (m_previous && placed < *m_previous) {
            if (const std::optional<QDateTime> later = repeatedInstant(date, time); later && *later >= *m_previous)
                local = later;
        } else {
            local = followsZoneChange(date, time, placed);
        }
        if (local) {
            m_followsLocalTime = true;
            placed = *local;
        }
    }
    if (m_previous)
        m_lastStep = m_previous->secsTo(placed);
    m_previous = placed;
    return placed;
}

std::optional<RecordingClock> RecordTimeOrder::oneClock() const
{
    if (m_followsLocalTime)
        return std::nullopt;
    return m_clock;
}
