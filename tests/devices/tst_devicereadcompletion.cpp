/*
 * Covers the common end of a device read: recomputing statistics, writing the audit entry, working
 * out the time within limits and announcing ReadDataFinish. Device::readData is called directly on
 * devices filled in by hand, so no transport takes part. One test uses a real model to see
 * recomputed figures arrive; the others use an Observed model, which notes requests to recompute
 * instead of running them. Where delivery matters, the read runs on a worker thread while the
 * observer belongs to the test thread, whose event loop has to run before the notification
 * arrives.
 */
#include "devices/Device.h"
#include "devices/DeviceConfig.h"
#include "devices/com/ComModels.h"
#include "devices/comToUsb/ComToUsbModels.h"
#include "devices/statistics/DeviceStatistics.h"
#include "devices/usb/UsbModels.h"
#include "foundation/Constants.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QTest>
#include <QThread>

#include <functional>

namespace {

// A model object whose recomputations are noted instead of run.
template <class Model>
class Observed : public Model
{
public:
    QList<bool> recomputes;
    // The base version is not called, so figures a test sets by hand are still there when the read
    // computes from them.
    void parseShadowDataAgain(bool useInterval) override { recomputes.append(useInterval); }
};

// Hides the model type: the device is reached through its base class, while recomputes reads the
// list that only Observed<Model> has. Each call returns a copy of the list as it stands at that
// moment.
struct Probe
{
    std::shared_ptr<Device> device;
    std::function<QList<bool>()> recomputes;
};

template <class Model>
Probe probe()
{
    auto device = std::make_shared<Observed<Model>>();
    return {device, [device] { return device->recomputes; }};
}

using Factory = Probe (*)();

DeviceDataRecord sampleAt(const QDateTime &date)
{
    DeviceDataRecord record;
    record.date = date;
    record.Temperature = 5.0f;
    return record;
}

} // namespace

// The function pointer type has to be a metatype to serve as a test column, and the macro has to
// stand outside the namespace.
Q_DECLARE_METATYPE(Factory)
using BoolList = QList<bool>;

