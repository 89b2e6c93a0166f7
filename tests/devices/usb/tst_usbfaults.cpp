#include "devices/DeviceConfig.h"
#include "devices/statistics/DeviceStatistics.h"
#include "support/FieldDump.h"
#include "support/SuiteMain.h"
#include "support/simulator/SimulatedUsbLogger.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <cerrno>
#include <optional>

using namespace std::chrono_literals;
using Fault = HidLoggerSimulator::Fault;

Q_DECLARE_METATYPE(HidLoggerSimulator::Fault)

// A logger that misbehaves in the middle of an operation: whatever it does, the operation
// ends with a failure that names the node, waits no longer than the read timeout, completes
// nothing, and leaves what it had already read in place rather than passing a part off as
// the whole.
class TestUsbFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }
    void faultEndsTheOperation_data();
    void faultEndsTheOperation();
    void slowLogger_data();
    void slowLogger();
    void unanswerableNodeFailsToOpen();
    void loggerWithFewerRecordsThanPromisedReadsShort_data();
    void loggerWithFewerRecordsThanPromisedReadsShort();
    void unknownRecordCountFailsTheRead_data();
    void unknownRecordCountFailsTheRead();
    void shortBlockFailsWithItsCause_data();
    void shortBlockFailsWithItsCause();
    void failureNamesItsCause_data();
    void failureNamesItsCause();
    void lateReplyIsNotTheNextAnswer_data();
    void lateReplyIsNotTheNextAnswer();
    void retryAfterAnUnansweredRequest_data();
    void retryAfterAnUnansweredRequest();
    void retryAfterAnUnansweredEndAndACancel();
};

namespace {

struct Operation
{
    const char *name;
    const char *className;
    quint16 mode;
    quint8 command;
    int occurrence; // of that command's frames, counted from the opening
};

// The opening reads 9 settings and 12 statistics pieces.
const Operation operations[] = {
    {"opening", "MirEX8TH", 0, 0x03, 4},
    {"settings again", "MirEX8TH", 0, 0x03, 9 + 4},
    {"statistics", "MirEX8TH", 0, 0x05, 12 + 5},
    {"8-byte records", "MirEX8TH", 0, 0x01, 2},
    {"0xD009 records", "HDQ_8A", 0xD009, 0x01, 2},
    {"Pro records", "ZI4DadHUsb", 0, 0x01, 2},
    {"settings write", "MirEX8TH", 0, 0x04, 3},
};

} // namespace

void TestUsbFaults::faultEndsTheOperation_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<int>("operation");
    const std::pair<Fault, const char *> faults[] = {
        {Fault::BadChecksum, "bad sum"},        {Fault::LengthZero, "length 0"},
        {Fault::LengthOver64, "length 65"},     {Fault::OversizeCount, "oversize count"},
        {Fault::NoAnswer, "no answer"},         {Fault::CablePulled, "cable pulled"},
    };
    for (const auto &[fault, faultName] : faults) {
        for (int i = 0; i < int(std::size(operations)); ++i)
            QTest::addRow("%s, %s", operations[i].name, faultName) << fault << i;
    }
}

