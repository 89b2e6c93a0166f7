#include "devices/DeviceConfig.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "support/RecordingSleeper.h"
#include "support/SuiteMain.h"
#include "support/simulator/SimulatedUsbLogger.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

using namespace std::chrono_literals;
using Fault = HidLoggerSimulator::Fault;
using Pauses = QList<std::chrono::microseconds>;
using Calls = QList<QPair<bool, double>>;

// Writing to a HID logger against the simulator: the settings block in nine pieces and its
// commit, stopping a recording, and the firmware transfer with its pacing, cancel and
// outcome.
class TestUsbWrite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }
    void settingsWrite_data();
    void settingsWrite();
    void settingsArriveAsEncoded();
    void stop_data();
    void stop();
    void cancelledWrites_data();
    void cancelledWrites();
    void firmware_data();
    void firmware();
    void firmwareFramesAndPace_data();
    void firmwareFramesAndPace();
    void reportRetries();
    void cancelDuringReportRetries();
    void cancelDuringThePropertiesPause();
    void cancelBeforeTheTransferBegins();
    void refusedReportLeavesTheLoggerOpen_data();
    void refusedReportLeavesTheLoggerOpen();
};

namespace {

QByteArray imageOf(int size)
{
    QByteArray image(size, '\0');
    for (int i = 0; i < size; ++i)
        image[i] = char((i * 7 + 3) & 0xFF);
    return image;
}

QUrl writeImage(const QTemporaryDir &dir, const QByteArray &image)
{
    const QString path = dir.filePath(QStringLiteral("firmware.bin"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(image) != image.size())
        return {};
    return QUrl::fromLocalFile(path);
}

bool closeTo(const Calls &actual, const Calls &expected)
{
    if (actual.size() != expected.size())
        return false;
    for (qsizetype i = 0; i < actual.size(); ++i) {
        if (actual[i].first != expected[i].first || std::abs(actual[i].second - expected[i].second) > 1e-9)
            return false;
    }
    return true;
}

QString describe(const Calls &calls)
{
    QStringList parts;
    for (const auto &[ok, progress] : calls)
        parts.append(QStringLiteral("(%1, %2)").arg(ok ? "yes" : "no").arg(progress));
    return parts.join(QLatin1Char(' '));
}

} // namespace

void TestUsbWrite::settingsWrite_data()
{
    QTest::addColumn<int>("setup"); // 0 plain, 1 logger takes 2 pieces, 2 bad sum on the third, 3 commit unanswered
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("pieces");
    QTest::addColumn<int>("commits");
    QTest::newRow("nine pieces and commit") << 0 << true << 9 << 1;
    // The logger answers the third piece with a count of 0: it wants no more, and the commit
    // follows.
    QTest::newRow("early commit") << 1 << true << 3 << 1;
    QTest::newRow("bad sum, no commit") << 2 << false << 3 << 0;
    // Loggers leave the bus once they stored the settings; a silent commit is no failure.
    QTest::newRow("commit unanswered") << 3 << true << 9 << 1;
}

void TestUsbWrite::settingsWrite()
{
    QFETCH(int, setup);
    QFETCH(bool, result);
    QFETCH(int, pieces);
    QFETCH(int, commits);
    SimulatedUsbLogger rig(QStringLiteral("MirEX8TH"), SimulatedUsbLogger::imageFor(QStringLiteral("MirEX8TH"), 10));
    if (setup == 1)
        rig.logger().stopTakingSettingsAfter(2);
    if (setup == 2)
        rig.logger().injectFault(Fault::BadChecksum, 0x04, 2);
    if (setup == 3)
        rig.logger().injectFault(Fault::NoAnswer, 0xC0, 0);
    QVERIFY(rig.open());
    rig.sleeper().clear();

    QCOMPARE(rig.device().writeSetting(), result);
    const QList<HidLoggerSimulator::Frame> written = rig.logger().framesOfCommand(0x04);
    QCOMPARE(written.size(), pieces);
    for (int i = 0; i < written.size(); ++i) {
        QCOMPARE(written[i].bytes.size(), 64);
        QCOMPARE(quint8(written[i].bytes[3]), quint8(62));
        QCOMPARE((quint8(written[i].bytes[7]) << 8) | quint8(written[i].bytes[8]), i * 50);
    }
    QCOMPARE(rig.logger().framesOf(0xC0, 0x02), commits);
    QCOMPARE(rig.logger().commits(), commits);
    if (commits) {
        const QByteArray commit = rig.logger().frames().last().bytes;
        QCOMPARE(commit.size(), 64);
        QCOMPARE(commit.left(13).toHex(' '), QByteArray("33 cc 00 0d c0 02 00 00 00 00 01 02 d1"));
    }
    // 80 ms after every piece the logger took, the ninth included.
    const int taken = setup == 1 ? 2 : (setup == 2 ? 2 : 9);
    QCOMPARE(rig.sleeper().pauses(), Pauses(taken, 80ms));
}

void TestUsbWrite::settingsArriveAsEncoded()
{
    SimulatedUsbLogger rig(QStringLiteral("MirEX8TH"), SimulatedUsbLogger::imageFor(QStringLiteral("MirEX8TH"), 10));
    QVERIFY(rig.open());
    UsbDevice &device = rig.device();
    device.config->TravelDesc = QStringLiteral("Frozen peas to Lyon");
    device.config->TempAlarmLow1 = 400.0; // not in use: goes to the logger as -400
    QVERIFY(device.writeSetting());

    QByteArray joined;
    for (const HidLoggerSimulator::Frame &frame : rig.logger().framesOfCommand(0x04))
        joined += frame.bytes.mid(11, 50);
    QCOMPARE(joined.size(), 450);
    // The logger stores the block as it came, but for what is its own: its clock and its
    // protocol number.
    QByteArray stored = rig.logger().image().settings;
    stored.replace(136, 8, joined.mid(136, 8));
    stored[149] = joined[149];
    QCOMPARE(stored, joined);
    QCOMPARE(joined.mid(152, 20), QByteArray("Frozen peas to Lyon\0", 20));
    QCOMPARE(joined.mid(86, 2).toHex(), QByteArray("8fa0"));
    // The write changes nothing in the device; reading back gives what was written.
    QCOMPARE(device.config->TempAlarmLow1, std::optional<double>(400.0));
    QVERIFY(device.readSetting());
    QCOMPARE(device.config->TravelDesc, std::optional<QString>(QStringLiteral("Frozen peas to Lyon")));
}

void TestUsbWrite::stop_data()
{
    QTest::addColumn<int>("setup"); // 0 answered, 1 unanswered, 2 unplugged before
    QTest::addColumn<bool>("result");
    QTest::newRow("answered") << 0 << true;
    QTest::newRow("unanswered") << 1 << true;
    QTest::newRow("frame not written") << 2 << false;
}

void TestUsbWrite::stop()
{
    QFETCH(int, setup);
    QFETCH(bool, result);
    SimulatedUsbLogger rig(QStringLiteral("KQ55"), SimulatedUsbLogger::imageFor(QStringLiteral("KQ55"), 10));
    if (setup == 1)
        rig.logger().injectFault(Fault::NoAnswer, 0xC0, 0);
    if (setup == 2)
        rig.logger().injectFault(Fault::CablePulled, 0x05, 11);
    QVERIFY(rig.open());
    QCOMPARE(rig.device().stopLogging(), result);
    QCOMPARE(rig.logger().stopped(), result);
    if (result) {
        QCOMPARE(rig.logger().frames().last().bytes.toHex(' '), QByteArray("33 cc 00 0d c0 03 00 00 00 00 01 00 d0"));
    } else {
        QVERIFY(rig.device().lastError().contains(SimulatedUsbLogger::NodePath));
    }
}

void TestUsbWrite::cancelledWrites_data()
{
    QTest::addColumn<bool>("stop");
    QTest::addColumn<int>("cancelAfterPauses"); // -1 never, 0 before the operation
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("pieces");
    QTest::addColumn<int>("changing"); // requests that change the logger, gone out
    QTest::newRow("whole write") << false << -1 << true << 9 << 10;
    QTest::newRow("write cancelled before it began") << false << 0 << false << 0 << 0;
    QTest::newRow("write cancelled after the third piece") << false << 3 << false << 3 << 3;
    QTest::newRow("write cancelled after the last piece") << false << 9 << false << 9 << 9;
    QTest::newRow("whole stop") << true << -1 << true << 0 << 1;
    QTest::newRow("stop cancelled before it began") << true << 0 << false << 0 << 0;
}

// The user's cancel ends a settings write or a stop: nothing goes out after it (no further
// piece, no commit), and the operation fails rather than passing for done; what went out
// before it is counted, for the message that the logger may have acted on it.
void TestUsbWrite::cancelledWrites()
{
    QFETCH(bool, stop);
    QFETCH(int, cancelAfterPauses);
    QFETCH(bool, result);
    QFETCH(int, pieces);
    QFETCH(int, changing);
    SimulatedUsbLogger rig(QStringLiteral("MirEX8TH"), SimulatedUsbLogger::imageFor(QStringLiteral("MirEX8TH"), 10));
    QVERIFY(rig.open());
    UsbDevice &device = rig.device();
    int pauses = 0;
    rig.sleeper().setOnPause([&](std::chrono::microseconds) {
        if (++pauses == cancelAfterPauses)
            device.cancelReadData = true;
    });
    if (cancelAfterPauses == 0)
        device.cancelReadData = true;

    QCOMPARE(stop ? device.stopLogging() : device.writeSetting(), result);
    QCOMPARE(rig.logger().framesOf(0x04), pieces);
    QCOMPARE(rig.logger().commits(), !stop && result ? 1 : 0);
    QCOMPARE(rig.logger().stopped(), stop && result);
    QCOMPARE(device.changingRequestsSent(), changing);
    if (!result)
        QVERIFY2(device.lastError().contains(localizedString(QStringLiteral("等待应答时已取消"))),
                 qPrintable(device.lastError()));
}

void TestUsbWrite::firmware_data()
{
    QTest::addColumn<int>("size"); // -1: no such file
    // 0 plain, 1 cancel first, 2 cable pulled, 3 end unanswered, 4 end unanswered after a
    // stop whose reply comes late
    QTest::addColumn<int>("setup");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QList<int>>("chunks");
    QTest::addColumn<Calls>("calls");
    QTest::addColumn<int>("ends");
    using O = UsbDevice::FirmwareOutcome;
    const double third = 1.0 / 3.0;

    QTest::newRow("100 bytes") << 100 << 0 << int(O::Done) << QList<int>{48, 48, 4}
                               << Calls{{true, third}, {true, 2 * third}, {true, 1.0}, {true, 1.0}} << 1;
    QTest::newRow("96 bytes") << 96 << 0 << int(O::Done) << QList<int>{48, 48}
                              << Calls{{true, 0.5}, {true, 1.0}, {true, 1.0}} << 1;
    // After a cancel or a failure no end frame goes out and nothing reports success.
    QTest::newRow("cancel before the first chunk") << 100 << 1 << int(O::Cancelled) << QList<int>{} << Calls{{false, 1.0}} << 0;
    // The cable goes with the second chunk: the third cannot be sent, even after retries.
    QTest::newRow("cable pulled") << 100 << 2 << int(O::Failed) << QList<int>{48, 48}
                                  << Calls{{true, third}, {true, 2 * third}, {false, 1.0}} << 0;
    QTest::newRow("end unanswered") << 100 << 3 << int(O::Failed) << QList<int>{48, 48, 4}
                                    << Calls{{true, third}, {true, 2 * third}, {true, 1.0}, {false, 1.0}} << 1;
    // The stop's reply arrives while the end's is awaited: it is no acknowledgement of the image.
    QTest::newRow("end unanswered, another reply late") << 100 << 4 << int(O::Failed) << QList<int>{48, 48, 4}
                                                       << Calls{{true, third}, {true, 2 * third}, {true, 1.0}, {false, 1.0}}
                                                       << 1;
    // Refused before the first frame: the properties frame needs image bytes 8 to 11.
    QTest::newRow("11 bytes") << 11 << 0 << int(O::Failed) << QList<int>{} << Calls{{false, 1.0}} << 0;
    QTest::newRow("unreadable") << -1 << 0 << int(O::Failed) << QList<int>{} << Calls{{false, 1.0}} << 0;
}

void TestUsbWrite::firmware()
{
    QFETCH(int, size);
    QFETCH(int, setup);
    QFETCH(int, outcome);
    QFETCH(QList<int>, chunks);
    QFETCH(Calls, calls);
    QFETCH(int, ends);
    QTemporaryDir dir;
    const QByteArray image = imageOf(qMax(size, 0));
    const QUrl file = size < 0 ? QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing.bin"))) : writeImage(dir, image);

    SimulatedUsbLogger rig(QStringLiteral("Mirex5TH"), SimulatedUsbLogger::imageFor(QStringLiteral("Mirex5TH"), 10));
    if (setup == 2)
        rig.logger().injectFault(Fault::CablePulled, 0x11, 2);
    if (setup >= 3)
        rig.logger().injectFault(Fault::NoAnswer, 0x11, 4);
    if (setup == 4)
        rig.logger().delayReplyOf(0xC0, 0, 7s);
    QVERIFY(rig.open());
    if (setup == 4)
        QVERIFY(rig.device().stopLogging());
    const int framesBefore = rig.logger().frameCount();
    UsbDevice &device = rig.device();
    device.cancelFwDown = setup == 1;

    Calls seen;
    const auto result = device.FWDownLoader(file, [&](bool ok, double progress) { seen.append({ok, progress}); });
    QCOMPARE(int(result), outcome);
    QVERIFY2(closeTo(seen, calls), qPrintable(describe(seen)));

    const QList<HidLoggerSimulator::Frame> data = rig.logger().framesOfCommand(0x11, 0x02);
    QList<int> sizes;
    for (const HidLoggerSimulator::Frame &frame : data)
        sizes.append(frame.bytes.size() - 16);
    QCOMPARE(sizes, chunks);
    QCOMPARE(rig.logger().firmwareEndFrames(), ends);
    if (outcome == int(UsbDevice::FirmwareOutcome::Done))
        QCOMPARE(rig.logger().firmwareReceived(), image);
    if (size < 12)
        QCOMPARE(rig.logger().frameCount(), framesBefore);
    if (outcome != int(UsbDevice::FirmwareOutcome::Done))
        QVERIFY(!device.lastError().isEmpty());
}

void TestUsbWrite::firmwareFramesAndPace_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<qint64>("paceMicroseconds");
    QTest::newRow("most models") << QStringLiteral("Mirex5TH") << qint64(500);
    QTest::newRow("Pral") << QStringLiteral("PRal10") << qint64(35000);
}

