#pragma once

#include <chrono>

// The pauses the loggers need between frames (and the waits between retries) go through a
// sleeper, so the product keeps the loggers' timing while tests replace it and run at full
// speed, counting what would have been slept.
class Sleeper
{
public:
    virtual ~Sleeper() = default;
    // Microseconds: some pauses are shorter than a millisecond (the firmware chunk pace).
    // Durations in milliseconds or seconds convert to it as they are.
    virtual void sleep(std::chrono::microseconds duration) = 0;

    // The real one: blocks the calling thread.
    static Sleeper &system();
};
