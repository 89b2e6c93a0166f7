#include "devices/DeviceConfig.h"
#include "devices/com/ComDevice.h"
#include "devices/com/ComModels.h"
#include "devices/statistics/DeviceStatistics.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "foundation/dates/DateDisplay.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/Waits.h"
#include "support/ZoneScope.h"
#include "support/serial/ReadWatch.h"
#include "support/serial/SerialTestRig.h"

#include <QTest>

#include <atomic>
#include <functional>
#include <thread>

using namespace std::chrono_literals;
using SerialFault = SerialLoggerSimulator::Fault;
using RawSamples = QList<SerialLoggerSimulator::RawSample>;

namespace {

constexpr quint8 kGroup = 0x02;

std::optional<float> tenths(qint16 raw)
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

} // namespace

// The serial reads over a real pseudo-terminal: settings, statistics and the record groups,
// the pauses between requests, a cancel and a pulled cable, the record rules and the sample
// times. What waits out the program's bounds plays on a virtual clock: refused replies, an
// unknown record count, the group retries and the last addressable group in
// tst_comreadfaults; late and repeated replies, and every form of reply, in tst_comreplies.
class TestComRead : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readsSettingsAndStatistics_data();
    void readsSettingsAndStatistics();
    void readsGroupsUpToTheRecordCount_data();
    void readsGroupsUpToTheRecordCount();
    void wholeReadOfEachModel_data();
    void wholeReadOfEachModel();
    void requestsEveryGroupByItsIndex();
    void noRecordsNoGroups();
    void cancelKeepsWhatWasRead();
    void cancelDuringRetriesReturnsPromptly();
    void unpluggedMidRead();
    void storedDataSetKeepsItsSamples();
    void recordRules_data();
    void recordRules();
    void sampleTimes_data();
    void sampleTimes();
    void sampleTimesThroughSummerTimeNight_data();
    void sampleTimesThroughSummerTimeNight();

private:
    std::unique_ptr<StoreTestProfile> m_profile;
};

void TestComRead::initTestCase()
{
    TestSupport::initTestApplication();
    m_profile = std::make_unique<StoreTestProfile>();
}

void TestComRead::readsSettingsAndStatistics_data()
{
    QTest::addColumn<QString>("className");
    QTest::newRow("humidity and additional settings") << QStringLiteral("HDQ8");
    QTest::newRow("temperature only") << QStringLiteral("KQ4");
}

void TestComRead::readsSettingsAndStatistics()
{
    QFETCH(QString, className);
    SerialTestRig rig(className);
    rig.simulator.setSamples(SerialLoggerSimulator::rampSamples(77));
    rig.simulator.setRecordingStart(QDateTime(QDate(2024, 5, 30), QTime(7, 15, 30)));
    QVERIFY(rig.connect());
    const DeviceConfig &config = *rig.device->config;
    const bool additional = rig.simulator.loggerModel().additionalSettings;

    QVERIFY(rig.device->readSetting());
    QCOMPARE(config.station, std::optional<qint64>(7));
    QCOMPARE(config.Interval, std::optional<qint64>(300));
    QCOMPARE(config.TempAlarmHigh1, std::optional<double>(25.0));
    QCOMPARE(config.TempAlarmLow1, std::optional<double>(-5.0));
    QCOMPARE(config.deviceTime, std::optional<QDateTime>(QDateTime(QDate(2024, 6, 1), QTime(12, 0))));
    // Without a humidity channel the humidity limits are not in use.
    QCOMPARE(config.HumiAlarmHigh, std::optional<double>(rig.device->hasHumidity() ? 80.0 : 300.0));
    // The limits, delays and zone types serial loggers lack.
    QCOMPARE(config.TempAlarmHigh2, std::optional<double>(300));
    QCOMPARE(config.TempAlarmLow2, std::optional<double>(300));
    QCOMPARE(config.TH1Type, std::optional<qint64>(0));
    QCOMPARE(config.HumiAlarmLowDelay, std::optional<qint64>(0));
    // The additional settings and the logger's own statistics, where the model has them.
    QCOMPARE(config.sensorType, additional ? std::optional<qint64>(19) : std::nullopt);
    QCOMPARE(config.TimeShow, additional ? std::optional<qint64>(19) : std::nullopt);
    QCOMPARE(rig.device->statistics->MaxTemp, additional ? std::optional<float>(30.5f) : std::nullopt);
    QCOMPARE(rig.simulator.framesWithCode(0x0C).size(), additional ? 1 : 0);

    QVERIFY(rig.device->readStatistics());
    QCOMPARE(rig.device->statistics->RecordCount, std::optional<qint64>(77));
    QCOMPARE(rig.device->statistics->StartRecordTime,
             std::optional<QDateTime>(QDateTime(QDate(2024, 5, 30), QTime(7, 15, 30))));
}

