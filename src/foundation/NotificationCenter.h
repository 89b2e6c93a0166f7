#pragma once

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>

struct Notification
{
    QString name;
    QVariant object;
    QVariantMap userInfo;
};

// The application's one notification centre. Observers are tied to a receiver object:
// a notification reaches the callback on the receiver's thread (at once when that is the
// posting thread, otherwise through its event loop), and observations end by themselves
// when the receiver is destroyed.
class NotificationCenter
{
public:
    using Callback = std::function<void(const Notification &)>;

    static NotificationCenter &sharedInstance();

    void post(const QString &name, const QVariant &object = {}, const QVariantMap &userInfo = {});
    void observe(const QString &name, QObject *receiver, Callback callback);
    void removeObserver(QObject *receiver);
    void removeObserver(QObject *receiver, const QString &name);

private:
    struct Observation
    {
        quint64 id;
        QObject *receiver;
        Callback callback;
    };

    NotificationCenter() = default;
    void forgetReceiver(QObject *receiver);
    bool isObserving(const QString &name, quint64 id);

    QMutex m_mutex;
    QHash<QString, QList<Observation>> m_observations;
    QHash<QObject *, QMetaObject::Connection> m_destroyWatches;
    quint64 m_nextId = 1;
};