void TestUsbWrite::firmwareFramesAndPace()
{
    QFETCH(QString, className);
    QFETCH(qint64, paceMicroseconds);
    const std::chrono::microseconds pace(paceMicroseconds);
    QTemporaryDir dir;
    QByteArray image = imageOf(100);
    image[8] = char(0x11);
    image[9] = char(0x22);
    image[10] = char(0x33);
    image[11] = char(0x44);
    SimulatedUsbLogger rig(className, SimulatedUsbLogger::imageFor(className, 10));
    QVERIFY(rig.open());
    rig.sleeper().clear();
    QCOMPARE(rig.device().FWDownLoader(writeImage(dir, image), {}), UsbDevice::FirmwareOutcome::Done);

    const QList<HidLoggerSimulator::Frame> frames = rig.logger().framesOfCommand(0x11);
    QCOMPARE(frames.size(), 5);
    QCOMPARE(frames[0].bytes.toHex(' '), QByteArray("33 cc 00 14 11 01 00 00 00 00 08 00 00 00 64 44 33 22 11 3b"));
    QCOMPARE(rig.logger().firmwareAnnouncedSize(), std::optional<quint32>(100));
    // The last chunk: 20 bytes, 8 following the count field, 4 of them image.
    const QByteArray last = frames[3].bytes;
    QCOMPARE(last.size(), 20);
    QCOMPARE(last.mid(9, 2).toHex(), QByteArray("0008"));
    QCOMPARE(last.mid(11, 4).toHex(), QByteArray("00020004"));
    QCOMPARE(last.mid(15, 4), image.mid(96, 4));
    QCOMPARE(frames[4].bytes.toHex(' '), QByteArray("33 cc 00 08 11 03 00 1b"));

    // Two seconds for the logger to prepare, then the pace after every chunk.
    QCOMPARE(rig.sleeper().pauses(), (Pauses{2000ms, pace, pace, pace}));
    QCOMPARE(frames[1].at - frames[0].at, std::chrono::microseconds(2000ms));
    QCOMPARE(frames[2].at - frames[1].at, pace);
    QCOMPARE(frames[3].at - frames[2].at, pace);
}

