#pragma once

// Starts the program anew where a changed setting takes effect only after a restart.
// Tests install their own in place of the real one.
class Relauncher
{
public:
    virtual ~Relauncher() = default;
    // Starts a new instance and has this one quit normally; false (and this instance keeps
    // running, its store open) when the new instance could not be started.
    virtual bool relaunch() = 0;
};

// The real one: finishes pending saves and closes the local store, starts the program
// itself again with the same arguments, then quits the event loop normally. The new
// instance learns this one's process id (kRelaunchedFromVariable) and waits for it to end
// before it opens the store, so the two never run side by side.
class ProcessRelauncher : public Relauncher
{
public:
    bool relaunch() override;
};

// The environment variable that names the instance a relaunched one replaces.
inline constexpr char kRelaunchedFromVariable[] = "CORVANE_RELAUNCHED_FROM";

// In an instance started by a relaunch, waits until the instance it replaces has ended, at
// most `limitMs`; true when it has (or there is none to wait for). The variable is cleared,
// so a later relaunch of this instance names this one.
bool waitForReplacedInstance(int limitMs = 10000);
