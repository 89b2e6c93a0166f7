/*
 * Collects delayed calls by token and runs the due ones in order of time, so tests need no real
 * waiting.
 */
#pragma once

#include "pages/history/jobs/Debouncer.h"

#include <QMap>

// A clock the test moves by hand: calls run when advance() passes their time.
class FakeScheduler : public DelayScheduler
{
public:
    Token schedule(int milliseconds, std::function<void()> call) override
    {
        const Token token = ++m_next;
        m_pending.insert(token, {m_now + milliseconds, std::move(call)});
        return token;
    }
    void cancel(Token token) override { m_pending.remove(token); }

    void advance(qint64 milliseconds)
    {
        const qint64 until = m_now + milliseconds;
        for (;;) {
            auto due = m_pending.end();
            for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
                // The strict comparison keeps the lowest token among equal times, so ties run in
                // the order they were scheduled.
                if (it->at <= until && (due == m_pending.end() || it->at < due->at))
                    due = it;
            }
            if (due == m_pending.end())
                break;
            m_now = due->at;
            std::function<void()> call = std::move(due->call);
            // Removed before it runs, because the call may schedule or cancel others. With
            // advance(100) from 0, a call at 30 that schedules 50 more still runs that one at 80.
            m_pending.erase(due);
            call();
        }
        m_now = until;
    }
    int pending() const { return int(m_pending.size()); }

private:
    struct Call
    {
        qint64 at;
        std::function<void()> call;
    };
    Token m_next = 0;
    qint64 m_now = 0;
    QMap<Token, Call> m_pending;
};
