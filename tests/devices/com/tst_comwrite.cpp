/*
 * Drives logger models through their settings write, clock write and stop, and checks the bytes
 * the simulated logger received, the pauses taken and the error text. Most tests build a rig,
 * connect, note how many frames connecting cost, then act and compare what came after. Faults are
 * injected only once the rig is connected, so that they hit the exchange under test. The clock
 * test with its own zones runs on a virtual clock, and the last test replaces the rig with a
 * scripted transport whose writes fail. The data functions supply the rows, each naming the frames
 * or wall times expected.
 */
#include "devices/DeviceConfig.h"
#include "devices/com/ComModels.h"
#include "devices/statistics/DeviceStatistics.h"
#include "support/RecordingSleeper.h"
#include "support/ScriptedTransport.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/ZoneScope.h"
#include "support/serial/SerialTestRig.h"
#include "support/serial/VirtualSerialRig.h"

#include <QTest>

#include <cerrno>

using namespace std::chrono_literals;
using SerialFault = SerialLoggerSimulator::Fault;

namespace {

// The operation codes of the frames the logger received after `skip` frames.
QList<int> codesAfter(const SerialLoggerSimulator &logger, qsizetype skip)
{
    QList<int> codes;
    const QList<QByteArray> frames = logger.frames();
    // The third byte of a frame is its operation code: 33 07 09 00 gives 9. The cast to quint8
    // keeps a code of 0x80 or more from turning negative where char is signed.
    for (qsizetype i = skip; i < frames.size(); ++i)
        codes.append(quint8(frames[i][2]));
    return codes;
}

} // namespace

// The serial writes over a real pseudo-terminal: the settings write's three exchanges with
// their retries, the clock, and stopping.
class TestComWrite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void writeSettingSendsTripClockAndSettings_data();
    void writeSettingSendsTripClockAndSettings();
    void writeSettingRetries_data();
    void writeSettingRetries();
    void clockIsSetToNow();
    void loggerClockRunsOnFromWhatWasWritten_data();
    void loggerClockRunsOnFromWhatWasWritten();
    void stopUsesTheStation();
    void frameThatDoesNotGoOutWholeEndsTheOperation_data();
    void frameThatDoesNotGoOutWholeEndsTheOperation();

private:
    // Made once in initTestCase, after the application is set up, and held until the fixture is
    // destroyed, so every test runs with it in place.
    std::unique_ptr<StoreTestProfile> m_profile;
};

void TestComWrite::initTestCase()
{
    TestSupport::initTestApplication();
    m_profile = std::make_unique<StoreTestProfile>();
}

void TestComWrite::writeSettingSendsTripClockAndSettings_data()
{
    QTest::addColumn<QString>("className");
    // Length in bytes of the whole third frame. The additional settings account for the difference
    // between the rows: 31 - 25 = 6 bytes.
    QTest::addColumn<int>("settingsFrame");
    QTest::newRow("additional settings, generation 1") << QStringLiteral("HDQ8") << 31;
    QTest::newRow("no additional settings") << QStringLiteral("KQ4") << 25;
}

