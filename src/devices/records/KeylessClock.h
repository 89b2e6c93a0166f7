#pragma once

#include "devices/records/DeviceDataRecord.h"
#include "foundation/dates/RecordingClock.h"

#include <optional>

// The clock of a recording archived without saying which clock its instants were read on:
// archives that name no clock, written by other programs and by builds before this program
// kept the clock, among them the build that first read a logger on its one clock and
// archived that clock's instants without a key.
//
// Such an archive holds one of two kinds of instants:
// - per record in local time: each of the logger's wall times read in the computer's zone,
//   a wall time in the period skipped in spring moved forward by the change (onto the
//   instant one clock gives it). Across the spring night the first record after the skipped
//   period lands the change early: the step to it falls short of the interval by the change
//   (or goes back, or stands still, where the interval is no longer than the change). Across
//   the autumn night, read in local time, the records keep their interval.
// - on one clock: the logger's times at one offset, the instants only ever going forwards in
//   equal steps of the interval, where read in local time they jump (spring) or go back or
//   repeat (autumn) by exactly the change.
//
// So a keyless archive is read on one clock (the offset of its first record in local time)
// only where its instants only go forwards and, at every change of the zone's offset between
// its records, the step across the change keeps the logger's interval (its "Interval", or
// the step before where the two before that agree) on one clock and not in local time, and
// across a change forward every step after it keeps it too until a record lies the change
// past the change. In every other case its instants are read per record in local time, as
// they were shown when written.
//
// What cannot be told apart (the instants are the same either way): a recording in local
// time whose records missing across the spring change (a pause) took exactly the change
// away, and one whose instants were counted from its start (USB reads of builds before the
// one clock), read on one clock; a recording on one clock with a pause across a change or
// within the change after it, one that ends within the change after a change forward, and
// one whose first record lies in the skipped period (its instants are those of a recording
// in local time that starts the change later), read in local time, as the build that wrote it
// read it back. A recording in local time whose instants keep its interval through either
// night (a data file written in local time, imported) has the instants of one on one clock,
// and reads on one clock: this build therefore marks the archives of its recordings in local
// time ("corvaneLocalTime").
namespace KeylessClock {

// The one clock the instants of `records` were read on, or nothing when they are read per
// record in local time. `interval` is the logger's, in seconds (absent or not positive when
// unknown). Asks the computer's zone a few times per day of the recording, not per record.
std::optional<RecordingClock> of(const DeviceDataRecordList &records, std::optional<qint64> interval);

} // namespace KeylessClock