void TestUsbFaults::faultEndsTheOperation()
{
    QFETCH(Fault, fault);
    QFETCH(int, operation);
    const Operation &op = operations[operation];
    const QString className = QString::fromLatin1(op.className);
    SimulatedUsbLogger rig(className, SimulatedUsbLogger::imageFor(className, 60, op.mode));
    HidLoggerSimulator &logger = rig.logger();
    UsbDevice &device = rig.device();
    logger.injectFault(fault, op.command, op.occurrence);

    const bool opening = operation == 0;
    if (!opening)
        QVERIFY(rig.open());
    const auto configBefore = device.config;
    const auto statisticsBefore = device.statistics;
    const QByteArray settingsBefore = logger.image().settings;
    const auto clockBefore = logger.clock().now();
    const auto pausedBefore = rig.sleeper().total();

    bool ok = true;
    switch (operation) {
    case 0:
        ok = rig.open();
        break;
    case 1:
        ok = device.readSetting();
        break;
    case 2:
        ok = device.readStatistics();
        break;
    case 6:
        ok = device.writeSetting();
        break;
    default:
        ok = device.readData();
        break;
    }

    QVERIFY(!ok);
    QVERIFY2(device.lastError().contains(SimulatedUsbLogger::NodePath), qPrintable(device.lastError()));
    QCOMPARE(rig.completions(), 0);
    // Nothing half-read replaces what the device held.
    QCOMPARE(device.config, configBefore);
    QCOMPARE(device.statistics, statisticsBefore);
    if (opening) {
        QVERIFY(!device.transport() || !device.transport()->isOpen());
        return;
    }
    if (operation >= 3 && operation <= 5) {
        // The records read before the fault stay, are no more than the frames before it, and
        // are marked as a failed read, with the reason.
        QVERIFY(device.RecordList.size() <= op.occurrence * 12);
        QCOMPARE(device.readExtent, Device::ReadExtent::Failed);
        QVERIFY2(device.readError().contains(device.lastError()), qPrintable(device.readError()));
        QVERIFY2(device.readError().contains(QStringLiteral("60条记录中的%1条").arg(device.RecordList.size())),
                 qPrintable(device.readError()));
        // Every record kept carries the time it was taken, whatever form it was read in.
        const LoggerMemory &memory = logger.image().memory;
        for (qsizetype i = 0; i < device.RecordList.size(); ++i)
            QVERIFY2(device.RecordList[i].date == memory.sampleTime(i),
                     qPrintable(QStringLiteral("record %1 is dated %2").arg(i).arg(
                         device.RecordList[i].date ? device.RecordList[i].date->toString(Qt::ISODate)
                                                   : QStringLiteral("nothing"))));
    }
    if (operation == 6) {
        QCOMPARE(logger.framesOf(0xC0, 0x02), 0);
        QCOMPARE(logger.image().settings, settingsBefore);
    }
    // A silent logger, or one whose reply is dropped, costs one read timeout, nothing more.
    const auto waited = (logger.clock().now() - clockBefore) - (rig.sleeper().total() - pausedBefore);
    QCOMPARE(waited, fault == Fault::CablePulled ? std::chrono::microseconds(0) : std::chrono::microseconds(2000ms));
    if (fault == Fault::CablePulled) {
        QVERIFY(!device.transport()->isOpen());
        QVERIFY(!device.stopLogging());
    }
}

void TestUsbFaults::slowLogger_data()
{
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<bool>("read");
    QTest::newRow("slow, within the timeout") << 1500 << true;
    QTest::newRow("slower than the timeout") << 2500 << false;
}

void TestUsbFaults::slowLogger()
{
    QFETCH(int, delayMs);
    QFETCH(bool, read);
    SimulatedUsbLogger rig(QStringLiteral("KQ5"), SimulatedUsbLogger::imageFor(QStringLiteral("KQ5"), 30));
    QVERIFY(rig.open());
    rig.logger().setReplyDelay(std::chrono::milliseconds(delayMs));
    // The wait is named in the read's progress while it lasts, and the name goes with it.
    struct Notes : DeviceDelegate
    {
        QStringList seen;
        void readDataProgress(qint64, qint64) override {}
        void readDataNote(const QString &note) override { seen.append(note); }
    } notes;
    rig.device().setDelegate(&notes);
    const auto before = rig.logger().clock().now();
    QCOMPARE(rig.device().readData(), read);
    rig.device().setDelegate(nullptr);
    QVERIFY(!notes.seen.isEmpty());
    QVERIFY2(notes.seen.first().contains(QStringLiteral("正在等待记录仪的应答：从地址0读取记录")),
             qPrintable(notes.seen.first()));
    QCOMPARE(notes.seen.last(), QString());
    const auto waited = rig.logger().clock().now() - before;
    // Five frames of a reply each, or one read timeout.
    QCOMPARE(waited, read ? std::chrono::microseconds(5 * std::chrono::milliseconds(delayMs)) : std::chrono::microseconds(2000ms));
    QCOMPARE(rig.device().RecordList.size(), read ? 30 : 0);
    QCOMPARE(rig.completions(), read ? 1 : 0);
}

void TestUsbFaults::unanswerableNodeFailsToOpen()
{
    SimulatedUsbLogger rig(QStringLiteral("KQ5"), SimulatedUsbLogger::imageFor(QStringLiteral("KQ5"), 0));
    rig.logger().failOpenWith(EACCES);
    QVERIFY(!rig.open());
    QVERIFY(rig.device().lastError().contains(SimulatedUsbLogger::NodePath));
    QVERIFY2(rig.device().lastError().contains(QStringLiteral("权限不足")),
             qPrintable(rig.device().lastError()));
    QVERIFY(!rig.device().transport());
}

void TestUsbFaults::loggerWithFewerRecordsThanPromisedReadsShort_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("mode");
    QTest::newRow("8-byte") << QStringLiteral("KQ5") << 0;
    QTest::newRow("0xD009") << QStringLiteral("HDQ_8A") << 0xD009;
    QTest::newRow("Pro") << QStringLiteral("HDQ6GPro") << 0;
}

