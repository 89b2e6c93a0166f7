#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

// Holds a worker thread at one point (a frame reaching a simulated logger) until the test,
// on the main thread, has done what the user does meanwhile (pressed Cancel) and lets it
// go on. No time passes on any clock while it is held, so "during the wait" means the same
// on every machine. Shared: the worker's callback keeps it alive, and the gate lets the
// worker go when the test ends early.
class WorkerGate
{
public:
    static std::shared_ptr<WorkerGate> make() { return std::make_shared<WorkerGate>(); }
    ~WorkerGate() { release(); }

    // Worker thread: notes that it arrived and waits to be let go (at once once released).
    void hold()
    {
        std::unique_lock lock(m_mutex);
        m_reached = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_released; });
    }
    bool reached() const
    {
        std::lock_guard lock(m_mutex);
        return m_reached;
    }
    void release()
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_reached = false;
    bool m_released = false;
};