void TestComRead::readsGroupsUpToTheRecordCount_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QList<int>>("groups"); // asked for, in order
    QTest::newRow("4-byte records") << QStringLiteral("KQ4HC") << QList<int>{0, 1, 2};
    // The ramp repeats every hundred samples: each 2-byte group after the first equals it,
    // though its records differ among themselves. Groups of a steady room (records all alike)
    // are taken as they come on a line with no fault; these are what a copy sent in place of
    // a lost reply looks like too, so each is asked once more and taken when the two agree;
    // so is the last, which the logger fills beyond the count it reports (a whole group sent
    // again fits a last group's lengths too).
    QTest::newRow("2-byte records") << QStringLiteral("KQ4") << QList<int>{0, 1, 1, 2, 2};
}

void TestComRead::readsGroupsUpToTheRecordCount()
{
    QFETCH(QString, className);
    QFETCH(QList<int>, groups);
    SerialTestRig rig(className);
    // The logger holds more than it reports: the read stops at the count.
    const RawSamples samples = SerialLoggerSimulator::rampSamples(300);
    rig.simulator.setSamples(samples);
    rig.simulator.setReportedCount(250);
    QVERIFY(rig.connectAndIdentify());
    ReadProgressLog progress;
    rig.device->setDelegate(&progress);
    ReadFinishCount finished(rig.device);

    QVERIFY(rig.device->readData());

    QList<QByteArray> requests;
    for (const int group : std::as_const(groups))
        requests.append(QByteArray::fromHex(group == 0 ? "cc000200ce" : group == 1 ? "cc000201cf" : "cc000202d0"));
    QCOMPARE(rig.simulator.framesWithCode(kGroup), requests);
    QCOMPARE(SerialTestRig::exchangePauses(rig.sleeper.pauses()), QList<std::chrono::microseconds>(groups.size(), 600ms));
    const DeviceDataRecordList &records = rig.device->RecordList;
    QCOMPARE(records.size(), 250);
    const bool humidity = rig.device->hasHumidity();
    const QDateTime start(QDate(2024, 6, 1), QTime(8, 0));
    for (qsizetype i = 0; i < records.size(); ++i) {
        QCOMPARE(records[i].Temperature, tenths(samples[i].temperature));
        QCOMPARE(records[i].Humidity, humidity ? tenths(samples[i].humidity) : std::nullopt);
        QVERIFY(!records[i].isLowBattery);
        QCOMPARE(records[i].date, std::optional<QDateTime>(start.addSecs(300 * i)));
    }
    QCOMPARE(progress.calls.size(), 250);
    QCOMPARE(progress.calls.first(), std::make_pair(qint64(250), qint64(1)));
    QCOMPARE(progress.calls.last(), std::make_pair(qint64(250), qint64(250)));

    // Statistics recomputed from the samples: 25.1 to 29.9 lie above 25.0 in each of the
    // first two hundreds, none of 20.0 to 24.9 in the last fifty.
    QCOMPARE(rig.device->statistics->TH1Count, std::optional<qint64>(98));
    QCOMPARE(rig.device->statistics->MaxTemp, std::optional<float>(29.9f));
    QCOMPARE(finished.count, 1);
    QCOMPARE(rig.device->readExtent, Device::ReadExtent::Whole);
    QVERIFY(rig.device->readError().isEmpty());
}

void TestComRead::wholeReadOfEachModel_data()
{
    QTest::addColumn<QString>("className");
    for (const SerialLoggerSimulator::Model &model : SerialLoggerSimulator::models())
        QTest::newRow(model.className) << QString::fromLatin1(model.className);
}

