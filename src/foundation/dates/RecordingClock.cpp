#include "foundation/dates/RecordingClock.h"

#include "foundation/dates/LocalOffsets.h"

#include <QTimeZone>

namespace {

// Qt keeps a date at offset 0 as a UTC date, which reads as an instant to be shown in the
// computer's zone (the store's, the archives' and the cloud's dates, in Qt::UTC or in the UTC
// zone); a clock at offset 0 (winter time in London or Lisbon) is carried by a zone of its
// own instead, known by its id. One shared zone: a date built from it holds a reference.
const QByteArray kZeroOffsetClockId = QByteArrayLiteral("Logger/UTC+00:00");

const QTimeZone &zeroOffsetZone()
{
    static const QTimeZone zone(kZeroOffsetClockId, 0, QStringLiteral("UTC+00:00"), QStringLiteral("UTC"));
    return zone;
}

bool isOnZeroOffsetClock(const QDateTime &date)
{
    return date.timeSpec() == Qt::TimeZone && date.timeZone().id() == kZeroOffsetClockId;
}

// The local wall clock against the instant. Qt's own offsetFromUtc() of a local date made
// from a reading in the repeated hour names the second pass's offset while the date is the
// first pass's instant.
int localOffsetAt(const QDateTime &instant)
{
    return LocalOffsets::exactAt(instant);
}

template<class OffsetAt>
RecordingClock clockForFirstReading(const QDate &date, const QTime &time, OffsetAt offsetAt)
{
    const QDateTime reading(date, time, Qt::UTC);
    if (!reading.isValid())
        return RecordingClock(offsetAt(QDateTime::currentDateTime()));
    // The offsets around the reading (a change of offset lies at most on one side of a day),
    // each tried at its own instant: in a repeated hour both hold, and the larger gives the
    // earlier instant; in a skipped hour neither does. Worked out from instants, which the C
    // library converts alike every time (a reading in a repeated hour it resolves by its
    // last guess).
    const int before = offsetAt(reading.addSecs(-86400));
    const int after = offsetAt(reading.addSecs(86400));
    std::optional<int> first;
    for (const int offset : {before, after}) {
        if (offsetAt(reading.addSecs(-offset)) == offset && (!first || offset > *first))
            first = offset;
    }
    return RecordingClock(first.value_or(before));
}

} // namespace

RecordingClock RecordingClock::forFirstReading(const QDate &date, const QTime &time)
{
    return clockForFirstReading(date, time, localOffsetAt);
}

RecordingClock RecordingClock::forFirstReading(const QDate &date, const QTime &time, LocalOffsets &offsets)
{
    return clockForFirstReading(date, time, [&offsets](const QDateTime &instant) { return offsets.at(instant); });
}

std::optional<RecordingClock> RecordingClock::ofKeptOffset(qint64 seconds)
{
    // Zones lie between 12 hours west and 14 hours east of UTC.
    constexpr qint64 westmost = -12 * 3600;
    constexpr qint64 eastmost = 14 * 3600;
    if (seconds < westmost || seconds > eastmost)
        return std::nullopt;
    return RecordingClock(int(seconds));
}

RecordingClock RecordingClock::of(const QDateTime &date)
{
    if (carriesClock(date))
        return RecordingClock(date.offsetFromUtc());
    return RecordingClock(localOffsetAt(date.isValid() ? date : QDateTime::currentDateTime()));
}

QDateTime RecordingClock::at(const QDate &date, const QTime &time) const
{
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    if (m_offset != 0)
        return QDateTime(date, time, Qt::OffsetFromUTC, m_offset);
    return QDateTime(date, time, zeroOffsetZone());
}

QDateTime RecordingClock::read(const QDateTime &instant) const
{
    if (!instant.isValid())
        return instant;
    // Already on this clock: the same date, sharing its data.
    if (isOn(instant))
        return instant;
    if (m_offset != 0)
        return instant.toOffsetFromUtc(m_offset);
    // Built from the fields rather than converted: a converted date keeps a zone of its own,
    // some three times the memory, and a recording holds up to a million of them.
    const QDateTime utc = instant.toUTC();
    return QDateTime(utc.date(), utc.time(), zeroOffsetZone());
}

std::optional<QDateTime> RecordingClock::read(const std::optional<QDateTime> &instant) const
{
    return instant ? std::optional<QDateTime>(read(*instant)) : std::nullopt;
}

QDateTime RecordingClock::addSeconds(const QDateTime &date, qint64 seconds) const
{
    if (!date.isValid())
        return date;
    return read(date.toUTC().addSecs(seconds));
}

QDateTime RecordingClock::sameWallTime(const QDateTime &date) const
{
    if (!date.isValid() || isOn(date))
        return date;
    const QDateTime wall = wallClockOf(date);
    return at(wall.date(), wall.time());
}

bool RecordingClock::isOn(const QDateTime &date) const
{
    if (m_offset != 0)
        return date.timeSpec() == Qt::OffsetFromUTC && date.offsetFromUtc() == m_offset;
    return isOnZeroOffsetClock(date);
}

bool RecordingClock::carriesClock(const QDateTime &date)
{
    return date.timeSpec() == Qt::OffsetFromUTC || isOnZeroOffsetClock(date);
}

QDateTime RecordingClock::wallClockOf(const QDateTime &date)
{
    return carriesClock(date) ? date : date.toLocalTime();
}
