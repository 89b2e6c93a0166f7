#include "devices/DeviceConfig.h"
#include "devices/com/ComDevice.h"
#include "devices/statistics/DeviceStatistics.h"
#include "devices/transport/HolderNote.h"
#include "devices/transport/SerialTransport.h"
#include "support/RecordingSleeper.h"
#include "support/SuiteMain.h"
#include "support/serial/SerialLoggerSimulator.h"
#include "support/serial/SerialTestRig.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using SerialFault = SerialLoggerSimulator::Fault;

namespace {

constexpr UsbParent kWch{0x1a86, 0x7523};

// Answers for the nodes of a test directory as the device database would for real bridges.
class FakeBridges : public SerialBridgeLookup
{
public:
    std::optional<UsbParent> usbParentOf(const QString &path) const override
    {
        const QString name = QFileInfo(path).fileName();
        return parents.contains(name) ? std::optional<UsbParent>(parents.value(name)) : std::nullopt;
    }
    QHash<QString, UsbParent> parents;
};

// A directory standing in for /dev, its nodes links to the simulators' terminals.
struct PortDirectory
{
    QTemporaryDir dir;
    FakeBridges bridges;
    RecordingSleeper sleeper;

    void addBridge(const QString &name, const QString &target, UsbParent parent = kWch)
    {
        QVERIFY(QFile::link(target, dir.filePath(name)));
        bridges.parents.insert(name, parent);
    }
    ComScanSettings settings(std::chrono::milliseconds readTimeout = 2000ms)
    {
        ComScanSettings s;
        s.directory = dir.path();
        s.bridges = &bridges;
        s.sleeper = &sleeper;
        s.readTimeout = readTimeout;
        return s;
    }
};

QByteArray request(const char *hex)
{
    return QByteArray::fromHex(hex);
}

} // namespace

// Finding serial loggers: which nodes are candidates, the handshake and the type query on
// each, and the model object of the logger found, all over real pseudo-terminals.
class TestComScan : public QObject
{
    Q_OBJECT

private slots:
    void candidatesAreUsbSerialNodesOfKnownBridges();
    void nodesWithoutABridgeAreNeverWritten();
    void secondListingFindsANodeThatAppeared();
    void typeTable_data();
    void typeTable();
    void refusedHandshakeMovesOnToTheNextPort_data();
    void refusedHandshakeMovesOnToTheNextPort();
    void unknownTypeDoesNotHideALoggerOnAnotherPort();
    void loggerWhoseSettingsDoNotHoldIsNotTaken_data();
    void loggerWhoseSettingsDoNotHoldIsNotTaken();
    void loggerWithoutStatisticsIsTakenButDoesNotReadEmpty();
    void portThatCannotBeOpenedIsReported();
    void portAnotherProgramHoldsIsNamed();
    void holderNoteOfAnotherProcessIsNotBelieved_data();
    void holderNoteOfAnotherProcessIsNotBelieved();
};

void TestComScan::candidatesAreUsbSerialNodesOfKnownBridges()
{
    PortDirectory ports;
    const QHash<QString, UsbParent> entries = {
        {QStringLiteral("ttyUSB10"), {0x0403, 0x6001}}, // FTDI
        {QStringLiteral("ttyUSB2"), {0x10c4, 0xea60}},  // Silicon Labs
        {QStringLiteral("ttyACM1"), {0x067b, 0x2303}},  // Prolific
        {QStringLiteral("ttyUSB0"), kWch},
        {QStringLiteral("ttyUSB3"), {0x2341, 0x0043}},  // a board that is no logger bridge
        {QStringLiteral("ttyS0"), kWch},
        {QStringLiteral("ttyUSB0.lock"), kWch},
        {QStringLiteral("tty.usbserial-1410"), kWch},
    };
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        QFile node(ports.dir.filePath(it.key()));
        QVERIFY(node.open(QIODevice::WriteOnly));
        ports.bridges.parents.insert(it.key(), it.value());
    }
    QFile unknown(ports.dir.filePath(QStringLiteral("ttyUSB4"))); // no USB parent at all
    QVERIFY(unknown.open(QIODevice::WriteOnly));

    const QStringList expected = {ports.dir.filePath(QStringLiteral("ttyACM1")),
                                  ports.dir.filePath(QStringLiteral("ttyUSB0")),
                                  ports.dir.filePath(QStringLiteral("ttyUSB2")),
                                  ports.dir.filePath(QStringLiteral("ttyUSB10"))};
    QCOMPARE(ComDevice::deviceNameList(ports.settings()), expected);
    QVERIFY(ports.sleeper.pauses().isEmpty());
}