// Every model's records come over the terminal in its own group size and record width: two
// whole groups and half of a third, each asked once after its pause, every sample in its
// place.
void TestComRead::wholeReadOfEachModel()
{
    QFETCH(QString, className);
    SerialTestRig rig(className);
    const int perGroup = rig.simulator.loggerModel().countPerGroup;
    RawSamples samples;
    for (int i = 0; i < 2 * perGroup + perGroup / 2; ++i)
        samples.append({qint16(i % 700 - 200), qint16(300 + i * 7 % 600)});
    rig.simulator.setSamples(samples);
    QVERIFY(rig.connectAndIdentify());
    QCOMPARE(rig.device->getCountPerGroup(), perGroup);
    QCOMPARE(rig.device->hasHumidity(), rig.simulator.loggerModel().hasHumidity);
    ReadFinishCount finished(rig.device);

    QVERIFY(rig.device->readData());
    QCOMPARE(rig.simulator.framesWithCode(kGroup),
             (QList<QByteArray>{QByteArray::fromHex("cc000200ce"), QByteArray::fromHex("cc000201cf"),
                                QByteArray::fromHex("cc000202d0")}));
    QCOMPARE(SerialTestRig::exchangePauses(rig.sleeper.pauses()), QList<std::chrono::microseconds>(3, 600ms));
    const DeviceDataRecordList &records = rig.device->RecordList;
    QCOMPARE(records.size(), samples.size());
    const bool humidity = rig.device->hasHumidity();
    for (qsizetype i = 0; i < records.size(); ++i) {
        QCOMPARE(records[i].Temperature, tenths(samples[i].temperature));
        QCOMPARE(records[i].Humidity, humidity ? tenths(samples[i].humidity) : std::nullopt);
    }
    QCOMPARE(rig.device->readExtent, Device::ReadExtent::Whole);
    QVERIFY(rig.device->readError().isEmpty());
    QCOMPARE(finished.count, 1);
}

void TestComRead::requestsEveryGroupByItsIndex()
{
    SerialTestRig rig(QStringLiteral("KQ4"));
    rig.simulator.setSamples(unrepeatedSamples(6600));
    QVERIFY(rig.connectAndIdentify());
    QVERIFY(rig.device->readData());

    const QList<QByteArray> requests = rig.simulator.framesWithCode(kGroup);
    QCOMPARE(requests.size(), 66);
    QCOMPARE(requests[3], QByteArray::fromHex("cc000203d1"));
    QCOMPARE(requests[0x40], QByteArray::fromHex("cc0002400e"));
    for (qsizetype g = 0; g < requests.size(); ++g)
        QCOMPARE(int(quint8(requests[g][3])), int(g));
    QCOMPARE(rig.device->RecordList.size(), 6600);
}

void TestComRead::noRecordsNoGroups()
{
    SerialTestRig rig(QStringLiteral("KQ4"));
    QVERIFY(rig.connectAndIdentify());
    ReadFinishCount finished(rig.device);
    QVERIFY(rig.device->readData());
    QVERIFY(rig.simulator.framesWithCode(kGroup).isEmpty());
    QVERIFY(rig.device->RecordList.isEmpty());
    QCOMPARE(rig.device->statistics->MaxTemp, std::optional<float>(DeviceStatistics::kNoValue));
    QCOMPARE(finished.count, 1);
}

void TestComRead::cancelKeepsWhatWasRead()
{
    SerialTestRig rig(QStringLiteral("KQ4HC"));
    rig.simulator.setSamples(SerialLoggerSimulator::rampSamples(500));
    QVERIFY(rig.connectAndIdentify());
    ReadProgressLog progress;
    progress.onProgress = [&](qint64 current) {
        if (current == 210)
            rig.device->cancelReadData = true;
    };
    rig.device->setDelegate(&progress);
    ReadFinishCount finished(rig.device);

    QVERIFY(rig.device->readData());
    QCOMPARE(rig.device->RecordList.size(), 210);
    QCOMPARE(rig.simulator.framesWithCode(kGroup).size(), 3);
    QCOMPARE(rig.device->statistics->TH1Count, std::optional<qint64>(98));
    QCOMPARE(finished.count, 1);
    QVERIFY(!rig.device->cancelReadData);
    QCOMPARE(rig.device->readExtent, Device::ReadExtent::Cancelled);
    QVERIFY(rig.device->isPartialRead());
    QVERIFY2(rig.device->readError().contains(QStringLiteral("在500条记录中的210条后被取消")),
             qPrintable(rig.device->readError()));
}

