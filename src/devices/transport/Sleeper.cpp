/*
 * Cuts a long wait into short sleeps so that a cancel flag is noticed between them, and supplies
 * the shared sleeper that really blocks its thread.
 */
#include "devices/transport/Sleeper.h"

#include <algorithm>
#include <thread>

namespace {

class ThreadSleeper final : public Sleeper
{
public:
    void sleep(std::chrono::microseconds duration) override
    {
        if (duration.count() > 0)
            std::this_thread::sleep_for(duration);
    }
    std::optional<std::chrono::microseconds> now() const override
    {
        return std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
    }
};

} // namespace

bool Sleeper::sleepUnlessCancelled(std::chrono::microseconds duration, const std::atomic<bool> &cancel)
{
    while (duration.count() > 0) {
        if (cancel)
            return false;
        // A wait of 250 ms sleeps 100, 100 and then the remaining 50 ms.
        const std::chrono::microseconds slice = std::min<std::chrono::microseconds>(duration, kCancelPoll);
        sleep(slice);
        duration -= slice;
    }
    // Catches a flag set during the last slice, or before a wait of zero length.
    return !cancel;
}

Sleeper &Sleeper::system()
{
    static ThreadSleeper sleeper;
    return sleeper;
}
