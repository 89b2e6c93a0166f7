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
// Files written per record in the local time of their computer (by the macOS program,
// earlier versions and other producers) show the computer zone's changes of offset, which a
// logger's clock never does:
// - when summer time ends they repeat the hour: read at one offset, its second pass would go
//   back before the records that precede it;
// - when it begins they jump over the skipped hour: read at one offset, the record after the
//   jump would lie one interval plus the change after the one before it, where in local time
//   it lies one interval after.
// A file that shows either is read per record in local time from there on (the records before
// it read alike at one offset and in local time), and its recording is one in local time.
// A file on one clock whose recording paused for exactly one interval plus the change across
// the spring night cannot be told from one in local time and is read as one.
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
    // Whether the reading, `placed` on the one clock after the previous one, jumps over the
    // hour skipped in spring.
    bool jumpsSkippedHour(const QDate &date, const QTime &time, const QDateTime &placed) const;

    LocalEpoch m_epoch;
    std::optional<qint64> m_interval;
    std::optional<RecordingClock> m_clock;
    std::optional<QDateTime> m_previous;
    std::optional<qint64> m_lastStep;
    bool m_followsLocalTime = false;
};
