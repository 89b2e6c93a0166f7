#include "reports/files/RecordTimeOrder.h"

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

bool RecordTimeOrder::jumpsSkippedHour(const QDate &date, const QTime &time, const QDateTime &placed) const
{
    const std::optional<qint64> interval = m_lastStep && *m_lastStep > 0 ? m_lastStep : m_interval;
    // Records one interval apart (nearly all of them) jump nothing: the zone is only asked
    // after a longer step.
    if (!m_previous || !interval || m_previous->secsTo(placed) <= *interval)
        return false;
    // Summer time began between the two records: the zone's offset at this reading is larger
    // than at the one before, which was on the clock's offset...
    const RecordingClock local = RecordingClock::forFirstReading(date, time);
    const int change = local.offsetSeconds() - m_clock->offsetSeconds();
    if (change <= 0 || zoneOffsetAt(*m_previous) != m_clock->offsetSeconds())
        return false;
    // ... and read in local time the record follows one interval after it, where on the one
    // clock it follows one interval plus the change after it.
    return m_previous->secsTo(local.at(date, time)) == *interval;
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
        if (m_previous && placed < *m_previous) {
            if (const std::optional<QDateTime> later = repeatedInstant(date, time); later && *later >= *m_previous) {
                m_followsLocalTime = true;
                placed = *later;
            }
        } else if (jumpsSkippedHour(date, time, placed)) {
            m_followsLocalTime = true;
            placed = inLocalTime(date, time);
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
