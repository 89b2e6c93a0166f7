#include "devices/com/ComDevice.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/serial/VirtualSerialRig.h"

#include <QTest>

#include <functional>

using SerialFault = SerialLoggerSimulator::Fault;
using RawSamples = QList<SerialLoggerSimulator::RawSample>;

// Named, and named in full where used: the suites of a folder may be compiled together, and
// another opens its own helpers' namespace.
namespace comretries {

constexpr quint8 kGroupCode = 0x02;

std::optional<float> sampleValue(qint16 raw)
{
    return raw == 8888 ? std::nullopt : std::optional<float>(float(raw) / 10.0f);
}

// Receives the progress of a read and may act on it (change the logger).
class ProgressLog : public DeviceDelegate
{
public:
    void readDataProgress(qint64, qint64 current) override
    {
        if (onProgress)
            onProgress(current);
    }
    void readDataNote(const QString &note) override { notes.append(note); }
    QStringList notes;
    std::function<void(qint64)> onProgress;
};

// Counts the end-of-read notifications for one device.
class FinishCount : public QObject
{
public:
    explicit FinishCount(const DevicePtr &device)
    {
        NotificationCenter::sharedInstance().observe(NotificationName::ReadDataFinish, this,
                                                     [this, device](const Notification &n) {
                                                         if (n.object.value<DevicePtr>() == device)
                                                             ++count;
                                                     });
    }
    int count = 0;
};

} // namespace comretries

// The record read's retries: empty and unusable group replies, one counter for the whole
// read, short groups read again. Every empty reply costs the request's whole wait and every
// bad one the wait for the line to go quiet, so they play on a virtual clock, at the
// program's own waits, in milliseconds and the same on any machine; the whole read over a
// real terminal is tst_comread's.
class TestComRetries : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void retryCounter_data();
    void retryCounter();
    void shortGroups_data();
    void shortGroups();

private:
    std::unique_ptr<StoreTestProfile> m_profile;
};

void TestComRetries::initTestCase()
{
    TestSupport::initTestApplication();
    m_profile = std::make_unique<StoreTestProfile>();
}

void TestComRetries::retryCounter_data()
{
    QTest::addColumn<QList<int>>("faults"); // met by group 0, in order
    QTest::addColumn<bool>("later");        // one more empty reply at group 2
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<int>("retriesMade"); // as the failure tells them
    const int empty = int(SerialFault::NoAnswer);
    const int badSum = int(SerialFault::BadSum);
    QTest::newRow("5 empty replies pass") << QList<int>(5, empty) << false << true << 0;
    QTest::newRow("the 6th empty reply fails") << QList<int>(6, empty) << false << false << 5;
    QTest::newRow("6 bad sums pass") << QList<int>(6, badSum) << false << true << 0;
    QTest::newRow("the 7th bad sum fails") << QList<int>(7, badSum) << false << false << 6;
    QTest::newRow("one counter: 5 empty, then 1 bad sum pass")
        << (QList<int>(5, empty) << badSum) << false << true << 0;
    QTest::newRow("one counter: 5 empty, then 2 bad sums fail")
        << (QList<int>(5, empty) << badSum << badSum) << false << false << 6;
    QTest::newRow("one counter for the whole read: a later empty reply fails") << QList<int>(5, empty) << true
                                                                               << false << 5;
}

