#pragma once

#include "support/RecordingSleeper.h"

#include <chrono>

// The time a simulated logger lives in. Virtual by default: pauses and reply delays advance
// it without waiting, so that tests check timing exactly and at full speed. In real time it
// follows the steady clock and waits are spent, for benchmarks.
class SimulatedClock
{
public:
    using Duration = std::chrono::microseconds;

    void setRealTime(bool realTime);
    bool isRealTime() const { return m_realTime; }
    Duration now() const;
    // Lets `duration` pass: advances the virtual time, or waits on the wall clock.
    void advance(Duration duration);
    // Lets time pass until `moment`, if it lies ahead.
    void advanceTo(Duration moment);

private:
    bool m_realTime = false;
    Duration m_virtual{0};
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

private:
    SimulatedClock &m_clock;
};
