#include "devices/DeviceConfig.h"
#include "devices/com/ComDevice.h"
#include "devices/statistics/DeviceStatistics.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/serial/ReadWatch.h"
#include "support/serial/VirtualSerialRig.h"

#include <QTest>

#include <functional>

using SerialFault = SerialLoggerSimulator::Fault;
using RawSamples = QList<SerialLoggerSimulator::RawSample>;

// Named, and named in full where used: the suites of a folder may be compiled together, and
// another opens its own helpers' namespace.
namespace comreadfaults {

constexpr quint8 kGroupCode = 0x02;

std::optional<float> sampleValue(qint16 raw)
{
    return raw == 8888 ? std::nullopt : std::optional<float>(float(raw) / 10.0f);
}

// `count` samples whose groups never repeat one another (a group equal to one before it is
// asked for twice: it may be that one sent again).
RawSamples unrepeatedSamples(int count)
{
    RawSamples samples;
    for (int i = 0; i < count; ++i)
        samples.append({qint16(i % 20000 - 9000), qint16(300 + i % 600)});
    return samples;
}

} // namespace comreadfaults

// What a serial read does when the logger's replies fail it: settings and statistics
// replies missing, unmarked or cut short, a read whose record count never came, the record
// groups' retries (empty and unusable replies, one counter for the whole read), short
// groups read again, and a count beyond what a one-byte group index reaches. Every empty
// reply costs the request's whole wait, every bad one the wait for the line to go quiet and
// every group its exchange, so they play on a virtual clock, at the program's own waits, in
// milliseconds and the same on any machine; the whole reads over a real terminal are
// tst_comread's.
class TestComReadFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void refusedReplies_data();
    void refusedReplies();
    void unknownRecordCountFailsTheRead_data();
    void unknownRecordCountFailsTheRead();
    void retryCounter_data();
    void retryCounter();
    void shortGroups_data();
    void shortGroups();
    void groupIndexStaysWithinOneByte();
    void progressCarriesTheTotalFromTheStart_data();
    void progressCarriesTheTotalFromTheStart();

private:
    std::unique_ptr<StoreTestProfile> m_profile;
};

void TestComReadFaults::initTestCase()
{
    TestSupport::initTestApplication();
    m_profile = std::make_unique<StoreTestProfile>();
}

void TestComReadFaults::refusedReplies_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("fault");
    QTest::addColumn<bool>("settingsRead");
    QTest::addColumn<bool>("statisticsRead");
    QTest::newRow("no settings reply") << 0x06 << int(SerialFault::NoAnswer) << false << true;
    QTest::newRow("settings reply without its marker") << 0x06 << int(SerialFault::WrongStatus) << false << true;
    QTest::newRow("settings reply cut to one byte") << 0x06 << int(SerialFault::ShortReply) << false << true;
    QTest::newRow("no statistics reply") << 0x01 << int(SerialFault::NoAnswer) << true << false;
    QTest::newRow("statistics reply without its marker") << 0x01 << int(SerialFault::WrongStatus) << true << false;
    QTest::newRow("statistics reply cut to one byte") << 0x01 << int(SerialFault::ShortReply) << true << false;
    // The settings of the first reply stay; the read still counts.
    QTest::newRow("no additional settings") << 0x0C << int(SerialFault::NoAnswer) << true << true;
    QTest::newRow("additional settings cut to one byte") << 0x0C << int(SerialFault::ShortReply) << true << true;
}

void TestComReadFaults::refusedReplies()
{
    QFETCH(int, code);
    QFETCH(int, fault);
    QFETCH(bool, settingsRead);
    QFETCH(bool, statisticsRead);
    VirtualSerialRig rig(QStringLiteral("HDQ6"));
    QVERIFY(rig.connect());
    rig.simulator.injectFault(quint8(code), SerialFault(fault));

    const DeviceConfig before = *rig.device->config;
    QCOMPARE(rig.device->readSetting(), settingsRead);
    if (!settingsRead) {
        // Nothing of a reply that was refused reaches the settings, and the reason names the port.
        QCOMPARE(rig.device->config->Interval, before.Interval);
        QCOMPARE(rig.device->config->station, before.station);
        QVERIFY2(rig.device->lastError().contains(QStringLiteral("读取%1的参数").arg(rig.line->path())),
                 qPrintable(rig.device->lastError()));
    }
    QCOMPARE(rig.device->readStatistics(), statisticsRead);
    QCOMPARE(rig.device->statistics->RecordCount, statisticsRead ? std::optional<qint64>(0) : std::nullopt);
    if (!statisticsRead)
        QVERIFY2(rig.device->lastError().contains(QStringLiteral("读取%1的统计数据").arg(rig.line->path())),
                 qPrintable(rig.device->lastError()));
    if (code == 0x0C) {
        QCOMPARE(rig.device->config->IntervalShortened, std::optional<qint64>(49));
        QCOMPARE(rig.device->config->sensorType, std::nullopt);
        QCOMPARE(rig.device->statistics->MaxTemp, std::nullopt);
    }
}

