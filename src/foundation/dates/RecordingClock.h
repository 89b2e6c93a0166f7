#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <optional>

class LocalOffsets;

// The clock a recording's times were read on. A logger's clock is set from this computer's
// local time when the logger is configured and does not change with summer time after that:
// all of a recording's wall-clock times run at one offset from UTC. Read one by one with the
// computer's zone rules, the times in the hour skipped in spring would land on the instants
// of the hour after it, and the hour after the autumn change would move an hour on.
//
// Dates on a recording clock carry its offset, and everything that shows or writes a time
// shows such a date as its own wall clock (QVDateFormatter, DateBytes), never in the
// computer's current zone: the logger's own times come back, nothing coincides, a recording
// lasts what the logger recorded. Instants (order, distances, filters, uploads) are what
// they always were.
//
// A plain value, cheap to copy, usable from any thread.
class RecordingClock
{
public:
    explicit RecordingClock(int offsetSeconds)
        : m_offset(offsetSeconds)
    {
    }

    // The clock of a recording whose first wall-clock reading is `date` `time`: the computer
    // zone's offset there. In the hour skipped when summer time begins the clock had not
    // changed yet: the offset before the change; in the hour that repeats, the first pass.
    static RecordingClock forFirstReading(const QDate &date, const QTime &time);
    // The same, the zone's offsets taken from `offsets` (for many readings in a row).
    static RecordingClock forFirstReading(const QDate &date, const QTime &time, LocalOffsets &offsets);
    // The clock a date is on: its own when it carries one, else the computer zone's offset
    // at that instant (how a recording whose times were kept as instants is read again).
    static RecordingClock of(const QDateTime &date);
    // The clock `seconds` east of UTC, when a zone has that offset (UTC-12:00 to UTC+14:00);
    // nothing for any other value that was kept or handed over as a clock's.
    static std::optional<RecordingClock> ofKeptOffset(qint64 seconds);

    int offsetSeconds() const { return m_offset; }

    // The instant at which this clock reads `date` `time`, carrying the clock. Invalid for
    // an invalid date or time.
    QDateTime at(const QDate &date, const QTime &time) const;
    // The same instant, read on this clock; an invalid date stays invalid.
    QDateTime read(const QDateTime &instant) const;
    std::optional<QDateTime> read(const std::optional<QDateTime> &instant) const;
    // The instant `seconds` after `date`, on this clock. For the long runs of a recording's
    // records: a date at offset 0 made by QDateTime::addSecs takes some three times the
    // memory of one made here.
    QDateTime addSeconds(const QDateTime &date, qint64 seconds) const;
    // The wall-clock reading of `date` (its own fields when it carries a clock, else the
    // computer's local time) taken on this clock instead.
    QDateTime sameWallTime(const QDateTime &date) const;

    // Whether a date is on this clock.
    bool isOn(const QDateTime &date) const;
    // Whether a date carries a clock of its own: shown and written as its own wall clock.
    // Dates in local time or in UTC (the store's and the archives' instants) do not.
    static bool carriesClock(const QDateTime &date);
    // The wall clock that shows `date`: the date itself when it carries a clock, else the
    // computer's local time of it.
    static QDateTime wallClockOf(const QDateTime &date);

    bool operator==(const RecordingClock &other) const { return m_offset == other.m_offset; }

private:
    int m_offset;
};