void TestUsbWrite::reportRetries()
{
    SimulatedUsbLogger rig(QStringLiteral("Mirex5TH"), SimulatedUsbLogger::imageFor(QStringLiteral("Mirex5TH"), 10));
    QVERIFY(rig.open());
    const unsigned char report[20] = {0x33, 0xCC, 0x00, 0x14};
    rig.sleeper().clear();
    rig.logger().failNextWrites(3);
    QCOMPARE(rig.device().sendData(report, 20), 0);
    QCOMPARE(rig.sleeper().pauses(), (Pauses{500ms, 800ms, 2000ms}));

    rig.sleeper().clear();
    rig.logger().failNextWrites(4);
    QCOMPARE(rig.device().sendData(report, 20), -1);
    QCOMPARE(rig.sleeper().total(), std::chrono::microseconds(3300ms));
}

void TestUsbWrite::cancelDuringReportRetries()
{
    // The logger refuses the first chunk again and again; the user cancels while the
    // transfer waits to send it once more. The cancel holds at once: no further waits, no
    // further chunks, and the transfer ends cancelled rather than failed.
    QTemporaryDir dir;
    SimulatedUsbLogger rig(QStringLiteral("Mirex5TH"), SimulatedUsbLogger::imageFor(QStringLiteral("Mirex5TH"), 10));
    QVERIFY(rig.open());
    UsbDevice &device = rig.device();
    rig.sleeper().clear();
    rig.sleeper().setOnPause([&](std::chrono::microseconds pause) {
        if (pause == 2000ms && rig.sleeper().pauses().size() == 1)
            rig.logger().failNextWrites(4); // after the properties frame
        else if (pause == 500ms)
            device.cancelFwDown = true;
    });
    const qsizetype framesBefore = rig.logger().framesOfCommand(0x11).size();
    QCOMPARE(device.FWDownLoader(writeImage(dir, imageOf(100)), {}), UsbDevice::FirmwareOutcome::Cancelled);
    rig.sleeper().setOnPause({});
    QCOMPARE(rig.sleeper().pauses(), (Pauses{2000ms, 500ms}));
    QCOMPARE(rig.logger().framesOfCommand(0x11).size(), framesBefore + 1); // the properties only
    QVERIFY2(device.lastError().contains(QStringLiteral("后取消")), qPrintable(device.lastError()));
}

