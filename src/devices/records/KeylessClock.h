#pragma once

#include "devices/records/DeviceDataRecord.h"
#include "foundation/dates/RecordingClock.h"

#include <optional>

// The clock of a recording archived without saying which clock its instants were read on:
// by the macOS program and builds before this program kept the clock, among them the build
// that first read a logger on its one clock and archived that clock's instants without a key.
//
// Those programs wrote one of two kinds of instants:
// - per record in local time: each of the logger's wall times read in the computer's zone
//   (the macOS program, builds before the one clock). Across the spring night the logger's
//   times after the skipped hour land on the instants of the hour before them, so the
//   instants go back (or, at an interval of an hour or more, stand still); across the autumn
//   night, read in local time, the records keep their interval.
// - on one clock: the logger's times at one offset. The instants only ever go forwards, and
//   at the zone's change they keep the logger's interval, where read in local time the
//   records jump (spring) or go back or repeat (autumn) by exactly the change.
//
// So a keyless archive is read on one clock (the offset of its first record in local time)
// when its record instants only go forwards and, at a change of the zone's offset between
// two records, keep the logger's interval (its "Interval", or the step before) where read in
// local time they do not; at no change may it be the other way round. Otherwise its instants
// are read per record in local time, as the macOS program reads them.
//
// What cannot be told apart: a recording in local time that ends in the hour skipped in
// spring (none of its records goes back), and one whose step across the change is no
// interval (a pause, a recording that ends or starts there), read in local time; one on one
// clock whose first record lies in the skipped hour has the instants of a recording in local
// time that starts an hour later and is read as one, as the build that wrote it read it back.
// A recording in local time whose instants keep its interval through either night (a data
// file written in local time, imported) has the instants of one on one clock, and reads on
// one clock: this build therefore marks the archives of its recordings in local time
// ("corvaneLocalTime").
namespace KeylessClock {

// The one clock the instants of `records` were read on, or nothing when they are read per
// record in local time. `interval` is the logger's, in seconds (absent or not positive when
// unknown). Asks the computer's zone a few times per day of the recording, not per record.
std::optional<RecordingClock> of(const DeviceDataRecordList &records, std::optional<qint64> interval);

} // namespace KeylessClock
