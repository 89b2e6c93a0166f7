#pragma once

class ArchiveKeyTable;

// The root keys of a recording's archive, in the order they are written. "mode" and
// "comProtolVer" belong to the parameter set, whose own archive leaves them out: without
// them a stored 0xD008/0xD009 recording or a serial logger's sensor generation would be lost.
//
// "corvaneClockOffset" (seconds east of UTC) is this program's own addition: the one clock a
// recording's times were read on (RecordingClock), which the instants of the archive do not
// tell. Only a recording on one clock has it; without it every time is an instant shown in
// the computer's local time, as the macOS program and earlier builds show it. Readers
// that do not know the key pass over it, so it is written only where it is needed and the
// archive of any other recording stays byte for byte what it was.
namespace DeviceArchiveKeys {

enum Key { Config, Statistics, RecordList, Version, TagRecordList, Label, Log, Mode, ComProtolVer, ClockOffset };

// Under the class name "Device"; every class of a recording archives these keys. Reads every
// key; writes all but "corvaneClockOffset".
const ArchiveKeyTable &table();
// The same keys, all written: the archive of a recording on one clock.
const ArchiveKeyTable &tableWithClock();

} // namespace DeviceArchiveKeys
