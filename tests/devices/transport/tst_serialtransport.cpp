/*
 * Runs SerialTransport against the slave node of a pseudo-terminal while the test plays the logger
 * on the master end. The test's own slave descriptor shows the line settings and the number of
 * waiting bytes without consuming any. The cases cover opening, the exclusive hold, refused opens
 * with their messages, transfer in both directions, timeout, draining and hang-up. Where a test
 * sends bytes, it first waits until they have reached the slave, so that the following read or
 * drain does not race with them.
 */
#include "devices/transport/SerialTransport.h"
#include "support/SuiteMain.h"
#include "support/Waits.h"

#include <QTest>

#include <cerrno>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// A pseudo-terminal whose slave node the transport opens like a serial port; the test holds
// the master end and a descriptor of its own on the slave to look at the terminal's settings.
struct Pty
{
    int master = -1;
    int slave = -1;
    QString path;

    Pty()
    {
        char name[256] = {};
        // If no terminal can be had, path stays empty and both descriptors stay at -1, which the
        // destructor skips.
        if (::openpty(&master, &slave, name, nullptr, nullptr) == 0)
            path = QString::fromLocal8Bit(name);
        // Raw mode from the start, so that the terminal neither echoes what the master sends nor
        // holds it back until a newline.
        termios raw = {};
        ::tcgetattr(slave, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(slave, TCSANOW, &raw);
    }
    ~Pty()
    {
        closeMaster();
        if (slave >= 0)
            ::close(slave);
    }
    void closeMaster()
    {
        if (master >= 0)
            ::close(master);
        // Marks the end as closed, because the destructor calls this again after a test has pulled
        // the plug. A second close could hit a descriptor number that has been reused since.
        master = -1;
    }
    // A mismatch makes QCOMPARE return from send() alone: the test is marked as failed but carries
    // on.
    void send(const QByteArray &bytes) const { QCOMPARE(::write(master, bytes.constData(), size_t(bytes.size())), bytes.size()); }
    // Bytes waiting at the slave end.
    int waiting() const
    {
        int count = 0;
        ::ioctl(slave, FIONREAD, &count);
        return count;
    }
    QByteArray receive() const
    {
        char buffer[256];
        // A single read of at most 256 bytes that blocks while nothing has been written, so call
        // it after a write. An error gives an empty array.
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        return n > 0 ? QByteArray(buffer, n) : QByteArray();
    }
};

// One read() of at most room bytes, with up to 2 seconds to wait, not a loop until the port is
// empty. The result is cut to what arrived, and a caller that cares about failures passes status.
QByteArray readAll(SerialTransport &port, qsizetype room, TransportStatus *status = nullptr)
{
    QByteArray buffer(room, '\0');
    qsizetype received = 0;
    const TransportStatus result =
        port.read(std::span(reinterpret_cast<std::uint8_t *>(buffer.data()), size_t(room)), received, 2000ms);
    if (status)
        *status = result;
    buffer.resize(received);
    return buffer;
}

} // namespace

// The terminal-interface transport over a real pseudo-terminal: the line settings the
// loggers need, the exclusive hold on the port, replies as they arrive, and failures that
// name the node and the reason.
class TestSerialTransport : public QObject
{
    Q_OBJECT

private slots:
    void opensRawAt115200Baud8N1();
    void portIsHeldExclusively();
    void refusedOpensNameNodeAndReason();
    void openFailureMessage_data();
    void openFailureMessage();
    void framesGoOutAndRepliesComeBack();
    void silentLoggerTimesOut();
    void drainDropsALateReply();
    void unpluggedPortIsClosed();
};

