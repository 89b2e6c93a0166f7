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
// itself again with the same arguments, then quits the event loop normally.
class ProcessRelauncher : public Relauncher
{
public:
    bool relaunch() override;
};
