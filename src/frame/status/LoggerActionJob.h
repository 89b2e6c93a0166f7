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
//
// The window's Cancel gives up the wait: it sets the copy's cancel flag, which every
// exchange of the work looks at, so the work sends nothing more and stops waiting within a
// poll of the line. The window stays, saying it is cancelling, until the work has returned
// the stream (the logger is never used by two at once); the reply the logger still owes is
// noted on the stream, so the next request does not take it for its own.
namespace LoggerActionJob {

struct Outcome
{
    // The logger confirmed (also when the user cancelled too late to stop it).
    bool ok = false;
    // What failed; empty on success.
    QString error;
    // The user cancelled and the logger did not confirm.
    bool cancelled = false;
    // A request that changes the logger went out: a failed or cancelled work with this set
    // may have changed it all the same.
    bool changeSent = false;
};

// Runs on the worker with the writing copy; true when the logger confirmed.
using Work = std::function<bool(Device &writer)>;
// On the main thread. Not called when `owner` was destroyed meanwhile.
using Done = std::function<void(const Outcome &outcome)>;

void run(QWidget *owner, const QString &title, const DevicePtr &logger, Work work, Done done);

} // namespace LoggerActionJob
