#pragma once

#include "foundation/dates/RecordingClock.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <optional>

// Record times travel as wall-clock texts without an offset. A logger's clock does not change
// with summer time, and this program writes a recording's times as its clock showed them, so
// the texts are read at one offset: the clock of the first record (RecordingClock).
//
// Files written per record in the local time of their computer (by earlier versions and other
// producers) repeat the hour when summer time ends. Read at one offset, its second pass would
// go back before the records that precede it: a time that would go backwards is taken as that
// hour's second pass when that keeps the order, and the file's times run on the later offset
// from there on.
class RecordTimeOrder
{
public:
    // The instant the file means by a record's wall-clock reading, records taken in file
    // order; carries the clock it was read on. Invalid for an invalid date or time.
    QDateTime place(const QDate &date, const QTime &time);

    // The one clock the file's record times were read on; nothing when there were none, or
    // when the file turned out to be written per record in local time.
    std::optional<RecordingClock> oneClock() const;

    // The second instant at which this computer's local time reads `date` `time`, when that
    // reading lies in an hour that repeats.
    static std::optional<QDateTime> repeatedInstant(const QDate &date, const QTime &time);

private:
    std::optional<RecordingClock> m_clock;
    std::optional<QDateTime> m_previous;
    bool m_followsLocalTime = false;
};