void TestComRead::cancelDuringRetriesReturnsPromptly()
{
    // The logger answers the first group and then falls silent. Its retries would hold the
    // read for many read timeouts; a cancel while it waits for the answer must end the read
    // at once, keeping the first group. The timeout is made far longer than the test waits
    // for the read to end, so a read that sat out its wait fails however fast the machine.
    SerialTestRig rig(QStringLiteral("KQ4HC"));
    rig.simulator.setSamples(SerialLoggerSimulator::rampSamples(500));
    QVERIFY(rig.connectAndIdentify());
    rig.simulator.injectFault(kGroup, SerialFault::None);
    rig.simulator.injectFault(kGroup, SerialFault::NoAnswer, 20);
    rig.device->setReadTimeout(std::chrono::milliseconds(3 * TestSupport::kPatienceMs));
    ReadFinishCount finished(rig.device);

    std::atomic<bool> done{false};
    std::atomic<bool> cancelled{false};
    std::atomic<bool> endedInTime{false};
    // Cancels once the second group has been asked for, then waits for the read to end.
    std::thread user([&] {
        while (!done) {
            if (rig.simulator.framesWithCode(kGroup).size() >= 2) {
                cancelled = true;
                rig.device->cancelReadData = true;
                for (int waited = 0; !done && waited < TestSupport::kPatienceMs; waited += 5)
                    std::this_thread::sleep_for(5ms);
                endedInTime = done.load();
                return;
            }
            std::this_thread::sleep_for(5ms);
        }
    });
    const bool ok = rig.device->readData();
    done = true;
    user.join();

    QVERIFY(cancelled);
    QVERIFY(endedInTime);
    QVERIFY(ok);
    QCOMPARE(rig.simulator.framesWithCode(kGroup).size(), 2);
    QCOMPARE(rig.device->RecordList.size(), 100);
    QCOMPARE(rig.device->readExtent, Device::ReadExtent::Cancelled);
    QVERIFY2(rig.device->readError().contains(QStringLiteral("500条记录中的100条")), qPrintable(rig.device->readError()));
    QCOMPARE(finished.count, 1);
}

void TestComRead::unpluggedMidRead()
{
    SerialTestRig rig(QStringLiteral("KQ4HC"));
    rig.simulator.setSamples(SerialLoggerSimulator::rampSamples(500));
    QVERIFY(rig.connectAndIdentify());
    rig.device->setReadTimeout(250ms);
    rig.simulator.unplugAfter(kGroup, 2);
    ReadFinishCount finished(rig.device);

    QVERIFY(!rig.device->readData());
    QCOMPARE(rig.device->lastTransportStatus().code(), TransportStatus::Code::Closed);
    QVERIFY(rig.device->lastTransportStatus().message().contains(rig.simulator.slavePath()));
    QCOMPARE(finished.count, 0);
    // The groups read before the cable was pulled stay, marked as what they are. (Whether
    // the second reply is taken before the terminal hangs up is up to the scheduler.)
    const qsizetype kept = rig.device->RecordList.size();
    QVERIFY2(kept == 100 || kept == 200, qPrintable(QString::number(kept)));
    QCOMPARE(rig.device->readExtent, Device::ReadExtent::Failed);
    const QString why = rig.device->readError();
    QVERIFY2(why.contains(rig.simulator.slavePath()) && why.contains(QStringLiteral("500条记录中的%1条").arg(kept)),
             qPrintable(why));
    // What comes after says the same: the port is gone, not one that was never opened.
    QVERIFY(!rig.device->stopLogging());
    QVERIFY2(rig.device->lastError().contains(QStringLiteral("%1已被拔出").arg(rig.simulator.slavePath())),
             qPrintable(rig.device->lastError()));
}