void TestComScan::nodesWithoutABridgeAreNeverWritten()
{
    // A pseudo-terminal has no USB parent in the device database: as a modem or a GPS
    // receiver on a serial port, it must not receive the scan's frames.
    SerialLoggerSimulator logger(QStringLiteral("KQ4"));
    QVERIFY(logger.start());
    PortDirectory ports;
    QVERIFY(QFile::link(logger.slavePath(), ports.dir.filePath(QStringLiteral("ttyUSB0"))));
    ComScanSettings settings = ports.settings();
    settings.bridges = nullptr; // the system's lookup

    const ComScanResult result = ComDevice::initWithCom(settings);
    QVERIFY(!result.device);
    QVERIFY(logger.frames().isEmpty());
    QCOMPARE(ports.sleeper.pauses(), QList<std::chrono::microseconds>{1000ms});
}

void TestComScan::secondListingFindsANodeThatAppeared()
{
    SerialLoggerSimulator logger(QStringLiteral("KQ4"));
    QVERIFY(logger.start());

    // The node is created while the scan waits before listing again.
    class AppearingNode : public RecordingSleeper
    {
    public:
        std::function<void()> onSleep;
        void sleep(std::chrono::microseconds duration) override
        {
            RecordingSleeper::sleep(duration);
            if (onSleep)
                std::exchange(onSleep, nullptr)();
        }
    } sleeper;
    PortDirectory ports;
    sleeper.onSleep = [&] { ports.addBridge(QStringLiteral("ttyUSB0"), logger.slavePath()); };
    ComScanSettings settings = ports.settings();
    settings.sleeper = &sleeper;

    QCOMPARE(ComDevice::deviceNameList(settings), QStringList{ports.dir.filePath(QStringLiteral("ttyUSB0"))});
    QCOMPARE(sleeper.pauses(), QList<std::chrono::microseconds>{1000ms});
}

void TestComScan::typeTable_data()
{
    QTest::addColumn<QString>("className");
    for (const SerialLoggerSimulator::Model &model : SerialLoggerSimulator::models())
        QTest::newRow(model.className) << QString::fromLatin1(model.className);
}

void TestComScan::typeTable()
{
    QFETCH(QString, className);
    SerialLoggerSimulator logger(className);
    QVERIFY(logger.start());
    logger.setSamples(SerialLoggerSimulator::rampSamples(123));
    PortDirectory ports;
    ports.addBridge(QStringLiteral("ttyUSB0"), logger.slavePath());

    const ComScanResult result = ComDevice::initWithCom(ports.settings());
    QVERIFY2(result.device, qPrintable(result.problems.join(u'\n')));
    QCOMPARE(result.device->className(), className);
    QCOMPARE(result.device->fileName(), ports.dir.filePath(QStringLiteral("ttyUSB0")));

    // Handshake and type query, then the settings (with the additional settings of the
    // models that have them) and the statistics, each after its pause.
    QList<QByteArray> expected = {request("cc000a00d6"), request("cc000600d2"), request("cc000600d2")};
    if (logger.loggerModel().additionalSettings)
        expected.append(request("cc000c00d8"));
    expected.append(request("cc000100cd"));
    QCOMPARE(logger.frames(), expected);
    QCOMPARE(SerialTestRig::exchangePauses(ports.sleeper.pauses()), QList<std::chrono::microseconds>(expected.size(), 500ms));

    QCOMPARE(result.device->config->Serial, std::optional<QString>(QStringLiteral("EFA1234")));
    QCOMPARE(result.device->config->TravelDesc, std::optional<QString>(QStringLiteral("Cold chain trip")));
    QCOMPARE(result.device->statistics->RecordCount, std::optional<qint64>(123));
    QVERIFY(result.device->transport()->isOpen());
}

void TestComScan::refusedHandshakeMovesOnToTheNextPort_data()
{
    QTest::addColumn<int>("fault");
    QTest::newRow("one-byte reply") << int(SerialFault::ShortReply);
    QTest::newRow("byte 1 is not A5") << int(SerialFault::WrongStatus);
    QTest::newRow("no reply") << int(SerialFault::NoAnswer);
}

