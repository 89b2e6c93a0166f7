/*
 * Keeps one inclusive range of UTC seconds together with the offset that holds in it. A lookup
 * inside the range is answered from memory; any other asks exactAt() and then tries to widen the
 * answer to the neighbouring zone changes.
 */
#include "foundation/dates/LocalOffsets.h"

namespace {

// A century either way where the zone knows no change.
constexpr qint64 kNoChangeSeconds = 100LL * 366 * 86400;

int exactAtUtcSecond(qint64 utcSeconds)
{
    return LocalOffsets::exactAt(QDateTime::fromSecsSinceEpoch(utcSeconds, Qt::UTC));
}

} // namespace

LocalOffsets::LocalOffsets()
    : m_zone(QTimeZone::systemTimeZone())
{
}

int LocalOffsets::exactAt(const QDateTime &instant)
{
    const QDateTime at = instant.isValid() ? instant : QDateTime::currentDateTime();
    const QDateTime local = at.toLocalTime();
    // Reading the local fields as if they were UTC makes the difference the offset: 12:00 UTC
    // shown as 14:00 gives 7200.
    return int(QDateTime(local.date(), local.time(), Qt::UTC).toSecsSinceEpoch() - at.toSecsSinceEpoch());
}

int LocalOffsets::at(const QDateTime &instant)
{
    if (!instant.isValid())
        return exactAt(instant);
    const qint64 utc = instant.toSecsSinceEpoch();
    if (utc >= m_from && utc <= m_to)
        return m_offset;
    const int offset = exactAt(instant);
    qint64 from = utc - kNoChangeSeconds;
    qint64 to = utc + kNoChangeSeconds;
    if (m_zone.isValid() && m_zone.hasTransitions()) {
        // One second is added because the search is strictly before its argument; a change exactly
        // at utc must start this stretch.
        const QTimeZone::OffsetData before = m_zone.previousTransition(QDateTime::fromSecsSinceEpoch(utc + 1, Qt::UTC));
        const QTimeZone::OffsetData after = m_zone.nextTransition(QDateTime::fromSecsSinceEpoch(utc, Qt::UTC));
        if (before.atUtc.isValid())
            from = before.atUtc.toSecsSinceEpoch();
        if (after.atUtc.isValid())
            to = after.atUtc.toSecsSinceEpoch() - 1;
    }
    if (m_zone.isValid() && from <= utc && utc <= to && exactAtUtcSecond(from) == offset
        && exactAtUtcSecond(to) == offset) {
        m_from = from;
        m_to = to;
        m_offset = offset;
    } else {
        // A range from 1 to 0 contains no second, so the next call asks again.
        m_from = 1;
        m_to = 0;
    }
    return offset;
}