void TestUsbFaults::loggerWithFewerRecordsThanPromisedReadsShort()
{
    // The settings and statistics promise 100 records; the logger answers a count of 0 from
    // the 41st on. The read ends there, as the logger says, but not as a whole recording.
    QFETCH(QString, className);
    QFETCH(int, mode);
    UsbLoggerImage image = SimulatedUsbLogger::imageFor(className, 100, quint16(mode));
    const QByteArray settings = image.settings;
    const QByteArray statistics = image.statistics;
    image.memory.samples.resize(40);
    image.render();
    image.settings = settings;
    image.statistics = statistics;
    SimulatedUsbLogger rig(className, image);
    QVERIFY(rig.open());
    QCOMPARE(rig.device().statistics->RecordCount, std::optional<qint64>(100));

    QVERIFY(rig.device().readData());
    QCOMPARE(rig.device().RecordList.size(), 40);
    QCOMPARE(rig.device().readExtent, Device::ReadExtent::Short);
    QVERIFY(rig.device().isPartialRead());
    const QString why = rig.device().readError();
    QVERIFY2(why.contains(SimulatedUsbLogger::NodePath) && why.contains(QStringLiteral("100条记录中的40条")),
             qPrintable(why));
    QCOMPARE(rig.completions(), 1);
}

void TestUsbFaults::unknownRecordCountFailsTheRead_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<Fault>("fault");
    QTest::newRow("8-byte, no statistics reply") << QStringLiteral("KQ5") << Fault::NoAnswer;
    QTest::newRow("Pro, statistics reply with a bad sum") << QStringLiteral("HDQ6GPro") << Fault::BadChecksum;
}

void TestUsbFaults::unknownRecordCountFailsTheRead()
{
    // At plug-in the settings arrive and the statistics do not: the logger opens (its
    // settings can be shown and written), but its 60 records must not read as none.
    QFETCH(QString, className);
    QFETCH(Fault, fault);
    SimulatedUsbLogger rig(className, SimulatedUsbLogger::imageFor(className, 60));
    rig.logger().injectFault(fault, 0x05, 3);
    QVERIFY(rig.open());
    QCOMPARE(rig.device().statistics->RecordCount, std::nullopt);

    QVERIFY(!rig.device().readData());
    QCOMPARE(rig.device().readExtent, Device::ReadExtent::Failed);
    const QString why = rig.device().readError();
    QVERIFY2(why.contains(QStringLiteral("记录数未知")) && why.contains(QStringLiteral("统计块"))
                 && why.contains(SimulatedUsbLogger::NodePath),
             qPrintable(why));
    QCOMPARE(rig.logger().framesOf(0x01), 0);
    QCOMPARE(rig.completions(), 0);

    // Read again once the statistics arrive, the logger reads whole.
    QVERIFY(rig.device().readStatistics());
    QVERIFY(rig.device().readData());
    QCOMPARE(rig.device().RecordList.size(), 60);
    QCOMPARE(rig.device().readExtent, Device::ReadExtent::Whole);
    QVERIFY(rig.device().readError().isEmpty());
}

void TestUsbFaults::shortBlockFailsWithItsCause_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("occurrence"); // of that command's frames, counted from the opening
    QTest::addColumn<int>("arrived");    // bytes of the block before the reply of count 0
    QTest::newRow("settings at opening, first piece") << 0x03 << 0 << 0;
    QTest::newRow("settings at opening, fifth piece") << 0x03 << 4 << 200;
    QTest::newRow("settings read again, first piece") << 0x03 << 9 << 0;
    QTest::newRow("settings read again, last piece") << 0x03 << 9 + 8 << 400;
    QTest::newRow("statistics at opening") << 0x05 << 5 << 224;
    QTest::newRow("statistics read again, first piece") << 0x05 << 12 << 0;
    QTest::newRow("statistics read again, last piece") << 0x05 << 12 + 11 << 512;
}

