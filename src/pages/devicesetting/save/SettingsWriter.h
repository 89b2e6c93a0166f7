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
namespace SettingsWriter {

struct Outcome
{
    bool ok = false;
    // What failed, as the device layer words it; empty on success or when it said nothing.
    QString error;
    // What the user must know of a write that succeeded (fields kept as the logger holds
    // them because they could not be shown); empty when nothing.
    QString notice;
};

using Finished = std::function<void(const Outcome &outcome)>;

// `finished` runs on the thread of `context` (the application object when `context` is gone).
void start(const DevicePtr &device, const DeviceConfig &settings, QObject *context, Finished finished);

} // namespace SettingsWriter