class tst_DeviceReadCompletion : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void recomputations_data()
    {
        QTest::addColumn<Factory>("factory");
        QTest::addColumn<bool>("shadow");
        QTest::addColumn<bool>("records");
        QTest::addColumn<BoolList>("expected");
        // Adds three rows per model. A shadow read without records is expected to behave like a
        // plain read, so both take the plain list; for ZI4DadUsb the rows expect {true}, {true}
        // and {true, false}.
        const auto rows = [](const char *name, Factory factory, BoolList plain, BoolList shadowWithRecords) {
            QTest::addRow("%s", name) << factory << false << true << plain;
            QTest::addRow("%s shadow, no records", name) << factory << true << false << plain;
            QTest::addRow("%s shadow with records", name) << factory << true << true << shadowWithRecords;
        };
        // The bridged KQ loggers always recompute twice, first with the interval.
        rows("KQ4T", &probe<KQ4T>, {true, false}, {true, false});
        rows("KQ5T", &probe<KQ5T>, {true, false}, {true, false});
        rows("KQ4THC", &probe<KQ4THC>, {true, false}, {true, false});
        // The Pro models once with the interval, again without for a shadow read.
        rows("ZI4DadUsb", &probe<ZI4DadUsb>, {true}, {true, false});
        rows("ZI4DadHUsb", &probe<ZI4DadHUsb>, {true}, {true, false});
        rows("HDQ6GPro", &probe<HDQ6GPro>, {true}, {true, false});
        // Everything else only after a shadow read that brought records.
        rows("KQ5", &probe<KQ5>, {}, {false});
        rows("KQ4", &probe<KQ4>, {}, {false});
        rows("HDQ_8A", &probe<HDQ_8A>, {}, {false});
        rows("Device", &probe<Device>, {}, {false});
    }
    void recomputations()
    {
        QFETCH(Factory, factory);
        QFETCH(bool, shadow);
        QFETCH(bool, records);
        QFETCH(BoolList, expected);
        const Probe p = factory();
        p.device->isReadShadowData = shadow;
        if (records)
            p.device->RecordList.append(sampleAt(QDateTime::currentDateTime()));
        // The common end of every read, whatever the model's transport reads before it.
        QCOMPARE(p.device->Device::readData(), false);
        // Naming Device:: in the call above selects the common implementation, but
        // parseShadowDataAgain is still dispatched virtually inside it and reaches the Observed
        // override.
        QCOMPARE(p.recomputes(), expected);
    }

    void oneCompletionOnTheReceiverThreadAfterTheStatistics()
    {
        StoreTestProfile profile;
        QSettings().setValue(QStringLiteral("fda"), true); // compliance mode: audited
        const Probe p = probe<KQ4T>();
        const QDateTime start(QDate(2026, 5, 4), QTime(6, 0), Qt::UTC);
        p.device->statistics->StartRecordTime = start;
        p.device->RecordList = {sampleAt(start), sampleAt(start.addSecs(3600))};
        // These survive the read because Observed does not recompute. The records span 3600 s, so
        // the normal time comes to 3600 - 600 - 300 = 2700 for temperature and 3600 - 100 = 3500
        // for humidity.
        p.device->statistics->TH1Times = 600;
        p.device->statistics->TL1Times = 300;
        p.device->statistics->HHTimes = 100;
        // Set beforehand to show that the read ends with the flag cleared, so a cancel does not
        // carry over into the next one.
        p.device->cancelReadData = true;

        QObject mainThreadPage;
        int completions = 0;
        QList<bool> recomputesSeen;
        // Starts at -1 so that an observer that did not run differs from one that found no audit
        // entries.
        qint64 auditEntriesSeen = -1;
        std::shared_ptr<Device> delivered;
        QThread *deliveredOn = nullptr;
        // The observer copies what it sees at the moment of delivery. Reading the same values
        // after the wait would not show that recomputation and audit came before the notification.
        NotificationCenter::sharedInstance().observe(NotificationName::ReadDataFinish, &mainThreadPage,
                                                     [&](const Notification &n) {
                                                         ++completions;
                                                         deliveredOn = QThread::currentThread();
                                                         delivered = n.object.value<DevicePtr>();
                                                         recomputesSeen = p.recomputes();
                                                         auditEntriesSeen = LocalStore::shared().count<UserLog>().value;
                                                     });
        std::unique_ptr<QThread> reader(QThread::create([device = p.device] { device->Device::readData(); }));
        reader->start();
        // wait() blocks this thread without running its event loop, so a delivery queued to it can
        // only happen in the QTRY below.
        QVERIFY(reader->wait(5000));
        QTRY_COMPARE_WITH_TIMEOUT(completions, 1, TestSupport::kPatienceMs);
        // Keeps the event loop running a little longer, so that a second notification would arrive
        // and be counted.
        QTest::qWait(50);
        QCOMPARE(completions, 1);
        QCOMPARE(deliveredOn, QThread::currentThread());
        QCOMPARE(delivered, p.device);
        QCOMPARE(recomputesSeen, (BoolList{true, false}));
        QCOMPARE(auditEntriesSeen, qint64(1));
        const QList<UserLog> entries = LocalStore::shared().findAll<UserLog>().value;
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().opttype, std::optional<qint16>(17));
        QCOMPARE(entries.first().type, std::optional<qint16>(1));
        QCOMPARE(entries.first().detail, localizedString(QStringLiteral("%@读取数据")).replace("%@", "KQ- 4"));
        QCOMPARE(p.device->cancelReadData.load(), false);
        // Time within the limits: the recorded span less the time beyond them.
        QCOMPARE(p.device->statistics->TempNormal, std::optional<qint64>(3600 - 600 - 300));
        QCOMPARE(p.device->statistics->HumiNormal, std::optional<qint64>(3600 - 100));
        NotificationCenter::sharedInstance().removeObserver(&mainThreadPage);
    }

    void completionCarriesRecomputedStatistics()
    {
        // A real read of a bridged KQ logger: the statistics the observer sees are those of
        // the records it receives.
        auto device = std::make_shared<KQ4T>();
        device->config->Interval = 600;
        device->config->TempAlarmHigh1 = 8.0;
        device->config->TempAlarmLow1 = 2.0;
        device->config->DeviceStatus = 9;
        const QDateTime start(QDate(2026, 5, 4), QTime(6, 0), Qt::UTC);
        device->statistics->StartRecordTime = start;
        device->statistics->MaxTemp = 99.9f; // stale, as read from the logger before the records
        // With limits of 2.0 and 8.0, the readings 9.5 and 12.0 lie above the high one and none
        // lies below the low one, so TH1Times must be positive and the maximum 12.0.
        const float temperatures[] = {4.0f, 9.5f, 12.0f, 6.0f};
        for (int i = 0; i < 4; ++i) {
            DeviceDataRecord record = sampleAt(start.addSecs(600 * i));
            record.Temperature = temperatures[i];
            device->RecordList.append(record);
        }
        QObject page;
        // Stays empty until the observer has run and found a maximum, so the wait below covers
        // both.
        std::optional<float> maxSeen;
        NotificationCenter::sharedInstance().observe(NotificationName::ReadDataFinish, &page, [&](const Notification &n) {
            maxSeen = n.object.value<DevicePtr>()->statistics->MaxTemp;
        });
        std::unique_ptr<QThread> reader(QThread::create([device] { device->Device::readData(); }));
        reader->start();
        QVERIFY(reader->wait(5000));
        QTRY_VERIFY_WITH_TIMEOUT(maxSeen.has_value(), TestSupport::kPatienceMs);
        QCOMPARE(*maxSeen, 12.0f);
        QVERIFY(device->statistics->TH1Times.value_or(0) > 0);
        NotificationCenter::sharedInstance().removeObserver(&page);
    }

    void normalTimeOfAnEmptyOrOverrunRecording()
    {
        const Probe empty = probe<HDQ6GPro>();
        // Without records there is no recorded span, and taking 50 s from it would give -50; the
        // normal times must stop at 0.
        empty.device->statistics->TH1Times = 50;
        empty.device->Device::readData();
        QCOMPARE(empty.device->statistics->TempNormal, std::optional<qint64>(0));
        QCOMPARE(empty.device->statistics->HumiNormal, std::optional<qint64>(0));
    }
};

CORVANE_TEST_GUILESS_MAIN(tst_DeviceReadCompletion)
#include "tst_devicereadcompletion.moc"
