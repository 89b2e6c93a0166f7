/*
 * Drives a Device over a scripted transport and checks byte counts, contents and the status kept
 * after a failure, then checks how a Sleeper cuts a long wait into slices. The transport is opened
 * and loaded with replies or failures first and then moved into the Device, whose read() and
 * write() give a byte count or -1. The reason for a -1 is found in lastTransportStatus().
 */
#include "devices/Device.h"
#include "devices/DeviceConfig.h"
#include "devices/transport/Sleeper.h"
#include "support/ScriptedTransport.h"
#include "support/SuiteMain.h"

#include <QTest>

// Byte I/O of a device goes through its transport: what it writes reaches the transport
// unchanged, replies come back as read, and every failure of the transport is a failed
// read or write with the transport's reason kept.
class TestDeviceTransport : public QObject
{
    Q_OBJECT

private slots:
    void noTransportFails();
    void requestAndReplyPassThrough();
    void failuresKeepTheirKind_data();
    void failuresKeepTheirKind();
    void settingsBlockAssembledFromReplies();
    void cancellableWaitLooksAtTheFlagBetweenSlices();
};

void TestDeviceTransport::noTransportFails()
{
    Device device;
    unsigned char buffer[64] = {};
    // Without a transport the calls fail by return value, and the status still reads Closed, so a
    // caller can ask for the reason in the same way as after a real failure.
    QCOMPARE(device.read(buffer, 64), -1);
    QCOMPARE(device.lastTransportStatus().code(), TransportStatus::Code::Closed);
    QCOMPARE(device.write(buffer, 12), -1);
    QVERIFY(!device.close());
}

void TestDeviceTransport::requestAndReplyPassThrough()
{
    Device device;
    auto transport = std::make_unique<ScriptedTransport>();
    // The device takes ownership below, so this plain pointer is the test's way back to the
    // script. It is used again after close(), which therefore has to leave the transport object
    // alive.
    ScriptedTransport *fake = transport.get();
    QVERIFY(fake->open(QStringLiteral("/dev/hidraw7")));
    fake->queueReply(QByteArray::fromHex("33cc000c0300000000000040"));
    device.setTransport(std::move(transport));

    const QByteArray request = QByteArray::fromHex("33cc000c0300000000003240");
    QCOMPARE(device.write(reinterpret_cast<const unsigned char *>(request.constData()), int(request.size())), 12);
    QCOMPARE(fake->writes(), QList<QByteArray>{request});

    unsigned char reply[64] = {};
    // A reply shorter than the buffer is a success: 64 bytes are offered, and the 12 that were
    // queued are the result.
    QCOMPARE(device.read(reply, 64), 12);
    QCOMPARE(reply[0], 0x33);
    QCOMPARE(reply[11], 0x40);
    QVERIFY(device.close());
    QVERIFY(!fake->isOpen());
}

void TestDeviceTransport::failuresKeepTheirKind_data()
{
    // The status code travels through the table as an int and is cast back in the test.
    QTest::addColumn<int>("kind");
    QTest::newRow("silent logger") << int(TransportStatus::Code::Timeout);
    QTest::newRow("unplugged") << int(TransportStatus::Code::Closed);
    QTest::newRow("i/o error") << int(TransportStatus::Code::IoError);
}

void TestDeviceTransport::failuresKeepTheirKind()
{
    QFETCH(int, kind);
    Device device;
    auto transport = std::make_unique<ScriptedTransport>();
    transport->open(QStringLiteral("/dev/ttyUSB0"));
    const auto code = TransportStatus::Code(kind);
    if (code == TransportStatus::Code::Closed)
        transport->queueFailure(TransportStatus::closed(QStringLiteral("/dev/ttyUSB0 was unplugged")));
    else if (code == TransportStatus::Code::IoError)
        transport->queueFailure(TransportStatus::ioError(QStringLiteral("/dev/ttyUSB0"), EIO));
    // a timeout: nothing queued
    device.setTransport(std::move(transport));

    unsigned char buffer[64] = {};
    // All three kinds give the same -1, so the kept status is what tells a silent logger from an
    // unplugged one.
    QCOMPARE(device.read(buffer, 64), -1);
    QCOMPARE(device.lastTransportStatus().code(), code);
    QVERIFY(device.lastTransportStatus().message().contains(QStringLiteral("/dev/ttyUSB0")));
}