void TestUsbWrite::cancelDuringThePropertiesPause()
{
    // The user cancels while the logger prepares its flash after the properties frame: the
    // pause ends at its next look at the flag instead of lasting its two seconds, and no
    // chunk goes out.
    struct SlicingSleeper : RecordingSleeper
    {
        // Slice by slice, as the program's own sleeper waits.
        bool sleepUnlessCancelled(std::chrono::microseconds duration, const std::atomic<bool> &cancel) override
        {
            return Sleeper::sleepUnlessCancelled(duration, cancel);
        }
    } sleeper;
    QTemporaryDir dir;
    SimulatedUsbLogger rig(QStringLiteral("Mirex5TH"), SimulatedUsbLogger::imageFor(QStringLiteral("Mirex5TH"), 10));
    QVERIFY(rig.open());
    UsbDevice &device = rig.device();
    device.setSleeper(sleeper);
    sleeper.setOnPause([&](std::chrono::microseconds) { device.cancelFwDown = true; });
    const qsizetype framesBefore = rig.logger().framesOfCommand(0x11).size();
    QCOMPARE(device.FWDownLoader(writeImage(dir, imageOf(100)), {}), UsbDevice::FirmwareOutcome::Cancelled);
    QCOMPARE(sleeper.pauses(), (Pauses{Sleeper::kCancelPoll}));
    QCOMPARE(rig.logger().framesOfCommand(0x11).size(), framesBefore + 1); // the properties only
}

