#pragma once

#include <QDateTime>

#include <atomic>
#include <chrono>
#include <optional>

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
    // A long wait the user may cut short: `cancel` is looked at every kCancelPoll at most.
    // False when it was set before the wait was over.
    virtual bool sleepUnlessCancelled(std::chrono::microseconds duration, const std::atomic<bool> &cancel);
    static constexpr std::chrono::milliseconds kCancelPoll{100};
    // The clock the pauses pass on, for waits bounded in time whatever arrives meanwhile: the
    // steady clock for the real one, a simulated clock in tests. Nothing for sleepers that
    // keep no time; a wait then adds up its own slices.
    virtual std::optional<std::chrono::microseconds> now() const { return std::nullopt; }
    // The same clock as a time point, for waits that count from one (the serial exchanges):
    // the steady clock, or the one a test drives, so that the waits bounded in time (a line
    // that never goes quiet) end on it too.
    virtual std::chrono::steady_clock::time_point steadyNow() const { return std::chrono::steady_clock::now(); }
    // This computer's local time, what a logger's clock is set to: the system's for the real
    // one; in tests, a date of the test's own counted on with the clock the pauses pass on,
    // so that what a run writes is the same on any day.
    virtual QDateTime localNow() const { return QDateTime::currentDateTime(); }

    // The real one: blocks the calling thread.
    static Sleeper &system();
};