void TestComRead::storedDataSetKeepsItsSamples()
{
    KQ4 stored;
    DeviceDataRecord sample;
    sample.Temperature = 4.5f;
    stored.RecordList = {sample};
    ReadFinishCount finished(nullptr);
    QVERIFY(!stored.readData());
    QCOMPARE(stored.RecordList.size(), 1);
    QCOMPARE(finished.count, 0);
}

void TestComRead::recordRules_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("unit");   // 49 Celsius, 19 Fahrenheit
    QTest::addColumn<int>("sensor"); // 21: the second channel is a temperature
    QTest::addColumn<int>("rawTemperature");
    QTest::addColumn<int>("rawHumidity");
    QTest::addColumn<QVariant>("temperature"); // invalid: none
    QTest::addColumn<QVariant>("humidity");
    QTest::addColumn<bool>("flagged");
    const QVariant none;
    const auto v = [](float value) { return QVariant(value); };

    QTest::newRow("Fahrenheit: 25.0 °C reads 77.0") << "KQ4HC" << 19 << 19 << 250 << 500 << v(77.0f) << v(50.0f) << false;
    QTest::newRow("DE-5: -100.0 °C marks a faulty probe") << "KQ5Com" << 49 << 19 << -1000 << 0 << none << none << true;
    QTest::newRow("DE-5 in Fahrenheit: -148.0 marks it") << "KQ5Com" << 19 << 19 << -1000 << 0 << none << none << true;
    QTest::newRow("DE-5: -100.4 °C is a reading") << "KQ5Com" << 49 << 19 << -1004 << 0 << v(-100.4f) << none << false;
    QTest::newRow("other models: -100.0 °C is a reading") << "KQ4" << 49 << 19 << -1000 << 0 << v(-100.0f) << none << false;
    QTest::newRow("-1000.0 is no reading") << "KQ4HC" << 49 << 19 << -10000 << 500 << none << v(50.0f) << true;
    QTest::newRow("-1000.0 °C in Fahrenheit is no reading") << "KQ4HC" << 19 << 19 << -10000 << 500 << none << v(50.0f) << true;
    QTest::newRow("8888: no temperature") << "KQ4HC" << 49 << 19 << 8888 << 500 << none << v(50.0f) << true;
    QTest::newRow("8888: no humidity, temperature kept") << "KQ4HC" << 49 << 19 << 250 << 8888 << v(25.0f) << none << true;
    QTest::newRow("humidity -100.0 is no reading") << "KQ4HC" << 49 << 19 << 250 << -1000 << v(25.0f) << none << true;
    QTest::newRow("second temperature converted") << "HDQ6" << 19 << 21 << 250 << 100 << v(77.0f) << v(50.0f) << false;
    QTest::newRow("second temperature -100.0 is a reading") << "HDQ6" << 49 << 21 << 250 << -1000 << v(25.0f) << v(-100.0f) << false;
    QTest::newRow("second temperature -1000.0 is no reading") << "HDQ6" << 49 << 21 << 250 << -10000 << v(25.0f) << none << true;
}

void TestComRead::recordRules()
{
    QFETCH(QString, className);
    QFETCH(int, unit);
    QFETCH(int, sensor);
    QFETCH(int, rawTemperature);
    QFETCH(int, rawHumidity);
    QFETCH(QVariant, temperature);
    QFETCH(QVariant, humidity);
    QFETCH(bool, flagged);

    SerialTestRig rig(className);
    rig.simulator.setSamples({{qint16(rawTemperature), qint16(rawHumidity)}});
    rig.simulator.setSettingsBytes(151, QByteArray(1, char(unit)));
    rig.simulator.setAdditionalBytes(6, QByteArray(1, char(sensor)));
    QVERIFY(rig.connectAndIdentify());
    QVERIFY(rig.device->readData());
    QCOMPARE(rig.device->RecordList.size(), 1);

    const DeviceDataRecord &record = rig.device->RecordList.first();
    const auto asVariant = [](const std::optional<float> &value) { return value ? QVariant(*value) : QVariant(); };
    QCOMPARE(asVariant(record.Temperature), temperature);
    QCOMPARE(asVariant(record.Humidity), humidity);
    QCOMPARE(record.isLowBattery, flagged);
}

