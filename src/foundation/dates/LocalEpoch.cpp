#include "foundation/dates/LocalEpoch.h"

#include <algorithm>

namespace {

constexpr qint64 kMsPerDay = 86400000;
constexpr qint64 kEpochJulianDay = 2440588;
// Seconds beyond any date a logger or the store holds: the open ends of a zone without
// changes of offset.
constexpr qint64 kFarSeconds = qint64(1) << 40;

// The wall clock of a local-time date as if it were UTC; no zone is consulted.
qint64 wallClockMs(const QDateTime &date)
{
    return (date.date().toJulianDay() - kEpochJulianDay) * kMsPerDay + date.time().msecsSinceStartOfDay();
}

qint64 floorSeconds(qint64 ms)
{
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

int offsetAt(const QTimeZone &zone, qint64 utcSeconds)
{
    return zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(utcSeconds, Qt::UTC));
}

} // namespace

LocalEpoch::LocalEpoch()
    : m_zone(QTimeZone::systemTimeZone())
{
}

qint64 LocalEpoch::msecs(const QDateTime &date)
{
    if (date.timeSpec() != Qt::LocalTime || !date.isValid() || !m_zone.isValid())
        return date.toMSecsSinceEpoch();
    const qint64 local = wallClockMs(date);
    if ((local < m_stretch.safeLocalFrom || local >= m_stretch.safeLocalTo) && !findStretch(local, date))
        return date.toMSecsSinceEpoch();
    if (!m_stretch.trusted)
        return date.toMSecsSinceEpoch();
    return local - m_stretch.offsetMs;
}

bool LocalEpoch::findStretch(qint64 localMs, const QDateTime &date)
{
    // The wall clock read as UTC is off by the offset; the stretch around the instant it
    // suggests holds the date unless the date lies next to a change of offset, where a
    // second guess from that stretch's offset settles it.
    const qint64 localSeconds = floorSeconds(localMs);
    int offset = offsetAt(m_zone, localSeconds);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const qint64 instant = localSeconds - offset;
        offset = offsetAt(m_zone, instant);
        qint64 from = -kFarSeconds;
        qint64 to = kFarSeconds;
        int before = offset;
        int after = offset;
        if (m_zone.hasTransitions()) {
            const QTimeZone::OffsetData previous =
                m_zone.previousTransition(QDateTime::fromSecsSinceEpoch(instant + 1, Qt::UTC));
            if (previous.atUtc.isValid()) {
                from = previous.atUtc.toSecsSinceEpoch();
                before = offsetAt(m_zone, from - 1);
            }
            const QTimeZone::OffsetData next = m_zone.nextTransition(QDateTime::fromSecsSinceEpoch(instant, Qt::UTC));
            if (next.atUtc.isValid()) {
                to = next.atUtc.toSecsSinceEpoch();
                after = next.offsetFromUtc;
            }
        }
        // Local times within the larger of two neighbouring offsets of a change are either
        // skipped or met twice: those stay with Qt.
        Stretch stretch;
        stretch.safeLocalFrom = (from + std::max(offset, before)) * 1000;
        stretch.safeLocalTo = (to + std::min(offset, after)) * 1000;
        stretch.offsetMs = qint64(offset) * 1000;
        if (localMs < stretch.safeLocalFrom || localMs >= stretch.safeLocalTo)
            continue;
        stretch.trusted = localMs - stretch.offsetMs == date.toMSecsSinceEpoch();
        m_stretch = stretch;
        return true;
    }
    return false;
}
