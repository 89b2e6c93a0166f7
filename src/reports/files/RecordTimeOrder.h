#pragma once

#include "foundation/dates/LocalEpoch.h"
#include "foundation/dates/RecordingClock.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <optional>

// Record times travel as wall-clock texts without an offset. A logger's clock does not change
// with summer time, and this program writes a recording's times as its clock showed them, so
// the texts are read at one offset: the clock of the first record (RecordingClock).
//
// Files written per record in the local time of their computer (data files of other
// producers and of earlier versions) show the computer zone's changes of offset, which a
// logger's clock never does. Where the zone's offset changes after a record read alike at one
// offset and in local time:
// - when summer time ends they repeat the hour: read at one offset, a record there would go
//   back before the one that precedes it, or, at an interval of an hour or more, stand still
//   on it (the step to it in local time being the logger's interval) or follow it by less
//   than an interval;
// - when it begins they jump over the skipped hour: read at one offset, the record after the
//   jump would lie one interval plus the change after the one before it.
// In both, the record lies one interval (the logger's "Interval", or the step before) after
// the one before in local time, and not on the one clock. A file that shows either is read
// per record in local time from there on (the records before it read alike at one offset and
// in local time), and its recording is one in local time.
// A file on one clock whose recording paused for exactly one interval plus or minus the
// change across the night cannot be told from one in local time and is read as one.
class RecordTimeOrder
{
public:
    // `interval` (seconds, optional): the logger's interval, the step a record after the first
    // would take when no step has been seen yet.
    explicit RecordTimeOrder(std::optional<qint64> interval = std::nullopt);

    // The instant the file means by a record's wall-clock reading, records taken in file
    // order. Invalid for an invalid date or time.
    QDateTime place(const QDate &date, const QTime &time);

    // The one clock the file's record times were read on; nothing when there were none, or
    // when the file turned out to be written per record in local time.
    std::optional<RecordingClock> oneClock() const;
    // Whether the file turned out to be written per record in local time.
    bool followsLocalTime() const { return m_followsLocalTime; }

    // The second instant at which this computer's local time reads `date` `time`, when that
    // reading lies in an hour that repeats.
    static std::optional<QDateTime> repeatedInstant(const QDate &date, const QTime &time);

private:
    // A reading in local time that keeps the order: in a repeated hour the first pass, or the
    // second when the first would go backwards.
    QDateTime inLocalTime(const QDate &date, const QTime &time);
    // The reading in local time when the record, `placed` on the one clock after the previous
    // one, shows the zone's change there: one interval after the previous record in local
    // time, and not on the one clock.
    std::optional<QDateTime> followsZoneChange(const QDate &date, const QTime &time, const QDateTime &placed) const;
    // Whether `step` (seconds) is the logger's interval or the step before.
    bool isInterval(qint64 step) const;

    LocalEpoch m_epoch;
    std::optional<qint64> m_interval;
    std::optional<RecordingClock> m_clock;
    std::optional<QDateTime> m_previous;
    std::optional<qint64> m_lastStep;
    bool m_followsLocalTime = false;
};
