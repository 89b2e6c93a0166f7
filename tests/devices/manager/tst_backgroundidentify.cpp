#include "devices/manager/DeviceMonitor.h"
#include "devices/manager/HotplugSource.h"
#include "devices/manager/QVDeviceManager.h"
#include "support/ScriptedHotplug.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QSemaphore>
#include <QTest>
#include <QThread>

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
};

CORVANE_TEST_MAIN(TestBackgroundIdentify)
#include "tst_backgroundidentify.moc"
