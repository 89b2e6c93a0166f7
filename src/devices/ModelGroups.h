#pragma once

class Device;

// Groups of models that other code treats alike. Membership is a flag of the model's
// catalogue row, never a display name: customised products may answer any name.
namespace ModelGroups {

// The settings mode an HDQ-6 Pro answers; its missing probe shows as a dash.
inline constexpr long long kHdq6ProMode = 53254;

// HDQ-6 Pro and the two ZI-4 Dad variants: the "Pro" settings layout and 4-byte records.
bool isProModel(const Device &device);
bool isHDQ6GPro(const Device &device);
bool isZI4Dad(const Device &device);
// The serial-protocol KQ loggers behind a HID bridge (KQ- 4, VI- 4ZU, DE- 5).
bool isBridgedKqModel(const Device &device);
// The MirEx 6PTE: its probe is external although the model answers the built-in probe type.
bool isMirEx6Pte(const Device &device);

} // namespace ModelGroups
