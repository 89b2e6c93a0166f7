#pragma once

#include "devices/transport/Sleeper.h"

#include <QList>

// Sleeps not at all and remembers every pause asked for.
class RecordingSleeper : public Sleeper
{
public:
    void sleep(std::chrono::microseconds duration) override { m_pauses.append(duration); }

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
};
