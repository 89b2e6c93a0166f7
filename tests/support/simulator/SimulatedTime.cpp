/*
 * Computes simulated time as an offset, plus the steady time since m_origin when charged.
 */
#include "support/simulator/SimulatedTime.h"

void SimulatedClock::setCharged(bool charged)
{
    m_charged = charged;
    // Both modes restart at zero, so moments taken before a switch no longer compare.
    m_origin = std::chrono::steady_clock::now();
    m_offset = Duration{0};
}

SimulatedClock::Duration SimulatedClock::now() const
{
    if (!m_charged)
        return m_offset;
    return std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now() - m_origin) + m_offset;
}

void SimulatedClock::advance(Duration duration)
{
    advanceTo(now() + duration);
}

void SimulatedClock::advanceTo(Duration moment)
{
    const Duration ahead = moment - now();
    if (ahead.count() > 0)
        m_offset += ahead;
}
