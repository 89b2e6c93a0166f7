#include "toolkit/TurnSteps.h"

#include <utility>

TurnSteps::TurnSteps(QObject *parent)
    : QObject(parent)
{
    // A timer of 0 fires once per turn, after the events and timers already due: the window
    // keeps answering between the steps.
    m_turn.setInterval(0);
    connect(&m_turn, &QTimer::timeout, this, &TurnSteps::runNext);
}

void TurnSteps::start(QList<Step> steps)
{
    ++m_generation;
    m_steps = std::move(steps);
    if (m_steps.isEmpty()) {
        m_turn.stop();
        emit finished();
        return;
    }
    m_turn.start();
}

void TurnSteps::cancel()
{
    ++m_generation;
    m_steps.clear();
    m_turn.stop();
}

void TurnSteps::finish()
{
    while (!m_steps.isEmpty())
        runNext();
}

void TurnSteps::runNext()
{
    if (m_steps.isEmpty()) {
        m_turn.stop();
        return;
    }
    const quint64 plan = m_generation;
    const Step step = m_steps.takeFirst();
    step();
    // The step started or cancelled a plan of its own: that one goes on.
    if (plan != m_generation)
        return;
    if (m_steps.isEmpty()) {
        m_turn.stop();
        emit finished();
    }
}
