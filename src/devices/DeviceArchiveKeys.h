#pragma once

class ArchiveKeyTable;

// The root keys of a recording's archive, in the order they are written. "mode" and
// "comProtolVer" belong to the parameter set, whose own archive leaves them out: without
// them a stored 0xD008/0xD009 recording or a serial logger's sensor generation would be lost.
//
// "corvaneClockOffset" (seconds east of UTC) and "corvaneLocalTime" (true) are this program's
// own additions, prefixed with its name so that no key another program writes can be either:
// the one clock a recording's times were read on (RecordingClock), which the instants of the
// archive do not tell, or that its times are instants shown in the computer's local time per
// record. A recording with times has one of them; readers that do not know them pass over
// them. An archive with neither was written by another program or an earlier build, and
// Device::unarchive works out from its instants which of the two it holds.
namespace DeviceArchiveKeys {

enum Key { Config, Statistics, RecordList, Version, TagRecordList, Label, Log, Mode, ComProtolVer, ClockOffset, LocalTime };

// Under the class name "Device"; every class of a recording archives these keys. Reads every
// key; writes all but the two of the clock: the archive of a recording without times.
const ArchiveKeyTable &table();
// The archive of a recording on one clock: the keys up to "corvaneClockOffset".
const ArchiveKeyTable &tableWithClock();
// The archive of a recording in local time: the keys before "corvaneClockOffset", then
// "corvaneLocalTime" (positions are those of table() for every other key).
const ArchiveKeyTable &tableInLocalTime();

} // namespace DeviceArchiveKeys
