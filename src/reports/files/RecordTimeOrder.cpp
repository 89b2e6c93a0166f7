#include "reports/files/RecordTimeOrder.h"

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

QDateTime RecordTimeOrder::place(const QDate &date, const QTime &time)
{
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    if (!m_clock)
        m_clock = RecordingClock::forFirstReading(date, time);
    QDateTime placed = m_clock->at(date, time);
    if (m_previous && placed < *m_previous) {
        if (const std::optional<QDateTime> later = repeatedInstant(date, time); later && *later >= *m_previous) {
            m_clock = RecordingClock::of(*later);
            m_followsLocalTime = true;
            placed = m_clock->at(date, time);
        }
    }
    m_previous = placed;
    return placed;
}

std::optional<RecordingClock> RecordTimeOrder::oneClock() const
{
    if (m_followsLocalTime)
        return std::nullopt;
    return m_clock;
}