void TestComRetries::retryCounter()
{
    QFETCH(QList<int>, faults);
    QFETCH(bool, later);
    QFETCH(bool, succeeds);
    QFETCH(int, retriesMade);
    VirtualSerialRig rig(QStringLiteral("KQ4HC"));
    rig.simulator.setSamples(SerialLoggerSimulator::rampSamples(250));
    QVERIFY(rig.connectAndIdentify());
    for (int fault : std::as_const(faults))
        rig.simulator.injectFault(comretries::kGroupCode, SerialFault(fault));
    comretries::ProgressLog progress;
    progress.onProgress = [&](qint64 current) {
        if (later && current == 150)
            rig.simulator.injectFault(comretries::kGroupCode, SerialFault::NoAnswer);
    };
    rig.device->setDelegate(&progress);
    comretries::FinishCount finished(rig.device);

    QCOMPARE(rig.device->readData(), succeeds);
    QCOMPARE(rig.device->RecordList.size(), succeeds ? 250 : later ? 200 : 0);
    // A failed read ends without the statistics and without the end-of-read notification,
    // keeps what it read and says it is not the whole recording.
    QCOMPARE(finished.count, succeeds ? 1 : 0);
    QCOMPARE(rig.device->readExtent, succeeds ? Device::ReadExtent::Whole : Device::ReadExtent::Failed);
    const QString why = rig.device->readError();
    QVERIFY2(succeeds ? why.isEmpty()
                      : why.contains(QStringLiteral("读取的%1次重试已用完").arg(retriesMade))
                            && why.contains(QStringLiteral("250条记录中的%1条").arg(later ? 200 : 0)),
             qPrintable(why));
    // Replies given up as lost make the groups after them be asked for twice, until two agree.
    if (succeeds)
        QVERIFY(rig.simulator.framesWithCode(comretries::kGroupCode).size() >= faults.size() + 3);
    else if (!later) // every try of the first group is a request: the first and its retries
        QCOMPARE(rig.simulator.framesWithCode(comretries::kGroupCode).size(), retriesMade + 1);

    // The progress window tells every retry while the read waits, and takes the line away
    // once a group has come after them.
    QStringList told;
    for (int retry = 1; retry <= std::min<int>(faults.size(), succeeds ? 6 : retriesMade); ++retry) {
        const bool silent = faults[retry - 1] == int(SerialFault::NoAnswer);
        told.append(silent ? QStringLiteral("没有应答，正在重试（第%1次，共5次）").arg(retry)
                           : QStringLiteral("应答不可用，正在重试（第%1次，共6次）").arg(retry));
    }
    if (succeeds || later)
        told.append(QString());
    // The waits for the line to settle are named while they last (for a late reply, or for
    // the line to go quiet after a bad one), and the retry's note comes back after them.
    QStringList retryNotes;
    const QString port = rig.line->path();
    const QStringList settling = {QStringLiteral("正在等待%1发完迟到的应答").arg(port),
                                  QStringLiteral("正在等待%1的线路安静下来").arg(port)};
    for (const QString &note : std::as_const(progress.notes)) {
        if (!settling.contains(note) && (retryNotes.isEmpty() || retryNotes.last() != note))
            retryNotes.append(note);
    }
    QCOMPARE(retryNotes, told);
}

void TestComRetries::shortGroups_data()
{
    QTest::addColumn<int>("shortReplies");
    QTest::addColumn<int>("held"); // samples the logger holds of the 250 it reports
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<int>("records");
    QTest::newRow("a short group is read again") << 1 << 250 << true << 250;
    QTest::newRow("short groups to the end: no samples") << 7 << 250 << false << 0;
    QTest::newRow("the last group lacks samples: none invented") << 0 << 240 << false << 200;
}

void TestComRetries::shortGroups()
{
    QFETCH(int, shortReplies);
    QFETCH(int, held);
    QFETCH(bool, succeeds);
    QFETCH(int, records);
    VirtualSerialRig rig(QStringLiteral("KQ4HC"));
    const RawSamples samples = SerialLoggerSimulator::rampSamples(held);
    rig.simulator.setSamples(samples);
    rig.simulator.setReportedCount(250);
    QVERIFY(rig.connectAndIdentify());
    rig.simulator.injectFault(comretries::kGroupCode, SerialFault::ShortReply, shortReplies);

    QCOMPARE(rig.device->readData(), succeeds);
    QCOMPARE(rig.device->readExtent, succeeds ? Device::ReadExtent::Whole : Device::ReadExtent::Failed);
    QCOMPARE(rig.device->readError().isEmpty(), succeeds);
    const DeviceDataRecordList &read = rig.device->RecordList;
    QCOMPARE(read.size(), records);
    for (qsizetype i = 0; i < read.size(); ++i)
        QCOMPARE(read[i].Temperature, comretries::sampleValue(samples[i].temperature));
}

CORVANE_TEST_GUILESS_MAIN(TestComRetries)
#include "tst_comretries.moc"