void TestSerialTransport::opensRawAt115200Baud8N1()
{
    Pty pty;
    // The terminal is first put into settings that differ from the wanted ones (9600 baud, 7 bits,
    // parity, two stop bits, echo), so that the checks below pass only if open() changes them.
    termios cooked = {};
    ::tcgetattr(pty.slave, &cooked);
    cooked.c_lflag |= ICANON | ECHO;
    cooked.c_cflag |= PARENB | CSTOPB;
    // The character size is a field of several bits, so it is cleared first; with CS8 already set,
    // adding CS7 would leave it at CS8.
    cooked.c_cflag = (cooked.c_cflag & ~tcflag_t(CSIZE)) | CS7;
    ::cfsetspeed(&cooked, B9600);
    ::tcsetattr(pty.slave, TCSANOW, &cooked);

    SerialTransport port;
    QVERIFY2(port.open(pty.path), qPrintable(pty.path));
    QVERIFY(port.isOpen());
    QCOMPARE(port.path(), pty.path);

    // Settings belong to the terminal and not to a descriptor, so the test's own slave descriptor
    // shows what the transport set.
    termios set = {};
    QCOMPARE(::tcgetattr(pty.slave, &set), 0);
    QCOMPARE(::cfgetispeed(&set), speed_t(B115200));
    QCOMPARE(::cfgetospeed(&set), speed_t(B115200));
    QCOMPARE(set.c_cflag & CSIZE, tcflag_t(CS8));
    QCOMPARE(set.c_cflag & (PARENB | CSTOPB | CRTSCTS), tcflag_t(0));
    QCOMPARE(set.c_cflag & (CLOCAL | CREAD), tcflag_t(CLOCAL | CREAD));
    // Frames are binary: with these modes on, the terminal could wait for a newline, send bytes
    // back or take a 0x03 for an interrupt.
    QCOMPARE(set.c_lflag & (ICANON | ECHO | ISIG), tcflag_t(0));
    QCOMPARE(set.c_oflag & OPOST, tcflag_t(0));
    // VTIME counts tenths of a second: a blocking read ends at 10 bytes, or after 2 seconds of
    // silence once a first byte has come.
    QCOMPARE(int(set.c_cc[VMIN]), 10);
    QCOMPARE(int(set.c_cc[VTIME]), 20);
}

void TestSerialTransport::portIsHeldExclusively()
{
    Pty pty;
    SerialTransport first;
    QVERIFY(first.open(pty.path));

    SerialTransport second;
    const TransportStatus refused = second.open(pty.path);
    QVERIFY(!refused);
    QVERIFY(!second.isOpen());
    QVERIFY2(refused.message().contains(pty.path), qPrintable(refused.message()));
    QVERIFY2(refused.message().contains(QStringLiteral("另一个程序正在使用它")), qPrintable(refused.message()));

    // Released on close, for the next program.
    first.close();
    // The same object that was refused can open the port now, so a failed open must leave it
    // usable.
    QVERIFY(second.open(pty.path));
}

void TestSerialTransport::refusedOpensNameNodeAndReason()
{
    SerialTransport port;
    const TransportStatus missing = port.open(QStringLiteral("/nonexistent/ttyUSB9"));
    QCOMPARE(missing.code(), TransportStatus::Code::IoError);
    QCOMPARE(missing.systemError(), ENOENT);
    QVERIFY2(missing.message().contains(QStringLiteral("/nonexistent/ttyUSB9")), qPrintable(missing.message()));
    QVERIFY(!port.isOpen());

    // /dev/null exists and can be opened, so this refusal has to come from a check that the node
    // is a terminal.
    const TransportStatus notTerminal = port.open(QStringLiteral("/dev/null"));
    QVERIFY(!notTerminal);
    QVERIFY2(notTerminal.message().contains(QStringLiteral("/dev/null（不是串口）")),
             qPrintable(notTerminal.message()));
    QVERIFY(!port.isOpen());

    unsigned char byte = 0;
    qsizetype received = 0;
    // After two failed opens the port must behave like one that was never opened.
    QCOMPARE(port.read(std::span(&byte, 1), received, 10ms).code(), TransportStatus::Code::Closed);
    QCOMPARE(port.write(QByteArrayView("x", 1)).code(), TransportStatus::Code::Closed);
}

void TestSerialTransport::openFailureMessage_data()
{
    // An errno, the node's group (empty when there is none to name) and whether the user belongs
    // to it. For EACCES the membership decides between two messages. Whole texts are compared, so
    // a change of wording has to be made here too.
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("group");
    QTest::addColumn<bool>("member");
    QTest::addColumn<QString>("message");

    QTest::newRow("not in the node's group")
        << EACCES << QStringLiteral("dialout") << false
        << QStringLiteral("无法打开/dev/ttyUSB0（用户不是设备节点所属组“dialout”的成员）");
    QTest::newRow("in the group, refused anyway")
        << EACCES << QStringLiteral("dialout") << true << QStringLiteral("无法打开/dev/ttyUSB0（访问被拒绝）");
    QTest::newRow("busy") << EBUSY << QString() << false
                          << QStringLiteral("无法打开/dev/ttyUSB0（另一个程序正在使用它）");
    QTest::newRow("gone") << ENXIO << QString() << false
                          << QStringLiteral("无法打开/dev/ttyUSB0（设备不存在：记录仪可能已被拔出）");
}

