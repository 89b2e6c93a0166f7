#pragma once

#include <QObject>

#include <functional>
#include <memory>

// Runs delayed calls: the real one on the main loop's timers, tests' on a clock of their own.
class DelayScheduler
{
public:
    using Token = quint64;
    virtual ~DelayScheduler() = default;
    virtual Token schedule(int milliseconds, std::function<void()> call) = 0;
    virtual void cancel(Token token) = 0;
    // QTimer on the calling thread's loop.
    static DelayScheduler &timers();
};

// One call, `delay` after the last poke: a burst of pokes runs the call once.
class Debouncer
{
public:
    Debouncer(int delayMs, std::function<void()> call, DelayScheduler *scheduler = nullptr);
    ~Debouncer();
    Debouncer(const Debouncer &) = delete;
    Debouncer &operator=(const Debouncer &) = delete;

    void poke();
    void cancel();
    bool isPending() const { return m_token != 0; }

private:
    int m_delayMs;
    std::function<void()> m_call;
    DelayScheduler *m_scheduler;
    DelayScheduler::Token m_token = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