// A block read is a loop of request and reply: the scripted replies carry a block in
// pieces and the device assembles it; the byte codec then reads it as any other.
void TestDeviceTransport::settingsBlockAssembledFromReplies()
{
    Device device;
    auto transport = std::make_unique<ScriptedTransport>();
    ScriptedTransport *fake = transport.get();
    fake->open(QStringLiteral("/dev/hidraw0"));
    QByteArray block(100, '\0');
    // The values wrap at 256 (index 86 gives 258, stored as 2), but stepping by 3 repeats none
    // within 100 bytes, so a swapped or shifted piece shows up in the comparison.
    for (int i = 0; i < block.size(); ++i)
        block[i] = char(i * 3);
    // Two replies of 64 bytes: 11 bytes of header, 50 of the block and 3 left at zero. Byte 10
    // holds the length that the loop below relies on.
    for (int offset = 0; offset < block.size(); offset += 50) {
        QByteArray reply(64, '\0');
        reply[0] = char(0x33);
        reply[3] = char(62);
        reply[10] = char(50);
        reply.replace(11, 50, block.mid(offset, 50));
        fake->queueReply(reply);
    }
    device.setTransport(std::move(transport));

    QByteArray assembled;
    for (int offset = 0; offset < block.size(); offset += 50) {
        // The offset goes out high byte first in bytes 7 and 8, so the second request carries 0
        // and 50 there. The loop that joins the pieces is here in the test; the device just
        // carries each exchange.
        const unsigned char request[12] = {0x33, 0xCC, 0, 12, 3, 0, 0, quint8(offset >> 8), quint8(offset), 0, 50, 0};
        QCOMPARE(device.write(request, 12), 12);
        unsigned char reply[64] = {};
        QCOMPARE(device.read(reply, 64), 64);
        // Taking the length from the reply keeps the trailing zeros out of the block.
        assembled.append(reinterpret_cast<const char *>(reply + 11), reply[10]);
    }
    QCOMPARE(assembled, block);
    QCOMPARE(fake->writes().size(), 2);
    QCOMPARE(quint8(fake->writes().at(1).at(8)), quint8(50));
}

CORVANE_TEST_GUILESS_MAIN(TestDeviceTransport)
void TestDeviceTransport::cancellableWaitLooksAtTheFlagBetweenSlices()
{
    // A sleeper that sleeps not at all, notes each slice and lets the user cancel after
    // the second.
    class SliceSleeper : public Sleeper
    {
    public:
        void sleep(std::chrono::microseconds duration) override
        {
            // The slice is noted before the flag is raised, so the slice that triggers the cancel
            // is counted too. A cancelAfter of -1 never equals a size and so never cancels.
            slices.append(duration);
            if (slices.size() == cancelAfter)
                flag = true;
        }
        QList<std::chrono::microseconds> slices;
        qsizetype cancelAfter = -1;
        std::atomic<bool> flag{false};
    };
    using namespace std::chrono_literals;
    SliceSleeper whole;
    QVERIFY(whole.sleepUnlessCancelled(250ms, whole.flag));
    // The outer parentheses keep the macro from splitting the list at its commas.
    QCOMPARE(whole.slices, (QList<std::chrono::microseconds>{100ms, 100ms, 50ms}));

    SliceSleeper cut;
    cut.cancelAfter = 2;
    // 2000 ms would take 20 slices; the flag raised during the second one ends the wait there with
    // false.
    QVERIFY(!cut.sleepUnlessCancelled(2000ms, cut.flag));
    QCOMPARE(cut.slices.size(), 2);

    SliceSleeper before;
    // A flag that is already set has to be seen before the first slice, not after it.
    before.flag = true;
    QVERIFY(!before.sleepUnlessCancelled(500ms, before.flag));
    QVERIFY(before.slices.isEmpty());
}

#include "tst_devicetransport.moc"
