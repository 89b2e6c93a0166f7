#pragma once

// The compliance mode (users must log in, rights apply, the audit trail is written).
// Once on it stays on: the switch is kept both in the user defaults ("fda") and in the
// local store's Setting "fda", and the mode counts as on when either says so, so that
// editing or deleting the settings file cannot switch it off.
namespace ComplianceMode {

// The user defaults are read afresh on every call, the store once per store file opened
// (only switchOn() writes its half, and it never goes off), so that asking never waits
// behind the saves queued in the store. When the user defaults say on and the store does not
// know it yet (a store made before the switch was mirrored there), the store is brought in
// line. Any thread.
bool isOn();

// Records the switch in the store first, then in the user defaults; false (and nothing
// shown as switched on) when the store could not record it.
bool switchOn();

// The store half of the switch alone: true when the open local store records it (read once
// per store file, as above).
bool isRecordedInStore();

} // namespace ComplianceMode