void TestComRead::sampleTimes_data()
{
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("shortened");
    QTest::addColumn<int>("rawTemperature"); // of the first sample; limits 25.0 and 80.0 %RH
    QTest::addColumn<int>("rawHumidity");
    QTest::addColumn<QList<int>>("offsets");
    QTest::newRow("shortened to 60 s after an alarm") << 300 << 19 << 300 << 500 << QList<int>{0, 60, 360};
    QTest::newRow("a humidity alarm shortens it too") << 300 << 19 << 200 << 900 << QList<int>{0, 60, 360};
    QTest::newRow("no alarm, no shortening") << 300 << 19 << 200 << 500 << QList<int>{0, 300, 600};
    QTest::newRow("not shortened when switched off") << 300 << 49 << 300 << 500 << QList<int>{0, 300, 600};
    QTest::newRow("an interval of 30 s stays") << 30 << 19 << 300 << 500 << QList<int>{0, 30, 60};
}

void TestComRead::sampleTimes()
{
    QFETCH(int, interval);
    QFETCH(int, shortened);
    QFETCH(int, rawTemperature);
    QFETCH(int, rawHumidity);
    QFETCH(QList<int>, offsets);

    SerialTestRig rig(QStringLiteral("HDQ8"));
    rig.simulator.setSamples({{qint16(rawTemperature), qint16(rawHumidity)}, {200, 500}, {200, 500}});
    QByteArray intervalBytes(3, '\0');
    intervalBytes[0] = char(interval / 3600);
    intervalBytes[1] = char(interval % 3600 / 60);
    intervalBytes[2] = char(interval % 60);
    rig.simulator.setSettingsBytes(5, intervalBytes);
    rig.simulator.setAdditionalBytes(7, QByteArray(1, char(shortened)));
    QVERIFY(rig.connectAndIdentify());
    QVERIFY(rig.device->readData());

    const QDateTime start(QDate(2024, 6, 1), QTime(8, 0));
    QList<int> read;
    for (const DeviceDataRecord &record : std::as_const(rig.device->RecordList))
        read.append(int(start.secsTo(record.date.value())));
    QCOMPARE(read, offsets);
}

void TestComRead::sampleTimesThroughSummerTimeNight_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<int>("offset"); // of the logger's clock from UTC, seconds
    QTest::newRow("Berlin spring") << QByteArray("Europe/Berlin") << QDate(2024, 3, 31) << 3600;
    QTest::newRow("Berlin autumn") << QByteArray("Europe/Berlin") << QDate(2024, 10, 27) << 7200;
    QTest::newRow("New York spring") << QByteArray("America/New_York") << QDate(2024, 3, 10) << -18000;
    QTest::newRow("New York autumn") << QByteArray("America/New_York") << QDate(2024, 11, 3) << -14400;
}

// A serial logger's clock, like any logger's, keeps the offset it was set with through the
// night summer time begins or ends: every sample shows the logger's wall clock, one interval
// after the one before it.
void TestComRead::sampleTimesThroughSummerTimeNight()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDate, day);
    QFETCH(int, offset);
    const ZoneScope inZone(zone);
    constexpr int count = 30; // 00:00 to 04:50
    constexpr int interval = 600;

    SerialTestRig rig(QStringLiteral("HDQ8"));
    rig.simulator.setSamples(RawSamples(count, {200, 500}));
    rig.simulator.setRecordingStart(QDateTime(day, QTime(0, 0), Qt::UTC));
    const QByteArray intervalBytes("\x00\x0a\x00", 3);
    rig.simulator.setSettingsBytes(5, intervalBytes);
    QVERIFY(rig.connectAndIdentify());
    QVERIFY(rig.device->readData());

    QCOMPARE(rig.device->RecordList.size(), count);
    const QDateTime wallStart(day, QTime(0, 0), Qt::UTC);
    for (int i = 0; i < count; ++i) {
        const QDateTime wall = wallStart.addSecs(qint64(i) * interval);
        const std::optional<QDateTime> &date = rig.device->RecordList.at(i).date;
        QVERIFY(date);
        QCOMPARE(formatGeneralData(*date), QLocale::c().toString(wall, QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")));
        QCOMPARE(date->toSecsSinceEpoch(), wall.toSecsSinceEpoch() - offset);
    }
}

CORVANE_TEST_GUILESS_MAIN(TestComRead)
#include "tst_comread.moc"
