#pragma once

// The compliance mode (users must log in, rights apply, the audit trail is written).
// Once on it stays on: the switch is kept both in the user defaults ("fda") and in the
// local store's Setting "fda", and the mode counts as on when either says so, so that
// editing or deleting the settings file cannot switch it off.
namespace ComplianceMode {

// Read afresh on every call. When the user defaults say on and the store does not know it
// yet (a store made before the switch was mirrored there), the store is brought in line.
bool isOn();

// Records the switch in the store first, then in the user defaults; false (and nothing
// shown as switched on) when the store could not record it.
bool switchOn();

// The store half of the switch alone: true when the open local store records it.
bool isRecordedInStore();

} // namespace ComplianceMode
