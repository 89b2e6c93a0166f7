/*
 * Delivers named notifications to callbacks, each tied to a receiver object and run on that
 * object's thread. One mutex guards both the observations and the watches on receivers'
 * destruction. post() queues calls for other threads while holding it, but copies those for its
 * own thread and runs them after release, since callbacks may come back into this class.
 */
#include "foundation/NotificationCenter.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <QPointer>
#include <QThread>

#include <algorithm>

NotificationCenter &NotificationCenter::sharedInstance()
{
    static NotificationCenter *instance = new NotificationCenter;
    return *instance;
}

// Registering twice is not merged: the same receiver and name then get two calls for each post. A
// missing receiver or an empty callback is ignored.
void NotificationCenter::observe(const QString &name, QObject *receiver, Callback callback)
{
    if (!receiver || !callback)
        return;
    QMutexLocker lock(&m_mutex);
    m_observations[name].append({m_nextId++, receiver, std::move(callback)});
    // One watch serves all of a receiver's observations, whatever their names.
    if (!m_destroyWatches.contains(receiver)) {
        // Direct: runs in the destroying thread before the receiver's memory goes, and
        // waits for a post that is handing it a notification right now.
        m_destroyWatches.insert(receiver, QObject::connect(receiver, &QObject::destroyed, receiver,
                                                           [this, receiver] { forgetReceiver(receiver); },
                                                           Qt::DirectConnection));
    }
}

void NotificationCenter::removeObserver(QObject *receiver)
{
    forgetReceiver(receiver);
}

void NotificationCenter::removeObserver(QObject *receiver, const QString &name)
{
    QMutexLocker lock(&m_mutex);
    auto it = m_observations.find(name);
    if (it == m_observations.end())
        return;
    it->removeIf([receiver](const Observation &o) { return o.receiver == receiver; });
    if (it->isEmpty())
        m_observations.erase(it);
}

// Takes the mutex itself, so it must be called without it. The number tells an observation from a
// later one by the same receiver: one removed and registered again during a post has a new number
// and is not called by that post.
bool NotificationCenter::isObserving(const QString &name, quint64 id)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_observations.constFind(name);
    return it != m_observations.constEnd()
           && std::any_of(it->cbegin(), it->cend(), [id](const Observation &o) { return o.id == id; });
}

// Serves both an explicit removal and the receiver's destruction. Names left without observers are
// dropped, and erase() gives the next position, so the loop advances only when it keeps an entry.
void NotificationCenter::forgetReceiver(QObject *receiver)
{
    QMutexLocker lock(&m_mutex);
    for (auto it = m_observations.begin(); it != m_observations.end();) {
        it->removeIf([receiver](const Observation &o) { return o.receiver == receiver; });
        it = it->isEmpty() ? m_observations.erase(it) : std::next(it);
    }
    // The watch goes with the last observations; a later observe() by the same receiver then sets
    // up a fresh one.
    if (auto watch = m_destroyWatches.find(receiver); watch != m_destroyWatches.end()) {
        QObject::disconnect(*watch);
        m_destroyWatches.erase(watch);
    }
}

void NotificationCenter::post(const QString &name, const QVariant &object, const QVariantMap &userInfo)
{
    const Notification notification{name, object, userInfo};
    // A copy of what a call needs, since the list may change once the mutex is released. The
    // QPointer turns null if an earlier callback destroys the receiver.
    struct Local
    {
        quint64 id;
        QPointer<QObject> receiver;
        Callback callback;
    };
    QList<Local> local;
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_observations.constFind(name);
        if (it == m_observations.constEnd())
            return;
        QThread *const current = QThread::currentThread();
        for (const Observation &o : *it) {
            // The receiver's thread is compared at the time of the post, so a receiver moved to
            // another thread since observe() is still called on its present one.
            if (o.receiver->thread() == current) {
                local.append({o.id, o.receiver, o.callback});
            } else {
                // Queued on the receiver: Qt drops the call if the receiver is gone first.
                QMetaObject::invokeMethod(
                    o.receiver, [callback = o.callback, notification] { callback(notification); },
                    Qt::QueuedConnection);
            }
        }
    }
    // Same-thread observers run now, outside the lock, so that they may post or observe.
    for (const Local &o : std::as_const(local)) {
        // An earlier callback may have removed this observation.
        if (o.receiver && isObserving(name, o.id))
            o.callback(notification);
    }
}
