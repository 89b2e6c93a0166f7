/*
 * Checks how reachability reports become a current status and posted change notifications, and how
 * Qt's network information maps to that status. A scripted source feeds the service through the
 * event loop, an observer collects the posted pairs, and the tests compare them with what was fed
 * in. The service is one shared object, so the check of its state before monitoring has to come
 * first, and each start is expected to reset it to -1.
 */
#include "cloud/OMBNetworkStatusService.h"
#include "cloud/QtReachabilitySource.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "support/SuiteMain.h"
#include "support/Waits.h"

#include <QTest>
#include <QTimer>

namespace {

// Reports the statuses it is given, one per turn of the event loop.
class SequenceSource : public ReachabilitySource
{
public:
    explicit SequenceSource(QList<int> statuses)
        : m_statuses(std::move(statuses))
    {
    }
    void start(Report report) override
    {
        // The delays grow by one millisecond each, which keeps the reports in list order. Each
        // timer copies the callback and its status and so does not depend on this source staying
        // alive.
        for (int i = 0; i < m_statuses.size(); ++i)
            QTimer::singleShot(i, [report, status = m_statuses[i]] { report(status); });
    }

private:
    QList<int> m_statuses;
};

} // namespace

class tst_NetworkStatus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Before anything starts the monitor.
        QCOMPARE(OMBNetworkStatusService::sharedInstance()->getCurrentNetworkStatus(), 0);
        NotificationCenter::sharedInstance().observe(QString(NotificationName::NetworkChange), this,
                                                     [this](const Notification &n) {
                                                         // The notification carries the previous status and
                                                         // then the new one.
                                                         const QVariantList pair = n.object.toList();
                                                         m_posted.append({pair.value(0).toInt(), pair.value(1).toInt()});
                                                     });
    }

    void init() { m_posted.clear(); }

    void sequences_data()
    {
        QTest::addColumn<QList<int>>("reports");
        QTest::addColumn<QList<QList<int>>>("posted");
        // -1 stands before the first report, so even the first status is posted as a change from
        // it.
        QTest::newRow("launch on a wired network") << QList<int>{2} << QList<QList<int>>{{-1, 2}};
        QTest::newRow("cable pulled") << QList<int>{2, 0} << QList<QList<int>>{{-1, 2}, {2, 0}};
        QTest::newRow("cable back") << QList<int>{0, 2} << QList<QList<int>>{{-1, 0}, {0, 2}};
        QTest::newRow("repeats are posted") << QList<int>{1, 1} << QList<QList<int>>{{-1, 1}, {1, 1}};
    }

    void sequences()
    {
        QFETCH(QList<int>, reports);
        QFETCH(QList<QList<int>>, posted);
        OMBNetworkStatusService *service = OMBNetworkStatusService::sharedInstance();
        service->setSource(std::make_unique<SequenceSource>(reports));
        service->startMonitor();
        // An earlier row may have ended at 2, so this shows the reset. No report can have come
        // yet, because the timers need the event loop.
        QCOMPARE(service->getCurrentNetworkStatus(), -1);
        QTRY_COMPARE_WITH_TIMEOUT(m_posted.size(), posted.size(), TestSupport::kPatienceMs);
        QCOMPARE(m_posted, posted);
        QCOMPARE(service->getCurrentNetworkStatus(), reports.last());
    }

    // Without a backend the desktop's reachability reads as unknown, not as offline.
    void qtAdapter_data()
    {
        using R = QNetworkInformation::Reachability;
        using M = QNetworkInformation::TransportMedium;
        QTest::addColumn<std::optional<R>>("reachability");
        QTest::addColumn<M>("medium");
        QTest::addColumn<int>("status");
        QTest::newRow("no backend") << std::optional<R>() << M::Unknown << -1;
        QTest::newRow("unknown") << std::optional<R>(R::Unknown) << M::Ethernet << -1;
        QTest::newRow("offline") << std::optional<R>(R::Disconnected) << M::Unknown << 0;
        // Reaching the local network alone counts as offline, wired or not.
        QTest::newRow("local network only") << std::optional<R>(R::Local) << M::Ethernet << 0;
        QTest::newRow("online wired") << std::optional<R>(R::Online) << M::Ethernet << 2;
        // Wifi gives 2 like a cable; of the online rows only cellular gives 1.
        QTest::newRow("online wifi") << std::optional<R>(R::Online) << M::WiFi << 2;
        QTest::newRow("online cellular") << std::optional<R>(R::Online) << M::Cellular << 1;
    }

    void qtAdapter()
    {
        QFETCH(std::optional<QNetworkInformation::Reachability>, reachability);
        QFETCH(QNetworkInformation::TransportMedium, medium);
        QFETCH(int, status);
        QCOMPARE(QtReachabilitySource::statusFor(reachability, medium), status);
    }

    // Whatever backend this machine has, the adapter reports once, soon after starting.
    void qtAdapterReportsOnce()
    {
        QtReachabilitySource source;
        QList<int> reports;
        source.start([&](int status) { reports.append(status); });
        // The first report must not come from inside start(), so a caller can finish its own
        // set-up before being called back.
        QVERIFY(reports.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!reports.isEmpty(), TestSupport::kPatienceMs);
        QVERIFY(reports.first() >= -1 && reports.first() <= 2);
    }

private:
    QList<QList<int>> m_posted;
};

CORVANE_TEST_MAIN(tst_NetworkStatus)
#include "tst_networkstatus.moc"
