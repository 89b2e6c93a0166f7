#pragma once

class ArchiveKeyTable;

// The root keys of a recording's archive, in the order they are written. "mode" and
// "comProtolVer" belong to the parameter set, whose own archive leaves them out: without
// them a stored 0xD008/0xD009 recording or a serial logger's sensor generation would be lost.
namespace DeviceArchiveKeys {

enum Key { Config, Statistics, RecordList, Version, TagRecordList, Label, Log, Mode, ComProtolVer };

// Under the class name "Device"; every class of a recording archives these keys.
const ArchiveKeyTable &table();

} // namespace DeviceArchiveKeys
