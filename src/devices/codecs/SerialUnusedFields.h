#pragma once

class DeviceConfig;

// Serial-protocol loggers have one upper and one lower temperature limit and no alarm delays
// or zone types. Their parameter set marks the other limits as not in use (at `unused`, the
// lower one included) and sets the delays and zone types to 0, so that reports and alarm
// zones leave them out.
namespace SerialUnusedFields {

void mark(DeviceConfig &config, double unused);

} // namespace SerialUnusedFields