void TestComScan::refusedHandshakeMovesOnToTheNextPort()
{
    QFETCH(int, fault);
    SerialLoggerSimulator mute(QStringLiteral("KQ4"));
    SerialLoggerSimulator logger(QStringLiteral("HDQ6"));
    QVERIFY(mute.start());
    QVERIFY(logger.start());
    mute.injectFault(0x0A, SerialFault(fault));
    PortDirectory ports;
    ports.addBridge(QStringLiteral("ttyUSB0"), mute.slavePath());
    ports.addBridge(QStringLiteral("ttyUSB1"), logger.slavePath());

    const ComScanResult result = ComDevice::initWithCom(ports.settings(200ms));
    QVERIFY(result.device);
    QCOMPARE(result.device->className(), QStringLiteral("HDQ6"));
    QCOMPARE(mute.frames(), QList<QByteArray>{request("cc000a00d6")});
    QCOMPARE(result.problems.size(), 1);
    QVERIFY2(result.problems[0].startsWith(ports.dir.filePath(QStringLiteral("ttyUSB0"))),
             qPrintable(result.problems[0]));

    // The refused port was let go.
    SerialTransport again;
    QVERIFY(again.open(ports.dir.filePath(QStringLiteral("ttyUSB0"))));
}

void TestComScan::unknownTypeDoesNotHideALoggerOnAnotherPort()
{
    SerialLoggerSimulator stranger(QStringLiteral("KQ4"));
    SerialLoggerSimulator silent(QStringLiteral("KQ4"));
    SerialLoggerSimulator logger(QStringLiteral("HDQ8"));
    for (SerialLoggerSimulator *s : {&stranger, &silent, &logger})
        QVERIFY(s->start());
    stranger.setTypeByte(0x99);
    silent.injectFault(0x06, SerialFault::NoAnswer);
    PortDirectory ports;
    ports.addBridge(QStringLiteral("ttyUSB0"), stranger.slavePath());
    ports.addBridge(QStringLiteral("ttyUSB1"), silent.slavePath());
    ports.addBridge(QStringLiteral("ttyUSB2"), logger.slavePath());

    const ComScanResult result = ComDevice::initWithCom(ports.settings(200ms));
    QVERIFY(result.device);
    QCOMPARE(result.device->className(), QStringLiteral("HDQ8"));
    QCOMPARE(result.problems.size(), 2);
    QVERIFY2(result.problems[0].contains(QStringLiteral("unknown logger type 0x99")), qPrintable(result.problems[0]));
    QVERIFY2(result.problems[1].contains(QStringLiteral("does not report its logger type")),
             qPrintable(result.problems[1]));
    // Neither port of the two was read any further.
    QCOMPARE(stranger.frames().size(), 2);
    QCOMPARE(silent.frames().size(), 2);
}

void TestComScan::loggerWhoseSettingsDoNotHoldIsNotTaken_data()
{
    QTest::addColumn<int>("fault");   // met by the settings read; the type query before it passes
    QTest::addColumn<QString>("reason");
    QTest::newRow("no settings reply") << int(SerialFault::NoAnswer) << QStringLiteral("没有应答");
    // What arrived is named, its kind and length, and what the format asks of it.
    QTest::newRow("settings reply cut to one byte") << int(SerialFault::ShortReply)
                                                    << QStringLiteral("参数应答只有1字节，少于其格式读取的153字节");
}

void TestComScan::loggerWhoseSettingsDoNotHoldIsNotTaken()
{
    QFETCH(int, fault);
    QFETCH(QString, reason);
    SerialLoggerSimulator broken(QStringLiteral("KQ4"));
    SerialLoggerSimulator logger(QStringLiteral("HDQ6"));
    QVERIFY(broken.start());
    QVERIFY(logger.start());
    broken.injectFault(0x06, SerialFault::None);
    broken.injectFault(0x06, SerialFault(fault));
    PortDirectory ports;
    ports.addBridge(QStringLiteral("ttyUSB0"), broken.slavePath());
    ports.addBridge(QStringLiteral("ttyUSB1"), logger.slavePath());

    const ComScanResult result = ComDevice::initWithCom(ports.settings(200ms));
    QVERIFY(result.device);
    QCOMPARE(result.device->className(), QStringLiteral("HDQ6"));
    QCOMPARE(result.problems.size(), 1);
    const QString &problem = result.problems[0];
    QVERIFY2(problem.contains(QStringLiteral("读取%1的参数").arg(ports.dir.filePath(QStringLiteral("ttyUSB0"))))
                 && problem.contains(reason),
             qPrintable(problem));
    // A logger answered there: the user is told what came, not left with an empty window.
    QCOMPARE(result.unreadable, QStringList{problem});
    // Identified no further, and let go.
    QCOMPARE(broken.framesWithCode(0x01).size(), 0);
    SerialTransport again;
    QVERIFY(again.open(ports.dir.filePath(QStringLiteral("ttyUSB0"))));
}

