#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

#include <memory>

// Runs `work` on the shared thread pool and `then` with its result on the main thread,
// only while `owner` still exists.
template<class Owner, class Work, class Then>
void runInBackground(Owner *owner, Work work, Then then)
{
    QPointer<Owner> guard(owner);
    QThreadPool::globalInstance()->start([guard, work = std::move(work), then = std::move(then)]() mutable {
        auto result = std::make_shared<decltype(work())>(work());
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, result, then = std::move(then)]() mutable {
                if (guard)
                    then(std::move(*result));
            },
            Qt::QueuedConnection);
    });
}