void TestUsbFaults::shortBlockFailsWithItsCause()
{
    // A reply of count 0 in the middle of a block is the logger saying it has nothing more,
    // which a settings or statistics block never may: what came is not the block. Taken for
    // it, the zeros would read as an empty recording, or as settings that, written back
    // unchanged, clear the logger's trip text and password.
    QFETCH(int, command);
    QFETCH(int, occurrence);
    QFETCH(int, arrived);
    const QString className = QStringLiteral("MirEX8TH");
    UsbLoggerImage image = SimulatedUsbLogger::imageFor(className, 100);
    UsbLoggerImage::putText(image.settings, 152, 100, QStringLiteral("Vaccines to Lyon"));
    const QByteArray settings = image.settings;
    SimulatedUsbLogger rig(className, image);
    HidLoggerSimulator &logger = rig.logger();
    UsbDevice &device = rig.device();
    logger.injectFault(Fault::CountZero, quint8(command), occurrence);
    const bool settingsBlock = command == 0x03;
    const bool atOpening = occurrence < (settingsBlock ? 9 : 12);
    const QString cause = QStringLiteral("%2字节中的%1字节").arg(arrived).arg(settingsBlock ? 450 : 560);
    const QString block = settingsBlock ? QStringLiteral("参数块") : QStringLiteral("统计块");

    if (settingsBlock && atOpening) {
        QVERIFY(!rig.open());
        QVERIFY2(device.lastError().contains(block) && device.lastError().contains(cause)
                     && device.lastError().contains(SimulatedUsbLogger::NodePath),
                 qPrintable(device.lastError()));
        QVERIFY(!device.transport() || !device.transport()->isOpen());
        QVERIFY(!device.writeSetting());
        QCOMPARE(logger.framesOf(0x04), 0);
        return;
    }
    QVERIFY(rig.open());
    if (!atOpening) {
        const auto configBefore = device.config;
        const auto statisticsBefore = device.statistics;
        QVERIFY(!(settingsBlock ? device.readSetting() : device.readStatistics()));
        QVERIFY2(device.lastError().contains(block) && device.lastError().contains(cause)
                     && device.lastError().contains(SimulatedUsbLogger::NodePath),
                 qPrintable(device.lastError()));
        QCOMPARE(device.config, configBefore);
        QCOMPARE(device.statistics, statisticsBefore);
    }
    if (settingsBlock) {
        // The settings the logger gave earlier go back unchanged.
        QVERIFY(device.writeSetting());
        QCOMPARE(logger.image().settings.mid(128, 6), settings.mid(128, 6));
        QCOMPARE(logger.image().settings.mid(152, 100), settings.mid(152, 100));
        return;
    }
    if (atOpening) {
        // The logger opened, but its record count is unknown: the read fails naming why.
        QCOMPARE(device.statistics->RecordCount, std::nullopt);
        QVERIFY(!device.readData());
        QCOMPARE(device.readExtent, Device::ReadExtent::Failed);
        QVERIFY2(device.readError().contains(block) && device.readError().contains(cause), qPrintable(device.readError()));
        QCOMPARE(logger.framesOf(0x01), 0);
    } else {
        // The statistics read before stay, and the read brings all their records.
        QVERIFY(device.readData());
        QCOMPARE(device.RecordList.size(), 100);
        QCOMPARE(device.readExtent, Device::ReadExtent::Whole);
    }
}

void TestUsbFaults::failureNamesItsCause_data()
{
    QTest::addColumn<int>("fault"); // a Fault, or -1: the request is refused
    QTest::addColumn<QString>("cause");
    QTest::newRow("silent") << int(Fault::NoAnswer) << QStringLiteral("在2000毫秒内没有应答");
    // A logger that answers, only not usably, is not called silent: what came is named.
    QTest::newRow("bad sum") << int(Fault::BadChecksum)
                             << QStringLiteral("发来了1个应答，但没有一个是该请求可用的应答；最后一个（64字节，命令0x01，子命令0x00，地址24）：应答的校验和不正确");
    QTest::newRow("unplugged") << int(Fault::CablePulled) << QStringLiteral("已被拔出");
    QTest::newRow("request refused") << -1 << QStringLiteral("连接已断开");
}

void TestUsbFaults::failureNamesItsCause()
{
    // Through the program's HID transport, a record read that fails says why, and so does
    // the next operation: a logger that is gone reads as gone, not as a node never opened.
    QFETCH(int, fault);
    QFETCH(QString, cause);
    SimulatedUsbLogger rig(QStringLiteral("HDQ6GPro"), SimulatedUsbLogger::imageFor(QStringLiteral("HDQ6GPro"), 60));
    QVERIFY(rig.openThroughHidTransport());
    HidLoggerSimulator &logger = rig.logger();
    UsbDevice &device = rig.device();
    if (fault >= 0) {
        logger.injectFault(Fault(fault), 0x01, 2);
    } else {
        logger.setFrameObserver([&](const QByteArray &frame) {
            if (quint8(frame[4]) == 0x01 && quint8(frame[8]) == 12)
                logger.failNextWrites(1);
        });
    }

    QVERIFY(!device.readData());
    QVERIFY2(device.lastError().contains(cause) && device.lastError().contains(SimulatedUsbLogger::NodePath),
             qPrintable(device.lastError()));
    if (fault != int(Fault::NoAnswer))
        QVERIFY2(!device.lastError().contains(QStringLiteral("没有应答")), qPrintable(device.lastError()));
    QVERIFY2(device.readError().contains(cause) && device.readError().contains(QStringLiteral("60条记录中的24条")),
             qPrintable(device.readError()));

    const bool gone = fault == int(Fault::CablePulled);
    QCOMPARE(device.transport()->isOpen(), !gone);
    QCOMPARE(device.stopLogging(), !gone);
    if (gone)
        QVERIFY2(device.lastError().contains(QStringLiteral("%1已被拔出").arg(SimulatedUsbLogger::NodePath)),
                 qPrintable(device.lastError()));
    else
        QVERIFY(logger.stopped());
}