void TestComWrite::writeSettingSendsTripClockAndSettings()
{
    QFETCH(QString, className);
    QFETCH(int, settingsFrame);
    SerialTestRig rig(className);
    QVERIFY(rig.connectAndIdentify());
    // Connecting and identifying send frames of their own; the count taken here lets mid(before)
    // leave them out.
    const qsizetype before = rig.simulator.frames().size();
    DeviceConfig &config = *rig.device->config;
    config.Interval = 600;
    config.TravelDesc = QStringLiteral("Vaccines to Lyon");
    config.TempAlarmHigh1 = 8.0;
    config.station = 9; // a new station takes effect with this write; the frames go to the old one

    const QDateTime sent = QDateTime::currentDateTime();
    QVERIFY(rig.device->writeSetting());

    const QList<QByteArray> frames = rig.simulator.frames().mid(before);
    QCOMPARE(frames.size(), 3);
    QCOMPARE(frames[0].size(), 105);
    // The second byte is the station. It is still 07 here and in the next two frames, although
    // config.station already holds 9.
    QCOMPARE(frames[0].left(4), QByteArray::fromHex("33070900"));
    QCOMPARE(frames[1].size(), 12);
    QCOMPARE(frames[1].left(4), QByteArray::fromHex("33070700"));
    QCOMPARE(frames[2].size(), settingsFrame);
    QCOMPARE(frames[2].left(4), QByteArray::fromHex("33070500"));
    // The new station travels as data, in byte 11 of the settings frame, while the header of that
    // same frame addresses the old one.
    QCOMPARE(int(frames[2][11]), 9);
    // A pause after each frame, one between the exchanges and one at the end.
    QCOMPARE(SerialTestRig::exchangePauses(rig.sleeper.pauses()), QList<std::chrono::microseconds>(6, 500ms));

    QVERIFY(rig.simulator.clock());
    // The time in sent was taken before the write began, so the logger's clock may lie a little
    // after it; five seconds either way leave room for a slow run.
    QVERIFY(qAbs(rig.simulator.clock()->secsTo(sent)) <= 5);

    // Read back, the logger holds what was written.
    QVERIFY(rig.device->readSetting());
    // config refers to the device's own settings, so these comparisons see what the read left
    // there.
    QCOMPARE(config.Interval, std::optional<qint64>(600));
    QCOMPARE(config.TravelDesc, std::optional<QString>(QStringLiteral("Vaccines to Lyon")));
    QCOMPARE(config.TempAlarmHigh1, std::optional<double>(8.0));
    QCOMPARE(config.station, std::optional<qint64>(9));
}

void TestComWrite::writeSettingRetries_data()
{
    // Each row makes the reply to one operation code go wrong a given number of times and lists
    // the codes of the frames that should go out, in order.
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("times");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<QList<int>>("frames");
    QTest::addColumn<QString>("why"); // of a failure: the step and its cause
    const int refused = int(SerialFault::WrongStatus);
    const int unanswered = int(SerialFault::NoAnswer);
    // The first 9 is refused, the second is accepted, and the write goes on with 7 and 5.
    QTest::newRow("trip refused once, sent again") << 0x09 << refused << 1 << true << QList<int>{9, 9, 7, 5} << QString();
    QTest::newRow("trip unanswered once, sent again")
        << 0x09 << unanswered << 1 << true << QList<int>{9, 9, 7, 5} << QString();
    // Two tries are the limit for the trip frame: after the second refusal neither the clock nor
    // the settings frame goes out.
    QTest::newRow("trip refused twice") << 0x09 << refused << 2 << false << QList<int>{9, 9}
                                        << QStringLiteral("向%1写入行程描述失败：记录仪应答的状态为0x");
    QTest::newRow("clock refused once, sent again") << 0x07 << refused << 1 << true << QList<int>{9, 7, 7, 5} << QString();
    QTest::newRow("clock refused twice") << 0x07 << refused << 2 << false << QList<int>{9, 7, 7}
                                         << QStringLiteral("设置%1的时钟失败：记录仪应答的状态为0x");
    // Unlike the trip and the clock, the settings frame goes out once only, so a single fault ends
    // the write.
    QTest::newRow("settings refused: not sent again") << 0x05 << refused << 1 << false << QList<int>{9, 7, 5}
                                                      << QStringLiteral("向%1写入参数失败：记录仪应答的状态为0x");
    // The 150 in the message is the read timeout the test sets, so the two must change together.
    // The path replaces both places of %1.
    QTest::newRow("settings unanswered") << 0x05 << unanswered << 1 << false << QList<int>{9, 7, 5}
                                         << QStringLiteral("向%1写入参数失败：%1在150毫秒内没有应答");
}

void TestComWrite::writeSettingRetries()
{
    QFETCH(int, code);
    QFETCH(int, fault);
    QFETCH(int, times);
    QFETCH(bool, succeeds);
    QFETCH(QList<int>, frames);
    QFETCH(QString, why);
    SerialTestRig rig(QStringLiteral("HDQ6"));
    QVERIFY(rig.connectAndIdentify());
    // Kept short so that the rows without an answer do not hold up the suite.
    rig.device->setReadTimeout(150ms);
    const qsizetype before = rig.simulator.frames().size();
    rig.simulator.injectFault(quint8(code), SerialFault(fault), times);

    QCOMPARE(rig.device->writeSetting(), succeeds);
    QCOMPARE(codesAfter(rig.simulator, before), frames);
    // Only the start of the message is compared, because the status digits that follow 0x are not
    // part of the row.
    if (!succeeds)
        QVERIFY2(rig.device->lastError().startsWith(why.arg(rig.simulator.slavePath())),
                 qPrintable(rig.device->lastError()));
}

