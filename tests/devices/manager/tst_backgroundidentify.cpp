#include "devices/manager/DeviceMonitor.h"
#include "devices/manager/HotplugSource.h"
#include "devices/manager/QVDeviceManager.h"
#include "foundation/ComplianceMode.h"
#include "foundation/store/LocalStore.h"
#include "support/ScriptedHotplug.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>

using namespace Qt::StringLiterals;

// Identification on a worker: a logger that takes its time to answer never stalls the main
// thread, and reports that arrive meanwhile are handled in their order afterwards.
class TestBackgroundIdentify : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void slowLoggerLeavesTheMainThreadFree()
    {
        StoreTestProfile profile;
        auto *hotplug = new ScriptedHotplug;
        DeviceMonitor monitor{std::unique_ptr<HotplugSource>(hotplug)};
        std::atomic<bool> onMainThread{false};
        // A logger that is slow to answer: it answers once the test has unplugged it.
        QSemaphore answer;
        QVDeviceManager manager({{0x04D8, 0x0133, u"hid"_s}}, [&](qint32, qint32, quint64, quint32 location, const QString &) {
            onMainThread = QThread::currentThread() == qApp->thread();
            if (!onMainThread)
                (void)answer.tryAcquire(1, TestSupport::kPatienceMs);
            auto device = std::make_shared<Device>();
            device->location = qint32(location);
            return device;
        }, &monitor);
        manager.setIdentifyInBackground(true);
        QList<bool> statuses;
        manager.setStatusChangeCallback([&](std::shared_ptr<Device> device) { statuses.append(bool(device)); });
        manager.start();

        hotplug->arrived({0x04D8, 0x0133, 7, u"/dev/hidraw1"_s, true});
        // The report returned before the logger was identified.
        QVERIFY(statuses.isEmpty());
        QVERIFY(!manager.device());
        // Unplugged before identification finished: handled after it, in order.
        hotplug->removed(7);
        answer.release();
        QTRY_COMPARE_WITH_TIMEOUT(statuses, (QList<bool>{true, false}), TestSupport::kPatienceMs);
        QVERIFY(!manager.device());
        QVERIFY(!onMainThread);
    }

    // With the compliance mode on, the connection's audit entry is on disk before the logger is
    // announced. A store busy with a long save (a reading just read) makes that wait, and the
    // wait is the worker's: the main thread turns its loop meanwhile, here to let the store go.
    void connectionAuditWaitsOnTheWorker()
    {
        StoreTestProfile profile;
        QVERIFY(ComplianceMode::switchOn());
        auto *hotplug = new ScriptedHotplug;
        DeviceMonitor monitor{std::unique_ptr<HotplugSource>(hotplug)};
        std::atomic<bool> identified{false};
        QVDeviceManager manager({{0x04D8, 0x0133, u"hid"_s}}, [&](qint32, qint32, quint64, quint32 location, const QString &) {
            auto device = std::make_shared<Device>();
            device->location = qint32(location);
            device->setDeviceName(u"MirEx 1 TH"_s);
            identified = true;
            return device;
        }, &monitor);
        manager.setIdentifyInBackground(true);
        QList<bool> statuses;
        manager.setStatusChangeCallback([&](std::shared_ptr<Device> device) { statuses.append(bool(device)); });
        manager.start();

        QSemaphore letGo;
        std::atomic<bool> letGoInTime{false};
        LocalStore::shared().saveInBackground([&](StoreContext &) {
            letGoInTime = letGo.tryAcquire(1, TestSupport::kPatienceMs);
            return true;
        });
        // A few turns of the loop after the logger was identified: none would come while the
        // main thread waited for the store itself.
        int turns = 0;
        QTimer turn;
        turn.setInterval(5);
        connect(&turn, &QTimer::timeout, this, [&] {
            if (identified && ++turns == 5)
                letGo.release();
        });
        turn.start();
        hotplug->arrived({0x04D8, 0x0133, 7, u"/dev/hidraw1"_s, true});
        QTRY_COMPARE_WITH_TIMEOUT(statuses, QList<bool>{true}, 2 * TestSupport::kPatienceMs);
        QVERIFY(letGoInTime);
        const QList<UserLog> entries = LocalStore::shared().findAll<UserLog>().value;
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().opttype, std::optional<qint16>(1));
        QVERIFY(entries.first().detail.contains(u"MirEx 1 TH"_s));
    }
};

CORVANE_TEST_MAIN(TestBackgroundIdentify)
#include "tst_backgroundidentify.moc"