namespace {

QUrl firmwareFile(const QTemporaryDir &dir, int size)
{
    QByteArray image(size, '\0');
    for (int i = 0; i < size; ++i)
        image[i] = char((i * 5 + 1) & 0xFF);
    const QString path = dir.filePath(QStringLiteral("image.bin"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(image) != image.size())
        return {};
    return QUrl::fromLocalFile(path);
}

} // namespace

// The logger answers one request late: after the user cancelled the wait, or after the whole
// reply wait. The operation that gave it up ends as before; the read that follows at once is
// the logger's memory, every record in its place, instead of starting with the late answer.
void TestUsbFaults::lateReplyIsNotTheNextAnswer_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("occurrence"); // of the command's frames after the opening
    QTest::addColumn<int>("lateMs");     // after the request
    QTest::addColumn<int>("cancelAfterMs"); // -1: the wait times out
    // The operation given up reads the records kept before the start (sub-command 1, the
    // same command and addresses as the plain read that follows).
    QTest::addColumn<bool>("preShadow");
    const QString eight = QStringLiteral("KQ5");
    const QString pro = QStringLiteral("HDQ6GPro");
    const QString compact = QStringLiteral("HDQ_8A");
    // Late within the wait that follows, and later than it: 4 s after a cancel, 5 s after
    // a whole wait, when the next request has long gone out.
    struct Late
    {
        const char *name;
        int lateMs;
        int cancelAfterMs;
    };
    const Late lates[] = {
        {"cancelled, 1.5 s late", 1500, 600}, {"cancelled, 4 s after the cancel", 4600, 600},
        {"timed out, 3 s late", 3000, -1},    {"timed out, 5 s late", 5000, -1},
        {"timed out, 5 s after the timeout", 7000, -1},
    };
    for (const Late &late : lates) {
        QTest::addRow("8-byte records, %s", late.name)
            << eight << 0 << 0x01 << 50 << late.lateMs << late.cancelAfterMs << false;
        QTest::addRow("Pro records, %s", late.name) << pro << 0 << 0x01 << 50 << late.lateMs << late.cancelAfterMs << false;
        QTest::addRow("0xD009 records, %s", late.name)
            << compact << 0xD009 << 0x01 << 50 << late.lateMs << late.cancelAfterMs << false;
        QTest::addRow("settings again, %s", late.name)
            << eight << 0 << 0x03 << 3 << late.lateMs << late.cancelAfterMs << false;
        QTest::addRow("statistics again, %s", late.name)
            << eight << 0 << 0x05 << 3 << late.lateMs << late.cancelAfterMs << false;
        // A write and a stop are not cancelled.
        if (late.cancelAfterMs < 0) {
            QTest::addRow("settings write, %s", late.name) << eight << 0 << 0x04 << 2 << late.lateMs << -1 << false;
            QTest::addRow("stop, %s", late.name) << eight << 0 << 0xC0 << 0 << late.lateMs << -1 << false;
        }
    }
    QTest::newRow("0xD009 records, cancelled at once") << compact << 0xD009 << 0x01 << 50 << 1500 << 0 << false;
    // Both reads ask for address 0 with command 0x01: only the sub-command tells the records
    // kept before the start from the recording's.
    QTest::newRow("pre-shadow records, cancelled, 4 s after the cancel")
        << pro << 0 << 0x01 << 0 << 4600 << 600 << true;
    QTest::newRow("pre-shadow records, cancelled, 3 s after the cancel")
        << pro << 0 << 0x01 << 0 << 3600 << 600 << true;
}