void TestUsbWrite::cancelBeforeTheTransferBegins()
{
    // Before the image, the transfer asks the logger one settings piece so that every reply
    // still to come is in; the user cancels while that reply is awaited, and it comes all
    // the same. The logger is told of no image: no properties frame, no pause for its flash.
    QTemporaryDir dir;
    SimulatedUsbLogger rig(QStringLiteral("Mirex5TH"), SimulatedUsbLogger::imageFor(QStringLiteral("Mirex5TH"), 10));
    QVERIFY(rig.open());
    UsbDevice &device = rig.device();
    HidLoggerSimulator &logger = rig.logger();
    logger.setReplyDelay(300ms);
    // In the last poll before the reply comes.
    const auto start = logger.clock().now();
    logger.setReadObserver([&] {
        if (logger.clock().now() - start >= 200ms)
            device.cancelFwDown = true;
    });
    rig.sleeper().clear();
    const qsizetype framesBefore = logger.framesOfCommand(0x11).size();
    QCOMPARE(device.FWDownLoader(writeImage(dir, imageOf(100)), {}), UsbDevice::FirmwareOutcome::Cancelled);
    logger.setReadObserver({});
    QCOMPARE(logger.framesOfCommand(0x11).size(), framesBefore);
    QCOMPARE(rig.sleeper().pauses(), Pauses{});
    QVERIFY2(device.lastError().contains(QStringLiteral("后取消")), qPrintable(device.lastError()));
}

