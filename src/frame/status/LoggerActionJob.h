#pragma once

#include "devices/Device.h"

#include <QString>

#include <functional>

class QWidget;

// One blocking exchange with the connected logger (stopping it, clearing it) on a worker
// thread, while the progress window stands over the program so that the window never waits
// on the logger and nothing else is started meanwhile.
//
// The worker talks through a writing copy of the logger: the logger's stream is lent to it,
// and it carries a full copy of the logger's settings taken when the job starts. So the
// logger clock ticking on the main thread never meets the worker reading the settings, and
// what is written is the parameter set as it stood when the user confirmed. The stream goes
// back to the logger on the main thread before `done` runs.
namespace LoggerActionJob {

// Runs on the worker with the writing copy; true when the logger confirmed.
using Work = std::function<bool(Device &writer)>;
// On the main thread; `error` names what failed (empty on success). Not called when `owner`
// was destroyed meanwhile.
using Done = std::function<void(bool ok, const QString &error)>;

void run(QWidget *owner, const QString &title, const DevicePtr &logger, Work work, Done done);

} // namespace LoggerActionJob
