#pragma once

#include <chrono>

// The pauses the loggers need between frames (and the waits between retries) go through a
// sleeper, so the product keeps the loggers' timing while tests replace it and run at full
// speed, counting what would have been slept.
class Sleeper
{
public:
    virtual ~Sleeper() = default;
    virtual void sleep(std::chrono::milliseconds duration) = 0;

    // The real one: blocks the calling thread.
    static Sleeper &system();
};
