#pragma once

#include <chrono>

namespace TestSupport {

// How long a test waits for what must happen: far above any run, also on two loaded cores
// under the sanitizers, so that only a condition that is never met fails. Tests wait for a
// condition, never for a fixed time.
inline constexpr int kPatienceMs = 30000;

// The cap tests put on the cloud's time limits: far above any exchange with the local server,
// yet short enough for the few cases that wait for a time-out.
inline constexpr int kCloudTimeLimitMs = 10000;

// Runs the event loop until every timer of at most `interval` started before the call has
// fired: a timer of twice the interval, started now, cannot fire before them. So a test sees
// what such a timer did, or that it did nothing, however slowly the machine runs. False
// when even that timer did not fire within kPatienceMs.
bool passTimersOf(std::chrono::milliseconds interval);

} // namespace TestSupport
