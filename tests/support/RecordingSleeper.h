#pragma once

#include "devices/transport/Sleeper.h"

#include <QList>

#include <functional>

// Sleeps not at all and remembers every pause asked for.
class RecordingSleeper : public Sleeper
{
public:
    void sleep(std::chrono::microseconds duration) override
    {
        m_pauses.append(duration);
        if (m_onPause)
            m_onPause(duration);
    }
    // The whole pause is noted as one; what the test does during it (setting the flag,
    // say) decides whether it was cut short.
    bool sleepUnlessCancelled(std::chrono::microseconds duration, const std::atomic<bool> &cancel) override
    {
        sleep(duration);
        return !cancel;
    }
    // Called in every pause, as if it happened while the program slept.
    void setOnPause(std::function<void(std::chrono::microseconds)> onPause) { m_onPause = std::move(onPause); }

    const QList<std::chrono::microseconds> &pauses() const { return m_pauses; }
    std::chrono::microseconds total() const
    {
        std::chrono::microseconds sum{0};
        for (auto p : m_pauses)
            sum += p;
        return sum;
    }
    void clear() { m_pauses.clear(); }

private:
    QList<std::chrono::microseconds> m_pauses;
    std::function<void(std::chrono::microseconds)> m_onPause;
};