void TestUsbWrite::refusedReportLeavesTheLoggerOpen_data()
{
    QTest::addColumn<bool>("firmware"); // else the settings commit is refused
    QTest::newRow("firmware chunk refused once") << true;
    QTest::newRow("settings commit refused") << false;
}

void TestUsbWrite::refusedReportLeavesTheLoggerOpen()
{
    // Through the program's HID transport: a logger busy with its flash refuses a report
    // now and then. The node stays open, so the report goes out again and the logger can
    // still be worked with afterwards.
    QFETCH(bool, firmware);
    SimulatedUsbLogger rig(QStringLiteral("Mirex5TH"), SimulatedUsbLogger::imageFor(QStringLiteral("Mirex5TH"), 10));
    QVERIFY(rig.openThroughHidTransport());
    HidLoggerSimulator &logger = rig.logger();
    UsbDevice &device = rig.device();
    rig.sleeper().clear();

    if (firmware) {
        QTemporaryDir dir;
        const QByteArray image = imageOf(209 * 48);
        Calls seen;
        const auto result = device.FWDownLoader(writeImage(dir, image), [&](bool ok, double progress) {
            seen.append({ok, progress});
            // The logger refuses the 51st chunk once.
            if (seen.size() == 50)
                logger.failNextWrites(1);
        });
        QVERIFY2(result == UsbDevice::FirmwareOutcome::Done, qPrintable(device.lastError()));
        QCOMPARE(logger.framesOf(0x11, 0x02), 209);
        QCOMPARE(logger.firmwareReceived(), image);
        QCOMPARE(logger.installedFirmware(), image);
        QCOMPARE(seen.constLast(), (QPair<bool, double>(true, 1.0)));
        // The refused chunk went out again after the first of the waits.
        QCOMPARE(rig.sleeper().pauses().count(std::chrono::microseconds(500ms)), 1);
    } else {
        logger.setFrameObserver([&](const QByteArray &frame) {
            if (quint8(frame[4]) == 0x04 && quint8(frame[8]) == 400 % 256)
                logger.failNextWrites(1);
        });
        QVERIFY(!device.writeSetting());
        const QString why = device.lastError();
        QVERIFY2(why.contains(QStringLiteral("提交参数")) && why.contains(SimulatedUsbLogger::NodePath)
                     && why.contains(QStringLiteral("连接已断开")),
                 qPrintable(why));
        QCOMPARE(logger.commits(), 0);
        // The logger is still there: stopping it works.
        QVERIFY2(device.stopLogging(), qPrintable(device.lastError()));
        QVERIFY(logger.stopped());
    }
    QVERIFY(device.transport()->isOpen());
}

CORVANE_TEST_GUILESS_MAIN(TestUsbWrite)
#include "tst_usbwrite.moc"