void TestComWrite::clockIsSetToNow()
{
    SerialTestRig rig(QStringLiteral("KQ61"));
    QVERIFY(rig.connectAndIdentify());
    // The clock frame carries whole seconds: a clock set at 10:00:00.9 reads 10:00:00, which would
    // lie before an unwidened lower bound.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    QVERIFY(rig.device->syncDeviceClock());
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    QVERIFY(rig.simulator.clock());
    QVERIFY(*rig.simulator.clock() >= before && *rig.simulator.clock() <= after);
    QCOMPARE(SerialTestRig::exchangePauses(rig.sleeper.pauses()), QList<std::chrono::microseconds>{500ms});

    rig.simulator.injectFault(0x07, SerialFault::WrongStatus);
    QVERIFY(!rig.device->syncDeviceClock());
}

void TestComWrite::loggerClockRunsOnFromWhatWasWritten_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDateTime>("written"); // the computer's local time when the clock is set
    QTest::addColumn<int>("later");         // seconds the line's clock runs on before the read
    // 12307 s are 3 h 25 min 7 s, so the logger should show 12:55:07.
    QTest::newRow("a winter morning") << QByteArray("UTC") << QDateTime(QDate(2031, 1, 15), QTime(9, 30)) << 12307;
    // Fifteen seconds carry the clock to 00:00:05 on 1 January 2031, so every field of the date
    // has to roll over.
    QTest::newRow("over the year's end")
        << QByteArray("Asia/Kolkata") << QDateTime(QDate(2030, 12, 31), QTime(23, 59, 50)) << 15;
    // The logger keeps no summer time: its clock runs on through the hour the computer's
    // skips or repeats.
    QTest::newRow("spring night, Berlin")
        << QByteArray("Europe/Berlin") << QDateTime(QDate(2031, 3, 30), QTime(1, 59, 30)) << 90;
    // The logger should show 01:01:00, a time that Dublin's clocks skip that night.
    QTest::newRow("spring night, Dublin")
        << QByteArray("Europe/Dublin") << QDateTime(QDate(2031, 3, 30), QTime(0, 59, 30)) << 90;
    // The logger should show 02:01:00, while the computer's clock has gone back to 01:01:00.
    QTest::newRow("autumn night, New York")
        << QByteArray("America/New_York") << QDateTime(QDate(2031, 11, 2), QTime(1, 59, 30)) << 90;
}

// The clock write carries the computer's time as the program's clock gives it, and the
// logger's clock runs on from it with the line's clock: a settings read later tells the
// written time plus what passed since, to the second, on any day and in any zone.
void TestComWrite::loggerClockRunsOnFromWhatWasWritten()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDateTime, written);
    QFETCH(int, later);
    // Must stand before the local time is rebuilt below: the row's QDateTime was made outside this
    // zone, so only its date and time are reused.
    const ZoneScope inZone(zone);
    // The wall readings, without a zone: what the logger shows.
    const QDateTime wall(written.date(), written.time(), Qt::UTC);
    // Drops the zone but keeps the digits, so that addSecs counts straight through a summer time
    // change.
    const auto reading = [](const QDateTime &date) { return QDateTime(date.date(), date.time(), Qt::UTC); };

    VirtualSerialRig rig(QStringLiteral("KQ61"));
    QVERIFY(rig.connectAndIdentify());
    rig.sleeper.setLocalTime(QDateTime(written.date(), written.time()), rig.clock.now);
    QVERIFY(rig.device->syncDeviceClock());
    const QList<QByteArray> writes = rig.simulator.framesWithCode(0x07);
    QCOMPARE(writes.size(), 1);
    // The year takes two bytes, high byte first, and the other fields one each: 2031-01-15
    // 09:30:00 becomes 07 ef 01 0f 09 1e 00.
    QByteArray fields(7, '\0');
    fields[0] = char(written.date().year() >> 8);
    fields[1] = char(written.date().year() & 0xFF);
    fields[2] = char(written.date().month());
    fields[3] = char(written.date().day());
    fields[4] = char(written.time().hour());
    fields[5] = char(written.time().minute());
    fields[6] = char(written.time().second());
    // The seven time bytes follow the four header bytes. Comparing them as hex makes a mismatch
    // readable.
    QCOMPARE(writes[0].mid(4, 7).toHex(), fields.toHex());

    const std::optional<VirtualSerialRig::Clock::time_point> setAt = rig.lastAsked(0x07);
    QVERIFY(setAt);
    // Counted from the moment the clock frame was asked, not from the end of syncDeviceClock,
    // whose pause has already moved the line's clock on.
    rig.clock.advanceTo(*setAt + std::chrono::seconds(later));
    QCOMPARE(reading(rig.simulator.loggerClock()), wall.addSecs(later));

    QVERIFY(rig.device->readSetting());
    const std::optional<VirtualSerialRig::Clock::time_point> askedAt = rig.lastAsked(0x06);
    QVERIFY(askedAt);
    QVERIFY(rig.device->config->deviceTime);
    // The expected time uses the span between the two requests rather than later itself, and cuts
    // it to whole seconds as the logger's reading has no finer part.
    QCOMPARE(reading(*rig.device->config->deviceTime),
             wall.addSecs(std::chrono::duration_cast<std::chrono::seconds>(*askedAt - *setAt).count()));
}

