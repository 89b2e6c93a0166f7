#pragma once

#include "devices/Device.h"
#include "devices/DeviceConfig.h"

#include <QObject>
#include <QString>

#include <functional>

// Writes a parameter set to a connected logger on a worker thread, so that the window keeps
// drawing while the logger takes the pieces. The worker writes through a copy of the logger
// object that carries the new settings and borrows the logger's stream; the logger object
// itself is not touched until the outcome arrives on the thread of `context`. Only then,
// and only when the logger took them, do the new settings become the logger object's own;
// a refused write leaves its settings as they were.
//
// The user may give up the wait: the write then ends at its next look at the cancel flag
// (within a poll of the logger's line), sending nothing more. What went out cannot be
// taken back: the logger may have taken some or all of it. The reply it still owes stays
// noted on the stream, which goes back to the logger object, so the next request neither
// takes it for its own answer nor fails on it.
namespace SettingsWriter {

struct Outcome
{
    // The logger confirmed the settings (also when the user cancelled too late to stop it).
    bool ok = false;
    // The user cancelled and the logger did not confirm: it is not known to have taken them.
    bool cancelled = false;
    // Something that changes the logger went out before the write ended (a failed or
    // cancelled write with this set may have changed it).
    bool changeSent = false;
    // What failed, as the device layer words it; empty on success or when it said nothing.
    QString error;
    // What the user must know of a write that succeeded (fields kept as the logger holds
    // them because they could not be shown); empty when nothing.
    QString notice;
};

using Finished = std::function<void(const Outcome &outcome)>;
// Main thread: asks the running write to stop; `finished` still follows, once it has.
using Cancel = std::function<void()>;

// `finished` runs on the thread of `context` (the application object when `context` is gone).
Cancel start(const DevicePtr &device, const DeviceConfig &settings, QObject *context, Finished finished);

} // namespace SettingsWriter
