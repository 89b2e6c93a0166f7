#include "app/session/DeviceReadJob.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/serial/SerialTestRig.h"
#include "support/simulator/SimulatedUsbLogger.h"

#include <QTest>

#include <optional>

using namespace std::chrono_literals;

// A record read that fails, run as the window runs it (on a worker, into a reading copy):
// the user is told the cause the device layer found, in the same words for both transports,
// and the logger object says afterwards how far the read got and why.
class TestReadJobFailure : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void failureReachesTheSession_data();
    void failureReachesTheSession();

private:
    std::unique_ptr<StoreTestProfile> m_profile;
};

namespace {

enum class Case { HidBadSum, HidSilent, HidUnplugged, SerialSilent, SerialBadSum, SerialUnplugged };

constexpr quint8 kSerialGroup = 0x02;

std::optional<DeviceReadJob::Outcome> runRead(const DevicePtr &device)
{
    QObject context;
    std::optional<DeviceReadJob::Outcome> outcome;
    DeviceReadJob::start(device, &context, {}, {}, [&](const DeviceReadJob::Outcome &o) { outcome = o; });
    // Bounded generously for a loaded machine; the reads take well under a second.
    if (!QTest::qWaitFor([&] { return outcome.has_value(); }, 30000))
        return std::nullopt;
    return outcome;
}

} // namespace

Q_DECLARE_METATYPE(Case)

void TestReadJobFailure::initTestCase()
{
    TestSupport::initTestApplication();
    m_profile = std::make_unique<StoreTestProfile>();
}

void TestReadJobFailure::failureReachesTheSession_data()
{
    QTest::addColumn<Case>("situation");
    QTest::addColumn<QString>("cause");
    QTest::addColumn<int>("kept");
    QTest::addColumn<int>("promised");
    QTest::newRow("HID, bad sum") << Case::HidBadSum << QStringLiteral("应答的校验和不正确") << 24 << 60;
    QTest::newRow("HID, silent") << Case::HidSilent << QStringLiteral("在2000毫秒内没有应答") << 24 << 60;
    QTest::newRow("HID, unplugged") << Case::HidUnplugged << QStringLiteral("已被拔出") << 24 << 60;
    // The wait is taken in slices so that a cancel gets through; the user learns the whole.
    QTest::newRow("serial, silent") << Case::SerialSilent << QStringLiteral("在250毫秒内没有应答，读取的5次重试已用完")
                                    << 100 << 250;
    QTest::newRow("serial, bad sums") << Case::SerialBadSum << QStringLiteral("应答的校验和不匹配") << 100 << 250;
    QTest::newRow("serial, unplugged") << Case::SerialUnplugged << QStringLiteral("已被拔出") << -1 << 250;
}

void TestReadJobFailure::failureReachesTheSession()
{
    QFETCH(Case, situation);
    QFETCH(QString, cause);
    QFETCH(int, kept);
    QFETCH(int, promised);
    const bool hid = situation == Case::HidBadSum || situation == Case::HidSilent || situation == Case::HidUnplugged;

    std::unique_ptr<SimulatedUsbLogger> usb;
    std::unique_ptr<SerialTestRig> serial;
    DevicePtr device;
    QString node;
    if (hid) {
        const QString className = QStringLiteral("HDQ6GPro");
        usb = std::make_unique<SimulatedUsbLogger>(className, SimulatedUsbLogger::imageFor(className, promised));
        QVERIFY(usb->openThroughHidTransport());
        const HidLoggerSimulator::Fault fault = situation == Case::HidBadSum ? HidLoggerSimulator::Fault::BadChecksum
                                                : situation == Case::HidSilent ? HidLoggerSimulator::Fault::NoAnswer
                                                                                : HidLoggerSimulator::Fault::CablePulled;
        usb->logger().injectFault(fault, 0x01, 2);
        device = usb->devicePointer();
        node = SimulatedUsbLogger::NodePath;
    } else {
        serial = std::make_unique<SerialTestRig>(QStringLiteral("KQ4HC"));
        serial->simulator.setSamples(SerialLoggerSimulator::rampSamples(promised));
        QVERIFY(serial->connectAndIdentify());
        serial->device->setReadTimeout(250ms);
        serial->simulator.injectFault(kSerialGroup, SerialLoggerSimulator::Fault::None);
        if (situation == Case::SerialUnplugged)
            serial->simulator.unplugAfter(kSerialGroup, 2);
        else
            serial->simulator.injectFault(kSerialGroup,
                                          situation == Case::SerialSilent ? SerialLoggerSimulator::Fault::NoAnswer
                                                                          : SerialLoggerSimulator::Fault::BadSum,
                                          10);
        device = serial->device;
        node = serial->simulator.slavePath();
    }

    const std::optional<DeviceReadJob::Outcome> outcome = runRead(device);
    QVERIFY(outcome);
    QVERIFY(!outcome->ok);
    QVERIFY2(outcome->error.contains(cause) && outcome->error.contains(node), qPrintable(outcome->error));

    // Whether the terminal hangs up before the second reply is taken is up to the scheduler.
    if (kept < 0)
        kept = int(device->RecordList.size());
    QCOMPARE(device->RecordList.size(), kept);
    QVERIFY(outcome->partial);
    QCOMPARE(device->readExtent, Device::ReadExtent::Failed);
    const QString why = device->readError();
    QVERIFY2(why.contains(cause) && why.contains(QStringLiteral("%2条记录中的%1条").arg(kept).arg(promised)),
             qPrintable(why));
}

CORVANE_TEST_GUILESS_MAIN(TestReadJobFailure)
#include "tst_readjobfailure.moc"