void TestUsbFaults::lateReplyIsNotTheNextAnswer()
{
    QFETCH(QString, className);
    QFETCH(int, mode);
    QFETCH(int, command);
    QFETCH(int, occurrence);
    QFETCH(int, lateMs);
    QFETCH(int, cancelAfterMs);
    QFETCH(bool, preShadow);
    constexpr int records = 1000;
    UsbLoggerImage image = SimulatedUsbLogger::imageFor(className, records, quint16(mode));
    if (preShadow) {
        // 8.0 °C before the start, nothing near it in the recording; a logger still recording.
        image.memory.preShadow = QList<LoggerSample>(30, LoggerSample{80, 0, 0});
        image.render();
        UsbLoggerImage::putBits(image.settings, 37, 0, 6, 3);
    }
    SimulatedUsbLogger rig(className, image);
    QVERIFY(rig.open());
    UsbDevice &device = rig.device();
    HidLoggerSimulator &logger = rig.logger();
    device.isReadShadowData = preShadow;
    const DeviceConfig settingsAtOpening = *device.config;
    const FieldDump::Fields statisticsAtOpening = FieldDump::of(*device.statistics);
    const quint8 code = quint8(command);
    logger.delayReplyOf(code, logger.framesOf(code) + occurrence, std::chrono::milliseconds(lateMs));
    std::optional<SimulatedClock::Duration> sentAt;
    int seen = 0;
    if (cancelAfterMs >= 0) {
        logger.setFrameObserver([&](const QByteArray &frame) {
            if (quint8(frame.at(4)) == code && seen++ == occurrence)
                sentAt = logger.clock().now();
        });
        logger.setReadObserver([&] {
            if (sentAt && logger.clock().now() - *sentAt >= std::chrono::milliseconds(cancelAfterMs))
                device.cancelReadData = true;
        });
    }

    switch (code) {
    case 0x01:
        device.readData();
        QCOMPARE(device.readExtent,
                 cancelAfterMs >= 0 ? Device::ReadExtent::Cancelled : Device::ReadExtent::Failed);
        break;
    case 0x03:
        QVERIFY(!device.readSetting());
        break;
    case 0x05:
        QVERIFY(!device.readStatistics());
        break;
    case 0x04:
        QVERIFY(!device.writeSetting());
        break;
    default:
        device.stopLogging();
        break;
    }
    logger.setFrameObserver({});
    logger.setReadObserver({});
    device.cancelReadData = false;
    device.isReadShadowData = false;

    // At once, as a user who reads again right after; then the blocks, as a refresh does.
    // Each is the logger's memory exactly, or fails: never whole with another request's reply.
    // A reply owed is awaited for one read timeout more, so one later than that may fail
    // the read at once; the read after it is whole.
    const int givenUpAtMs = cancelAfterMs >= 0 ? cancelAfterMs : int(device.readTimeout().count());
    const bool wholeAtOnce = lateMs - givenUpAtMs <= 2 * int(device.readTimeout().count());
    const LoggerMemory &memory = logger.image().memory;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const bool read = device.readData();
        QVERIFY2(read == (device.readExtent == Device::ReadExtent::Whole), qPrintable(device.readError()));
        for (qsizetype i = 0; i < device.RecordList.size(); ++i) {
            const DeviceDataRecord &record = device.RecordList.at(i);
            QVERIFY2(record.date == memory.sampleTime(i)
                         && record.Temperature == float(memory.samples.at(i).temperatureTenths) / 10.0f,
                     qPrintable(QStringLiteral("record %1 at %2")
                                    .arg(i)
                                    .arg(record.date ? record.date->toString(Qt::ISODate) : QStringLiteral("none"))));
        }
        if (read || attempt > 0 || wholeAtOnce) {
            QVERIFY2(read, qPrintable(device.readError()));
            break;
        }
        QVERIFY2(device.readError().contains(QStringLiteral("没有应答")), qPrintable(device.readError()));
    }
    QCOMPARE(device.RecordList.size(), records);
    QVERIFY2(device.readSetting(), qPrintable(device.lastError()));
    QCOMPARE(FieldDump::of(*device.config), FieldDump::of(settingsAtOpening));
    QVERIFY2(device.readStatistics(), qPrintable(device.lastError()));
    QCOMPARE(FieldDump::of(*device.statistics), statisticsAtOpening);
}

namespace {

enum class Retried { Firmware, Write, Stop };

// What the first request's reply does.
struct FirstReply
{
    Fault fault;          // NoAnswer, TakesSilently, or BadChecksum for "answered"
    int lateMs = 0;       // answered this late
    int repeatedAfterMs = -1; // and sent again this much later
};

// One operation of `what`; for the firmware, the transfer of `image`.
bool operate(SimulatedUsbLogger &rig, Retried what, const QUrl &image)
{
    UsbDevice &device = rig.device();
    switch (what) {
    case Retried::Firmware:
        return device.FWDownLoader(image, {}) == UsbDevice::FirmwareOutcome::Done;
    case Retried::Write:
        return device.writeSetting();
    case Retried::Stop:
        return device.stopLogging();
    }
    return false;
}

// How long the operation takes against a logger that answers at once.
std::chrono::microseconds plainPace(const QString &className, Retried what, const QUrl &image)
{
    SimulatedUsbLogger rig(className, SimulatedUsbLogger::imageFor(className, 60));
    if (!rig.open())
        return {};
    const auto before = rig.logger().clock().now();
    operate(rig, what, image);
    return rig.logger().clock().now() - before;
}

} // namespace