void TestComWrite::stopUsesTheStation()
{
    SerialTestRig rig(QStringLiteral("FNB61"));
    QVERIFY(rig.connectAndIdentify());
    // For a stop the station set here takes effect at once, in contrast to the settings write,
    // which still addresses the old one.
    rig.device->config->station = 0x12;
    QVERIFY(rig.device->stopLogging());
    // The last byte is the sum of those before it: 0x33 + 0x12 + 0x08 + 0x00 = 0x4d.
    QCOMPARE(rig.simulator.frames().last(), QByteArray::fromHex("33120800" "4d"));
    QVERIFY(rig.simulator.isStopped());

    rig.simulator.injectFault(0x08, SerialFault::WrongStatus);
    QVERIFY(!rig.device->stopLogging());
    QVERIFY2(rig.device->lastError().contains(
                 QStringLiteral("停止%1的记录失败：记录仪应答的状态为0x")
                     .arg(rig.simulator.slavePath())),
             qPrintable(rig.device->lastError()));
}

void TestComWrite::frameThatDoesNotGoOutWholeEndsTheOperation_data()
{
    // An index into the operations array of the test below; rows and array entries have to stay in
    // the same order.
    QTest::addColumn<int>("operation");
    QTest::newRow("settings read") << 0;
    QTest::newRow("statistics read") << 1;
    QTest::newRow("record read") << 2;
    QTest::newRow("settings write") << 3;
    QTest::newRow("stop") << 4;
}

void TestComWrite::frameThatDoesNotGoOutWholeEndsTheOperation()
{
    QFETCH(int, operation);
    HDQ6 device;
    auto port = std::make_unique<ScriptedTransport>();
    // The device takes ownership of the port, so this plain pointer is kept to question the
    // transport afterwards.
    ScriptedTransport *fake = port.get();
    fake->open(QStringLiteral("/dev/ttyUSB0"));
    fake->failWritesAfter(0);
    device.setTransport(std::move(port));
    RecordingSleeper sleeper;
    device.setSleeper(sleeper);
    // No statistics were read in this test, so the record count that a record read relies on is
    // filled in by hand.
    device.statistics->RecordCount = 10;

    const std::function<bool()> operations[] = {
        [&] { return device.readSetting(); },  [&] { return device.readStatistics(); },
        [&] { return device.readData(); },     [&] { return device.writeSetting(); },
        [&] { return device.stopLogging(); },
    };
    QVERIFY(!operations[operation]());
    // Once a frame has failed to go out there is no reply to wait for, so the operation must end
    // without a read or a pause.
    QCOMPARE(fake->readCount(), 0);
    QVERIFY(sleeper.pauses().isEmpty());
    QCOMPARE(device.lastTransportStatus().code(), TransportStatus::Code::IoError);
    // The system's reason reaches the message, whatever the operation.
    QVERIFY2(device.lastError().contains(QStringLiteral("/dev/ttyUSB0: 输入/输出错误")),
             qPrintable(device.lastError()));
}

// The moc include has to follow because the Q_OBJECT class is defined in this source file rather
// than in a header.
CORVANE_TEST_GUILESS_MAIN(TestComWrite)
#include "tst_comwrite.moc"