void TestComScan::loggerWithoutStatisticsIsTakenButDoesNotReadEmpty()
{
    SerialLoggerSimulator logger(QStringLiteral("KQ4"));
    QVERIFY(logger.start());
    logger.setSamples(SerialLoggerSimulator::rampSamples(150));
    logger.injectFault(0x01, SerialFault::NoAnswer);
    PortDirectory ports;
    ports.addBridge(QStringLiteral("ttyUSB0"), logger.slavePath());

    const ComScanResult result = ComDevice::initWithCom(ports.settings(200ms));
    QVERIFY(result.device);
    QCOMPARE(result.device->config->Interval, std::optional<qint64>(300));
    QCOMPARE(result.device->statistics->RecordCount, std::nullopt);
    QVERIFY(!result.device->readData());
    QCOMPARE(result.device->readExtent, Device::ReadExtent::Failed);
    QVERIFY2(result.device->readError().contains(QStringLiteral("记录数未知")),
             qPrintable(result.device->readError()));
    QVERIFY2(result.device->readError().contains(QStringLiteral("的统计数据")),
             qPrintable(result.device->readError()));
}

void TestComScan::portThatCannotBeOpenedIsReported()
{
    SerialLoggerSimulator logger(QStringLiteral("KQ5Com"));
    QVERIFY(logger.start());
    PortDirectory ports;
    ports.addBridge(QStringLiteral("ttyUSB0"), ports.dir.filePath(QStringLiteral("gone"))); // a node that vanished
    ports.addBridge(QStringLiteral("ttyUSB1"), logger.slavePath());

    const ComScanResult result = ComDevice::initWithCom(ports.settings());
    QVERIFY(result.device);
    QCOMPARE(result.device->className(), QStringLiteral("KQ5Com"));
    QCOMPARE(result.problems.size(), 1);
    QVERIFY2(result.problems[0].contains(ports.dir.filePath(QStringLiteral("ttyUSB0"))), qPrintable(result.problems[0]));

    // Nothing found at all: no device, and why.
    PortDirectory empty;
    const ComScanResult none = ComDevice::initWithCom(empty.settings());
    QVERIFY(!none.device);
    QVERIFY(none.problems.isEmpty());
}

// Another copy of the program holds the logger's port: the scan finds no logger, sends the
// port nothing, and names the port as held, so that the user learns why; a missing node is
// no such port.
void TestComScan::portAnotherProgramHoldsIsNamed()
{
    SerialLoggerSimulator logger(QStringLiteral("KQ5Com"));
    QVERIFY(logger.start());
    PortDirectory ports;
    ports.addBridge(QStringLiteral("ttyUSB0"), ports.dir.filePath(QStringLiteral("gone")));
    ports.addBridge(QStringLiteral("ttyUSB1"), logger.slavePath());
    SerialTransport otherProgram;
    QVERIFY(otherProgram.open(logger.slavePath()));

    const ComScanResult result = ComDevice::initWithCom(ports.settings());
    QVERIFY(!result.device);
    QCOMPARE(result.heldElsewhere, QStringList{ports.dir.filePath(QStringLiteral("ttyUSB1"))});
    QVERIFY(logger.frames().isEmpty());

    // A program that is no copy of this one leaves no note: only the port can be named.
    QVERIFY(!HolderNote::loggerAt(result.heldElsewhere.first()));

    otherProgram.close();
    ComScanResult free = ComDevice::initWithCom(ports.settings());
    QVERIFY(free.device);
    QVERIFY(free.heldElsewhere.isEmpty());

    // A copy of this program that holds the logger names it, model and serial number, to
    // the next one; the note goes when the logger is let go.
    const QString expected = free.device->deviceName().value() + QStringLiteral(" EFA1234");
    const ComScanResult second = ComDevice::initWithCom(ports.settings());
    QVERIFY(!second.device);
    QCOMPARE(second.heldElsewhere.size(), 1);
    QCOMPARE(HolderNote::loggerAt(second.heldElsewhere.first()), std::optional<QString>(expected));
    QCOMPARE(HolderNote::loggerAt(logger.slavePath()), std::optional<QString>(expected));
    free.device.reset();
    QVERIFY(!HolderNote::loggerAt(second.heldElsewhere.first()));
}

