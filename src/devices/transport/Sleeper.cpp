#include "devices/transport/Sleeper.h"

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
};

} // namespace

Sleeper &Sleeper::system()
{
    static ThreadSleeper sleeper;
    return sleeper;
}
