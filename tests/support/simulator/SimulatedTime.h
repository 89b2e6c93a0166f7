#pragma once

#include "support/RecordingSleeper.h"

#include <chrono>

// The time a simulated logger lives in.
//  - Virtual (the default): only pauses and reply delays move it, without waiting, so that
//    tests check timing exactly and at full speed.
//  - Charged: it follows the steady clock, so the program's own work takes the time it
//    takes, and every wait (a reply delay, a pause) is added to it at once instead of being
//    slept. Benchmarks get the wall time a read would take against a slow logger, without
//    the machine's wake-up delays and without waiting for it.
class SimulatedClock
{
public:
    using Duration = std::chrono::microseconds;

    void setCharged(bool charged);
    bool isCharged() const { return m_charged; }
    Duration now() const;
    // Lets `duration` pass.
    void advance(Duration duration);
    // Lets time pass until `moment`, if it lies ahead.
    void advanceTo(Duration moment);

private:
    bool m_charged = false;
    Duration m_offset{0}; // virtual time, or the waits charged on top of the steady clock
    std::chrono::steady_clock::time_point m_origin = std::chrono::steady_clock::now();
};

// A sleeper whose pauses pass on a simulated clock, noted as a RecordingSleeper notes them.
class SimulatedSleeper : public RecordingSleeper
{
public:
    explicit SimulatedSleeper(SimulatedClock &clock) : m_clock(clock) {}
    void sleep(std::chrono::microseconds duration) override
    {
        RecordingSleeper::sleep(duration);
        m_clock.advance(duration);
    }
    std::optional<std::chrono::microseconds> now() const override { return m_clock.now(); }

private:
    SimulatedClock &m_clock;
};
