#include "support/simulator/SimulatedTime.h"

#include <thread>

void SimulatedClock::setRealTime(bool realTime)
{
    m_realTime = realTime;
    m_origin = std::chrono::steady_clock::now();
    m_virtual = Duration{0};
}

SimulatedClock::Duration SimulatedClock::now() const
{
    if (m_realTime)
        return std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now() - m_origin);
    return m_virtual;
}

void SimulatedClock::advance(Duration duration)
{
    advanceTo(now() + duration);
}

void SimulatedClock::advanceTo(Duration moment)
{
    if (!m_realTime) {
        if (moment > m_virtual)
            m_virtual = moment;
        return;
    }
    // Sleep most of a long wait and spin the rest: on a busy machine the scheduler wakes a
    // sleeper a few hundred microseconds late, too coarse for charging a millisecond per
    // report precisely.
    constexpr Duration spinMargin{2000};
    const Duration remaining = moment - now();
    if (remaining > spinMargin)
        std::this_thread::sleep_for(remaining - spinMargin);
    while (now() < moment) {
    }
}