void TestSerialTransport::openFailureMessage()
{
    QFETCH(int, error);
    QFETCH(QString, group);
    QFETCH(bool, member);
    QFETCH(QString, message);
    // The table's empty group becomes nullopt, which is how the function is told that no group is
    // known.
    const std::optional<QString> nodeGroup = group.isEmpty() ? std::nullopt : std::optional<QString>(group);
    QCOMPARE(SerialTransport::openFailureMessage(QStringLiteral("/dev/ttyUSB0"), error, nodeGroup, member), message);
}

void TestSerialTransport::framesGoOutAndRepliesComeBack()
{
    Pty pty;
    SerialTransport port;
    QVERIFY(port.open(pty.path));

    qsizetype written = 0;
    QVERIFY(port.write(QByteArray::fromHex("cc000a00d6"), &written));
    QCOMPARE(written, 5);
    QCOMPARE(pty.receive(), QByteArray::fromHex("cc000a00d6"));

    // Everything that arrived, up to the room given; the rest waits for the next read.
    pty.send(QByteArray::fromHex("55a5") + QByteArray(600, 'x'));
    // All 602 bytes must be in before the first read; otherwise it could return with fewer than
    // 512 and the sizes below would not hold.
    QTRY_COMPARE_WITH_TIMEOUT(pty.waiting(), 602, TestSupport::kPatienceMs);
    TransportStatus status;
    const QByteArray first = readAll(port, 512, &status);
    QVERIFY(status);
    QCOMPARE(first.size(), 512);
    QCOMPARE(first.left(2), QByteArray::fromHex("55a5"));
    // The remainder is 602 - 512 = 90 bytes, and the two marker bytes went out with the first
    // part.
    QCOMPARE(readAll(port, 512), QByteArray(90, 'x'));
}

void TestSerialTransport::silentLoggerTimesOut()
{
    Pty pty;
    SerialTransport port;
    QVERIFY(port.open(pty.path));
    unsigned char buffer[10];
    // Starts at 7 so that the check below proves read() sets it to 0 even when it times out.
    qsizetype received = 7;
    const TransportStatus status = port.read(std::span(buffer), received, 30ms);
    QCOMPARE(status.code(), TransportStatus::Code::Timeout);
    QCOMPARE(received, 0);
    QVERIFY(status.message().contains(pty.path));
    // A timeout leaves the port open for another try, unlike the hang-up in
    // unpluggedPortIsClosed().
    QVERIFY(port.isOpen());
}

void TestSerialTransport::drainDropsALateReply()
{
    Pty pty;
    SerialTransport port;
    QVERIFY(port.open(pty.path));
    pty.send(QByteArray::fromHex("55a3"));
    // Wait until the late reply has reached the port, then drop it.
    QTRY_COMPARE_WITH_TIMEOUT(pty.waiting(), 2, TestSupport::kPatienceMs);
    QVERIFY(port.drain());
    unsigned char buffer[10];
    qsizetype received = 0;
    // With the late bytes dropped, the read finds nothing and times out; otherwise they would pass
    // for the answer to the next request.
    QCOMPARE(port.read(std::span(buffer), received, 30ms).code(), TransportStatus::Code::Timeout);
}

void TestSerialTransport::unpluggedPortIsClosed()
{
    Pty pty;
    SerialTransport port;
    QVERIFY(port.open(pty.path));
    // Closing the master hangs up the slave, which stands for pulling out the adapter.
    pty.closeMaster();

    TransportStatus status;
    readAll(port, 10, &status);
    QCOMPARE(status.code(), TransportStatus::Code::Closed);
    QVERIFY2(status.message().contains(pty.path + QStringLiteral("已被拔出")), qPrintable(status.message()));
    // The failed read closes the port by itself, without a call to close(), and the write after it
    // reports Closed as well.
    QVERIFY(!port.isOpen());
    QCOMPARE(port.write(QByteArray::fromHex("cc000a00d6")).code(), TransportStatus::Code::Closed);
}

CORVANE_TEST_GUILESS_MAIN(TestSerialTransport)
#include "tst_serialtransport.moc"