void TestComReadFaults::unknownRecordCountFailsTheRead_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no statistics reply") << int(SerialFault::NoAnswer) << QStringLiteral("没有应答");
    QTest::newRow("statistics reply cut short") << int(SerialFault::ShortReply)
                                                << QStringLiteral("统计数据应答只有1字节，少于其格式读取的10字节");
}

void TestComReadFaults::unknownRecordCountFailsTheRead()
{
    // As at plug-in: the settings arrive, the statistics do not. The logger holds 300
    // samples; it must not read as an empty recording.
    QFETCH(int, fault);
    QFETCH(QString, reason);
    VirtualSerialRig rig(QStringLiteral("KQ4HC"));
    rig.simulator.setSamples(SerialLoggerSimulator::rampSamples(300));
    QVERIFY(rig.connect());
    rig.simulator.injectFault(0x01, SerialFault(fault));
    QVERIFY(rig.device->readSetting());
    QVERIFY(!rig.device->readStatistics());
    ReadFinishCount finished(rig.device);

    QVERIFY(!rig.device->readData());
    QCOMPARE(rig.device->readExtent, Device::ReadExtent::Failed);
    QVERIFY(rig.device->isPartialRead());
    const QString why = rig.device->readError();
    QVERIFY2(why.contains(QStringLiteral("记录数未知")) && why.contains(reason)
                 && why.contains(rig.line->path()),
             qPrintable(why));
    QVERIFY(rig.device->RecordList.isEmpty());
    QVERIFY(rig.simulator.framesWithCode(comreadfaults::kGroupCode).isEmpty());
    QCOMPARE(finished.count, 0);

    // Once the statistics arrive the same logger reads whole.
    QVERIFY(rig.device->readStatistics());
    QVERIFY(rig.device->readData());
    QCOMPARE(rig.device->RecordList.size(), 300);
    QCOMPARE(rig.device->readExtent, Device::ReadExtent::Whole);
    QVERIFY(rig.device->readError().isEmpty());
}

void TestComReadFaults::retryCounter_data()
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

void TestComReadFaults::retryCounter()
{
    QFETCH(QList<int>, faults);
    QFETCH(bool, later);
    QFETCH(bool, succeeds);
    QFETCH(int, retriesMade);
    VirtualSerialRig rig(QStringLiteral("KQ4HC"));
    rig.simulator.setSamples(SerialLoggerSimulator::rampSamples(250));
    QVERIFY(rig.connectAndIdentify());
    for (int fault : std::as_const(faults))
        rig.simulator.injectFault(comreadfaults::kGroupCode, SerialFault(fault));
    ReadProgressLog progress;
    progress.onProgress = [&](qint64 current) {
        if (later && current == 150)
            rig.simulator.injectFault(comreadfaults::kGroupCode, SerialFault::NoAnswer);
    };
    rig.device->setDelegate(&progress);
    ReadFinishCount finished(rig.device);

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
        QVERIFY(rig.simulator.framesWithCode(comreadfaults::kGroupCode).size() >= faults.size() + 3);
    else if (!later) // every try of the first group is a request: the first and its retries
        QCOMPARE(rig.simulator.framesWithCode(comreadfaults::kGroupCode).size(), retriesMade + 1);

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

void TestComReadFaults::shortGroups_data()
{
    QTest::addColumn<int>("shortReplies");
    QTest::addColumn<int>("held"); // samples the logger holds of the 250 it reports
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<int>("records");
    QTest::newRow("a short group is read again") << 1 << 250 << true << 250;
    QTest::newRow("short groups to the end: no samples") << 7 << 250 << false << 0;
    QTest::newRow("the last group lacks samples: none invented") << 0 << 240 << false << 200;
}

void TestComReadFaults::shortGroups()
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
    rig.simulator.injectFault(comreadfaults::kGroupCode, SerialFault::ShortReply, shortReplies);

    QCOMPARE(rig.device->readData(), succeeds);
    QCOMPARE(rig.device->readExtent, succeeds ? Device::ReadExtent::Whole : Device::ReadExtent::Failed);
    QCOMPARE(rig.device->readError().isEmpty(), succeeds);
    const DeviceDataRecordList &read = rig.device->RecordList;
    QCOMPARE(read.size(), records);
    for (qsizetype i = 0; i < read.size(); ++i)
        QCOMPARE(read[i].Temperature, comreadfaults::sampleValue(samples[i].temperature));
}