Q_DECLARE_METATYPE(Retried)
Q_DECLARE_METATYPE(FirstReply)

// An operation whose reply never came (a logger restarting into the firmware it just took,
// a reply lost), or came late, or twice, and the same operation again, 0 to 30 s later, as
// a user tries once more. The retry is judged on its own replies: answered, it succeeds at
// the pace of a first try; unanswered, nothing earlier passes for its reply.
void TestUsbFaults::retryAfterAnUnansweredRequest_data()
{
    QTest::addColumn<Retried>("what");
    QTest::addColumn<int>("occurrence"); // of the command's frames after the opening
    QTest::addColumn<FirstReply>("first");
    QTest::addColumn<int>("gapMs");
    QTest::addColumn<bool>("retryAnswered");
    QTest::addColumn<bool>("atPace"); // the retry takes no longer than a first try

    const FirstReply restarted{Fault::TakesSilently};
    for (const int gap : {0, 1000, 5000, 15000, 29000, 31000}) {
        QTest::addRow("firmware, end unanswered, retried %d s later", gap / 1000)
            << Retried::Firmware << 4 << restarted << gap << true << true;
        QTest::addRow("firmware, image refused, retried %d s later", gap / 1000)
            << Retried::Firmware << 4 << FirstReply{Fault::NoAnswer} << gap << true << true;
    }
    // The first end answers while the retry runs: in the pause after its properties, while
    // a first reply is awaited, or while the retry's end is awaited.
    for (const int late : {3000, 5000, 9000, 12000}) {
        const FirstReply lateEnd{Fault::BadChecksum, late};
        QTest::addRow("firmware, end answered %d s late, retry answered", late / 1000)
            << Retried::Firmware << 4 << lateEnd << 0 << true << false;
        QTest::addRow("firmware, end answered %d s late, retry unanswered", late / 1000)
            << Retried::Firmware << 4 << lateEnd << 0 << false << false;
    }
    // Answered late and sent again: two replies that may both be taken for the retry's.
    for (const int late : {9000, 12000}) {
        const FirstReply lateTwice{Fault::BadChecksum, late, 500};
        QTest::addRow("firmware, end answered %d s late and again, retry answered", late / 1000)
            << Retried::Firmware << 4 << lateTwice << 0 << true << false;
        QTest::addRow("firmware, end answered %d s late and again, retry unanswered", late / 1000)
            << Retried::Firmware << 4 << lateTwice << 0 << false << false;
    }
    // The logger sends the first end's reply once more while the retry runs (and answers
    // the retry's requests only after it).
    for (const int again : {1000, 2000, 2500, 3000}) {
        QTest::addRow("firmware, end answered and again %.1f s later, retry unanswered", again / 1000.0)
            << Retried::Firmware << 4 << FirstReply{Fault::BadChecksum, 0, again} << 0 << false << false;
        QTest::addRow("firmware, end answered and again %.1f s later, retry answered", again / 1000.0)
            << Retried::Firmware << 4 << FirstReply{Fault::BadChecksum, 0, again} << 0 << true << false;
    }
    for (const int gap : {0, 5000, 29000}) {
        QTest::addRow("settings write, first piece unanswered, written again %d s later", gap / 1000)
            << Retried::Write << 0 << FirstReply{Fault::NoAnswer} << gap << true << true;
        QTest::addRow("settings write, commit unanswered, written again %d s later", gap / 1000)
            << Retried::Write << 0 << FirstReply{Fault::NoAnswer} << gap << true << true;
        QTest::addRow("stop unanswered, stopped again %d s later", gap / 1000)
            << Retried::Stop << 0 << FirstReply{Fault::NoAnswer} << gap << true << true;
    }
}

