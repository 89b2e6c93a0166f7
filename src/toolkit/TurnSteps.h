#pragma once

#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>

// Work that would hold the window for too long in one go, split into steps that run one per
// turn of the event loop: between two steps the window paints, answers input and runs its
// timers. Only the newest plan counts: start() and cancel() drop the steps of the plan
// before, so a step never applies to a logger that was replaced meanwhile.
//
// Lives on the main thread, as do its steps.
class TurnSteps : public QObject
{
    Q_OBJECT
public:
    using Step = std::function<void()>;

    explicit TurnSteps(QObject *parent = nullptr);

    // Replaces any steps still waiting with `steps`; the first runs in the next turn. A step
    // may start or cancel a plan itself: the steps it replaced do not run.
    void start(QList<Step> steps);
    // Drops the steps still waiting.
    void cancel();
    // Runs the steps still waiting now, in order: for whoever must see their outcome at once.
    void finish();
    bool isPending() const { return !m_steps.isEmpty(); }
    // Counts the plans: it changes with every start() and cancel().
    quint64 generation() const { return m_generation; }

signals:
    // The last step of a plan has run.
    void finished();

private:
    void runNext();

    QList<Step> m_steps;
    QTimer m_turn;
    quint64 m_generation = 0;
};