void TestComReadFaults::groupIndexStaysWithinOneByte()
{
    // 300 groups of 100 would need group indexes beyond 255; the index would wrap and the
    // first groups' samples would be read again as later ones. No KQ-4 reports that many (its
    // statistics would be refused as no reply of it): the count is the read's to guard.
    VirtualSerialRig rig(QStringLiteral("KQ4"));
    const RawSamples samples = comreadfaults::unrepeatedSamples(30000);
    rig.simulator.setSamples(samples);
    rig.simulator.setReportedCount(16000);
    QVERIFY(rig.connectAndIdentify());
    rig.device->statistics->RecordCount = 30000;
    QVERIFY(rig.device->readData());

    QCOMPARE(rig.simulator.framesWithCode(comreadfaults::kGroupCode).size(), 256);
    QCOMPARE(rig.device->RecordList.size(), 25600);
    QCOMPARE(rig.device->RecordList.last().Temperature, comreadfaults::sampleValue(samples[25599].temperature));
    // What could not be asked for is missing, and the read says so.
    QCOMPARE(rig.device->readExtent, Device::ReadExtent::AddressRangeEnd);
    QVERIFY2(rig.device->readError().contains(QStringLiteral("30000条记录中的25600条")),
             qPrintable(rig.device->readError()));
}

void TestComReadFaults::progressCarriesTheTotalFromTheStart_data()
{
    QTest::addColumn<int>("held");
    QTest::addColumn<bool>("silent"); // the logger never answers a group request
    QTest::newRow("whole read") << 250 << false;
    QTest::newRow("first group never answered") << 250 << true;
    QTest::newRow("nothing recorded") << 0 << false;
}

// The record count is known from the statistics before the first group is asked for: the
// progress window shows "0/N" from the start, also while a silent logger is asked again,
// never "0/0" until records come.
void TestComReadFaults::progressCarriesTheTotalFromTheStart()
{
    QFETCH(int, held);
    QFETCH(bool, silent);
    VirtualSerialRig rig(QStringLiteral("KQ4HC"));
    rig.simulator.setSamples(comreadfaults::unrepeatedSamples(held));
    QVERIFY(rig.connectAndIdentify());
    if (silent)
        rig.simulator.injectFault(comreadfaults::kGroupCode, SerialFault::NoAnswer, 10);
    ReadProgressLog progress;
    std::optional<qsizetype> groupsAskedAtFirstReport;
    progress.onProgress = [&](qint64) {
        if (!groupsAskedAtFirstReport)
            groupsAskedAtFirstReport = rig.simulator.framesWithCode(comreadfaults::kGroupCode).size();
    };
    rig.device->setDelegate(&progress);

    QCOMPARE(rig.device->readData(), !silent);
    if (held == 0) {
        // Nothing to read, nothing to count: the window is not told it is done before it began.
        QVERIFY(progress.calls.isEmpty());
        return;
    }
    QVERIFY(!progress.calls.isEmpty());
    QCOMPARE(progress.calls.first(), std::make_pair(qint64(held), qint64(0)));
    QCOMPARE(groupsAskedAtFirstReport, std::optional<qsizetype>(0));
    for (const auto &[total, current] : std::as_const(progress.calls))
        QCOMPARE(total, qint64(held));
    QCOMPARE(progress.calls.last(), std::make_pair(qint64(held), qint64(silent ? 0 : held)));
}

CORVANE_TEST_GUILESS_MAIN(TestComReadFaults)
#include "tst_comreadfaults.moc"
