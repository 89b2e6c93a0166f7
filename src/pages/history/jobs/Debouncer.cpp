/*
 * Delays calls with single-shot timers and, on top of that, collapses a burst of pokes into one
 * call. TimerScheduler keeps its running timers by token, and a Debouncer holds the token of its
 * one pending call, with 0 for none.
 */
#include "pages/history/jobs/Debouncer.h"

#include <QHash>
#include <QPointer>
#include <QTimer>

namespace {

class TimerScheduler : public DelayScheduler
{
public:
    Token schedule(int milliseconds, std::function<void()> call) override
    {
        const Token token = ++m_next;
        auto *timer = new QTimer;
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, timer, [this, token, timer, call = std::move(call)] {
            m_timers.remove(token);
            // The running lambda belongs to this timer's connection, so the timer is not deleted
            // on the spot.
            timer->deleteLater();
            call();
        });
        m_timers.insert(token, timer);
        timer->start(milliseconds);
        return token;
    }
    void cancel(Token token) override
    {
        if (QTimer *timer = m_timers.take(token)) {
            timer->stop();
            timer->deleteLater();
        }
    }

private:
    Token m_next = 0;
    QHash<Token, QTimer *> m_timers;
};

} // namespace

DelayScheduler &DelayScheduler::timers()
{
    static TimerScheduler scheduler;
    return scheduler;
}

Debouncer::Debouncer(int delayMs, std::function<void()> call, DelayScheduler *scheduler)
    : m_delayMs(delayMs)
    , m_call(std::move(call))
    , m_scheduler(scheduler ? scheduler : &DelayScheduler::timers())
{
}

Debouncer::~Debouncer()
{
    *m_alive = false;
    cancel();
}

void Debouncer::poke()
{
    // Each poke restarts the delay: with 300 ms, pokes at 0 and 200 run the call once, at about
    // 500.
    cancel();
    std::weak_ptr<bool> alive = m_alive;
    m_token = m_scheduler->schedule(m_delayMs, [this, alive] {
        if (alive.expired())
            return;
        // Cleared before the call, so that a poke() made inside it keeps its new token.
        m_token = 0;
        m_call();
    });
}

void Debouncer::cancel()
{
    if (m_token != 0) {
        m_scheduler->cancel(m_token);
        m_token = 0;
    }
}