void TestComScan::holderNoteOfAnotherProcessIsNotBelieved_data()
{
    QTest::addColumn<QString>("holder"); // whose PID the note carries
    QTest::addColumn<bool>("keepStart");  // the note keeps this process's start time
    QTest::addColumn<bool>("believed");
    QTest::newRow("this process") << u"self"_s << true << true;
    QTest::newRow("a PID that now belongs to another process") << u"other"_s << true << false;
    QTest::newRow("a note without a start time, of another process") << u"other"_s << false << false;
    // The reader itself would have written its start time: its PID is another's, reused.
    QTest::newRow("a note without a start time, of the reader itself") << u"self"_s << false << false;
    // A copy of this program that began after the note was written took its PID over; one
    // that ran before it (an earlier build holding the node) wrote it.
    QTest::newRow("a note without a start time, of a copy started since") << u"copy since"_s << false << false;
    QTest::newRow("a note without a start time, of a copy running before it") << u"copy before"_s << false << true;
    QTest::newRow("a PID no process has") << u"gone"_s << true << false;
}

// A note is believed only while the process that wrote it lives: a PID reused by an unrelated
// process (after the holder ended without removing its note) names no holder.
void TestComScan::holderNoteOfAnotherProcessIsNotBelieved()
{
    QFETCH(QString, holder);
    QFETCH(bool, keepStart);
    QFETCH(bool, believed);
    QTemporaryDir dir;
    const QString node = dir.filePath(u"ttyUSB7"_s);
    QFile touched(node);
    QVERIFY(touched.open(QIODevice::WriteOnly));
    HolderNote note(node, u"KQ-4HC EFA1234"_s);
    QCOMPARE(HolderNote::loggerAt(node), std::optional<QString>(u"KQ-4HC EFA1234"_s));

    // The note as another process would find it after this one: its PID taken over by an
    // unrelated program (a `sleep` started here), or by none.
    QProcess other;
    qint64 pid = QCoreApplication::applicationPid();
    // A copy of this program: a process whose name is this program's (a `sleep` under a link
    // named so).
    QTemporaryDir bin;
    const bool copy = holder.startsWith(u"copy"_s);
    if (holder == u"other"_s || copy) {
        QString program = u"sleep"_s;
        if (copy) {
            program = bin.filePath(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
            QVERIFY(QFile::link(QStandardPaths::findExecutable(u"sleep"_s), program));
        }
        other.start(program, {u"30"_s});
        QVERIFY(other.waitForStarted());
        pid = other.processId();
    } else if (holder == u"gone"_s) {
        QProcess ended;
        ended.start(u"true"_s, {});
        QVERIFY(ended.waitForFinished());
        pid = ended.processId() > 0 ? ended.processId() : 999999999;
    }
    QFile file(HolderNote::fileFor(node));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = file.readAll().split('\n');
    file.close();
    QVERIFY(lines.size() >= 4);
    lines[1] = QByteArray::number(pid);
    if (!keepStart) {
        // As an earlier build wrote it: no start time.
        lines[0] = "corvanelog holder note 1";
        lines.removeAt(2);
    }
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(lines.join('\n'));
    file.close();
    if (holder == u"copy since"_s) {
        // Written the day before the copy began.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
        file.close();
    } else if (holder == u"copy before"_s) {
        // Written after it began (start times count whole seconds).
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
        file.close();
    }

    QCOMPARE(HolderNote::loggerAt(node).has_value(), believed);
    if (other.state() != QProcess::NotRunning) {
        other.kill();
        other.waitForFinished();
    }
}

CORVANE_TEST_GUILESS_MAIN(TestComScan)
#include "tst_comscan.moc"