void TestUsbFaults::retryAfterAnUnansweredRequest()
{
    QFETCH(Retried, what);
    QFETCH(int, occurrence);
    QFETCH(FirstReply, first);
    QFETCH(int, gapMs);
    QFETCH(bool, retryAnswered);
    QFETCH(bool, atPace);
    const QString className = QStringLiteral("KQ5");
    const bool commit = QByteArray(QTest::currentDataTag()).contains("commit");
    QTemporaryDir dir;
    const QUrl image = firmwareFile(dir, 100); // properties, three chunks, the end
    SimulatedUsbLogger rig(className, SimulatedUsbLogger::imageFor(className, 60));
    QVERIFY(rig.open());
    HidLoggerSimulator &logger = rig.logger();
    UsbDevice &device = rig.device();
    const quint8 command = what == Retried::Firmware ? 0x11 : what == Retried::Stop || commit ? 0xC0 : 0x04;
    // Frames of the command per operation: the transfer's five; one piece or commit.
    const int perOperation = what == Retried::Firmware ? 5 : what == Retried::Write && !commit ? 9 : 1;
    const int firstAt = logger.framesOf(command) + occurrence;
    const int retryAt = firstAt + perOperation;
    if (first.fault != Fault::BadChecksum)
        logger.injectFault(first.fault, command, firstAt);
    if (first.lateMs > 0)
        logger.delayReplyOf(command, firstAt, std::chrono::milliseconds(first.lateMs));
    if (first.repeatedAfterMs >= 0)
        logger.repeatReplyOf(command, firstAt, std::chrono::milliseconds(first.repeatedAfterMs));
    if (!retryAnswered)
        logger.injectFault(Fault::NoAnswer, command, retryAt);

    const bool firstAnswered = first.fault == Fault::BadChecksum && first.lateMs == 0;
    // A stop or a commit left unanswered is no failure: many loggers leave the bus then.
    const bool firstSucceeds = firstAnswered || what == Retried::Stop || commit;
    QCOMPARE(operate(rig, what, image), firstSucceeds);
    logger.clock().advance(std::chrono::milliseconds(gapMs));
    if (what == Retried::Write)
        device.config->Interval = 600;
    const auto before = logger.clock().now();
    const bool retried = operate(rig, what, image);
    const auto took = logger.clock().now() - before;

    if (what == Retried::Firmware) {
        // Done only on the retry's own reply: unanswered, it fails however many replies
        // came from the transfer before.
        QVERIFY2(retried == retryAnswered, qPrintable(device.lastError()));
        QCOMPARE(logger.firmwareEndFrames(), 2);
        if (!retried)
            QVERIFY(!device.lastError().isEmpty());
    } else {
        QVERIFY2(retried, qPrintable(device.lastError()));
        if (what == Retried::Write) {
            QCOMPARE(logger.commits(), commit ? 2 : 1);
            QCOMPARE(device.config->Interval, std::optional<qint64>(600));
            QVERIFY2(device.readSetting(), qPrintable(device.lastError()));
            QCOMPARE(device.config->Interval, std::optional<qint64>(600));
        } else {
            QVERIFY(logger.stopped());
        }
    }
    if (atPace) {
        const auto plain = plainPace(className, what, image);
        QVERIFY2(took <= plain, qPrintable(QStringLiteral("the retry took %1 ms, a first try %2 ms")
                                               .arg(took.count() / 1000.0)
                                               .arg(plain.count() / 1000.0)));
    }
}

// A transfer whose end went unanswered, then one the user cancels while its first settings
// piece is awaited, then one more: with nothing else amiss, the last is Done at once.
void TestUsbFaults::retryAfterAnUnansweredEndAndACancel()
{
    const QString className = QStringLiteral("KQ5");
    QTemporaryDir dir;
    const QUrl image = firmwareFile(dir, 100);
    SimulatedUsbLogger rig(className, SimulatedUsbLogger::imageFor(className, 60));
    QVERIFY(rig.open());
    HidLoggerSimulator &logger = rig.logger();
    UsbDevice &device = rig.device();
    logger.setReplyDelay(300ms);
    logger.injectFault(Fault::TakesSilently, 0x11, logger.framesOf(0x11) + 4);
    QCOMPARE(device.FWDownLoader(image, {}), UsbDevice::FirmwareOutcome::Failed);

    const auto start = logger.clock().now();
    logger.setReadObserver([&] {
        if (logger.clock().now() - start >= 100ms)
            device.cancelFwDown = true;
    });
    QCOMPARE(device.FWDownLoader(image, {}), UsbDevice::FirmwareOutcome::Cancelled);
    logger.setReadObserver({});
    device.cancelFwDown = false;

    SimulatedUsbLogger clean(className, SimulatedUsbLogger::imageFor(className, 60));
    QVERIFY(clean.open());
    clean.logger().setReplyDelay(300ms);
    const auto cleanStart = clean.logger().clock().now();
    QCOMPARE(clean.device().FWDownLoader(image, {}), UsbDevice::FirmwareOutcome::Done);
    const auto plain = clean.logger().clock().now() - cleanStart;

    const auto before = logger.clock().now();
    QVERIFY2(device.FWDownLoader(image, {}) == UsbDevice::FirmwareOutcome::Done, qPrintable(device.lastError()));
    QVERIFY(logger.clock().now() - before <= plain);
}

CORVANE_TEST_GUILESS_MAIN(TestUsbFaults)
#include "tst_usbfaults.moc"
