/*
 * Exercises NotificationCenter, one instance shared by the whole process, through observe(),
 * post() and removeObserver(). An observer is tied to a receiver object: a post from the
 * receiver's own thread calls back before post() returns, while a post from another thread is
 * queued to the receiver's event loop. The callbacks capture locals of the test by reference, so
 * each registration has to end with its test, by removal or by destruction of the receiver.
 */
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

class tst_NotificationCenter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void sameThreadObserverRunsDuringPost()
    {
        QObject receiver;
        QList<Notification> seen;
        NotificationCenter::sharedInstance().observe(NotificationName::RefreshData, &receiver,
                                                     [&](const Notification &n) { seen.append(n); });
        NotificationCenter::sharedInstance().post(NotificationName::RefreshData, QStringLiteral("obj"),
                                                  {{QStringLiteral("connect"), true}});
        // No event loop has run since the post, so an entry here proves the callback ran inside
        // post().
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].name, QStringLiteral("refreshData"));
        QCOMPARE(seen[0].object.toString(), QStringLiteral("obj"));
        QCOMPARE(seen[0].userInfo.value(QStringLiteral("connect")).toBool(), true);

        // Other names do not reach it; removal stops delivery.
        NotificationCenter::sharedInstance().post(NotificationName::ReloadData);
        // Removes the receiver for this one name; the form without a name, used further down,
        // drops the receiver altogether.
        NotificationCenter::sharedInstance().removeObserver(&receiver, NotificationName::RefreshData);
        NotificationCenter::sharedInstance().post(NotificationName::RefreshData);
        QCOMPARE(seen.size(), 1);
    }

    void postFromWorkerReachesReceiverThread()
    {
        QObject receiver; // lives on the main thread
        QThread *deliveredOn = nullptr;
        int count = 0;
        NotificationCenter::sharedInstance().observe(NotificationName::ReadDataFinish, &receiver,
                                                     [&](const Notification &) {
                                                         // Runs on the main thread, so the plain int and
                                                         // pointer need no locking.
                                                         deliveredOn = QThread::currentThread();
                                                         ++count;
                                                     });
        std::unique_ptr<QThread> worker(QThread::create(
            [] { NotificationCenter::sharedInstance().post(NotificationName::ReadDataFinish); }));
        worker->start();
        // wait() blocks the main thread without running its event loop. The post is therefore
        // finished, but its delivery is still pending when the count is checked.
        QVERIFY(worker->wait(5000));
        QCOMPARE(count, 0); // not yet: it waits for the main thread's event loop
        // Runs the event loop while it waits, which is what lets the queued delivery through.
        QTRY_COMPARE_WITH_TIMEOUT(count, 1, TestSupport::kPatienceMs);
        QCOMPARE(deliveredOn, QThread::currentThread());
        NotificationCenter::sharedInstance().removeObserver(&receiver);
    }

    void destroyedReceiverGetsNothing()
    {
        // Declared outside the block so that it outlives the receiver and can show a late call.
        int count = 0;
        {
            QObject receiver;
            NotificationCenter::sharedInstance().observe(NotificationName::HistoryReload, &receiver,
                                                         [&](const Notification &) { ++count; });
        }
        NotificationCenter::sharedInstance().post(NotificationName::HistoryReload);
        QCOMPARE(count, 0);

        // Queued to a receiver that is destroyed before its event loop runs: dropped.
        auto receiver = std::make_unique<QObject>();
        NotificationCenter::sharedInstance().observe(NotificationName::HistoryReload, receiver.get(),
                                                     [&](const Notification &) { ++count; });
        std::unique_ptr<QThread> worker(QThread::create(
            [] { NotificationCenter::sharedInstance().post(NotificationName::HistoryReload); }));
        worker->start();
        QVERIFY(worker->wait(5000));
        // The order matters: the worker has finished posting, so a delivery is pending when the
        // receiver dies. processEvents() would then raise the count if that delivery had survived.
        receiver.reset();
        QCoreApplication::processEvents();
        QCOMPARE(count, 0);
    }

    void callbackMayRemoveAnotherObserver()
    {
        QObject first, second;
        int secondCount = 0;
        // Relies on observers being called in the order they registered: the first one removes the
        // second while the same post is still going through them. A post that worked from a list
        // taken at its start, without checking again, would leave secondCount at 1.
        NotificationCenter::sharedInstance().observe(NotificationName::Login, &first, [&](const Notification &) {
            NotificationCenter::sharedInstance().removeObserver(&second);
        });
        NotificationCenter::sharedInstance().observe(NotificationName::Login, &second,
                                                     [&](const Notification &) { ++secondCount; });
        NotificationCenter::sharedInstance().post(NotificationName::Login);
        QCOMPARE(secondCount, 0);
        NotificationCenter::sharedInstance().removeObserver(&first);
    }

    void concurrentPostsAndDestructionAreSafe()
    {
        // Workers post while receivers come and go on the main thread.
        std::atomic<bool> stop{false};
        // The worker posts without pause, so registrations and destructions on the main thread can
        // fall in the middle of a post.
        std::unique_ptr<QThread> worker(QThread::create([&] {
            while (!stop)
                NotificationCenter::sharedInstance().post(NotificationName::ClosePop);
        }));
        worker->start();
        // Each receiver dies at the end of its round, often with deliveries still queued. There is
        // no result to compare; the test passes by getting through all 2000 rounds without a crash
        // or a hang.
        for (int i = 0; i < 2000; ++i) {
            QObject receiver;
            NotificationCenter::sharedInstance().observe(NotificationName::ClosePop, &receiver,
                                                         [](const Notification &) {});
            // Happens in 40 of the 2000 rounds, while the current receiver is still alive, so some
            // deliveries do run and others are dropped with their receiver.
            if (i % 50 == 0)
                QCoreApplication::processEvents();
        }
        // Must be set before wait(), since the worker's loop has no other way to end.
        stop = true;
        QVERIFY(worker->wait(5000));
        QCoreApplication::processEvents();
    }
};

CORVANE_TEST_GUILESS_MAIN(tst_NotificationCenter)
#include "tst_notificationcenter.moc"
