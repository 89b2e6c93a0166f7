#include "devices/transport/HidTransport.h"
#include "devices/transport/NodeLock.h"
#include "devices/usb/UsbModels.h"
#include "support/LockableHidNode.h"
#include "support/SuiteMain.h"
#include "support/Waits.h"

#include <QFile>
#include <QTemporaryFile>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Another process trying the node's lock as any copy of the program does: 0 when it got it,
// otherwise the errno. The path is encoded before the fork: the child only makes system calls.
int lockInAnotherProcess(const QString &path)
{
    const QByteArray node = QFile::encodeName(path);
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(node.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            ::_exit(100);
        ::_exit(::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : (errno == EWOULDBLOCK ? EWOULDBLOCK : 101));
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Another process holding the node's lock until the holder ends.
struct LockHolder
{
    pid_t pid = -1;
    int release = -1;

    bool start(const QString &path)
    {
        const QByteArray node = QFile::encodeName(path);
        int held[2];
        int done[2];
        if (::pipe2(held, O_CLOEXEC) != 0 || ::pipe2(done, O_CLOEXEC) != 0)
            return false;
        pid = ::fork();
        if (pid == 0) {
            // Its copies of the parent's ends would keep the pipes from ever ending.
            ::close(held[0]);
            ::close(done[1]);
            const int fd = ::open(node.constData(), O_RDONLY | O_CLOEXEC);
            const char taken = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
            (void)::write(held[1], &taken, 1);
            char byte = 0;
            (void)::read(done[0], &byte, 1);
            ::_exit(0);
        }
        ::close(held[1]);
        ::close(done[0]);
        release = done[1];
        char taken = 0;
        pollfd entry{held[0], POLLIN, 0};
        const bool answered = ::poll(&entry, 1, TestSupport::kPatienceMs) == 1 && ::read(held[0], &taken, 1) == 1;
        ::close(held[0]);
        return answered && taken == 'y';
    }

    ~LockHolder()
    {
        if (release >= 0)
            ::close(release);
        if (pid > 0) {
            int status = 0;
            ::waitpid(pid, &status, 0);
        }
    }
};

} // namespace

// The hidapi transport without a logger attached: a node that cannot be opened is refused
// with the node and the system's reason, and a transport that is not open answers every
// operation with Closed instead of touching hidapi.
class TestHidTransport : public QObject
{
    Q_OBJECT

private slots:
    void missingNode();
    void nodeThatIsNoHidDevice_data();
    void nodeThatIsNoHidDevice();
    void notOpen();
    void loggerOnMissingNode();
    void nodeIsHeldWhileOpen();
    void nodeHeldByAnotherProcess();
};

void TestHidTransport::missingNode()
{
    HidTransport transport;
    const QString path = QStringLiteral("/dev/hidraw-corvane-missing");
    const TransportStatus status = transport.open(path);
    QCOMPARE(status.code(), TransportStatus::Code::IoError);
    QCOMPARE(status.systemError(), ENOENT);
    QVERIFY2(status.message().contains(path), qPrintable(status.message()));
    QVERIFY2(status.message().contains(QStringLiteral("文件或文件夹不存在")), qPrintable(status.message()));
    QVERIFY(!transport.isOpen());
}

void TestHidTransport::nodeThatIsNoHidDevice_data()
{
    QTest::addColumn<bool>("characterDevice");
    QTest::newRow("plain file") << false;
    QTest::newRow("other character device") << true;
}

// hidapi itself must never see such a node: it crashes on some.
void TestHidTransport::nodeThatIsNoHidDevice()
{
    QFETCH(bool, characterDevice);
    QTemporaryFile file;
    QVERIFY(file.open());
    file.write("not a HID device");
    file.flush();
    const QString path = characterDevice ? QStringLiteral("/dev/null") : file.fileName();
    HidTransport transport;
    const TransportStatus status = transport.open(path);
    QVERIFY(!status);
    QVERIFY2(status.message().contains(path), qPrintable(status.message()));
    QVERIFY(status.message().contains(QStringLiteral("不是HID设备")));
    QVERIFY(!transport.isOpen());
}

void TestHidTransport::notOpen()
{
    HidTransport transport;
    std::uint8_t buffer[64];
    qsizetype received = 7;
    QCOMPARE(transport.read(buffer, received, std::chrono::milliseconds(10)).code(), TransportStatus::Code::Closed);
    QCOMPARE(received, 0);
    QCOMPARE(transport.write(QByteArrayView("\x33\xCC", 2)).code(), TransportStatus::Code::Closed);
    QCOMPARE(transport.drain().code(), TransportStatus::Code::Closed);
    transport.close();
}

void TestHidTransport::loggerOnMissingNode()
{
    KQ5 logger;
    QVERIFY(!logger.openLogger(QStringLiteral("/dev/hidraw-corvane-missing")));
    QVERIFY2(logger.lastError().contains(QStringLiteral("/dev/hidraw-corvane-missing")), qPrintable(logger.lastError()));
    QVERIFY(logger.lastError().contains(QStringLiteral("文件或文件夹不存在")));
    QVERIFY(!logger.transport());
}

// Two copies of the program (two users' sessions) see the same logger plugged in: the first
// to open it holds it until it closes it; the second, in this process or another, is told
// that another program is using it and never writes to it.
void TestHidTransport::nodeIsHeldWhileOpen()
{
    QTemporaryFile node;
    QVERIFY(node.open());
    LockableHidNode backend;
    HidTransport first(backend);
    QVERIFY(first.open(node.fileName()));

    HidTransport second(backend);
    const TransportStatus refused = second.open(node.fileName());
    QCOMPARE(refused.code(), TransportStatus::Code::IoError);
    QCOMPARE(refused.systemError(), EWOULDBLOCK);
    QVERIFY2(refused.message().startsWith(QStringLiteral("无法打开%1（另一个程序正在使用它）").arg(node.fileName())),
             qPrintable(refused.message()));
    QVERIFY(!second.isOpen());
    QCOMPARE(second.write(QByteArrayView("\x33", 1)).code(), TransportStatus::Code::Closed);
    QCOMPARE(backend.reportsWritten(), 0);
    QCOMPARE(lockInAnotherProcess(node.fileName()), EWOULDBLOCK);

    // Released on close, for the next program; opening again takes it again.
    first.close();
    QCOMPARE(lockInAnotherProcess(node.fileName()), 0);
    QVERIFY(second.open(node.fileName()));
    QVERIFY(!first.open(node.fileName()));
    second.close();
    // Dropping the transport lets the node go too.
    {
        HidTransport scoped(backend);
        QVERIFY(scoped.open(node.fileName()));
    }
    QCOMPARE(lockInAnotherProcess(node.fileName()), 0);
}

void TestHidTransport::nodeHeldByAnotherProcess()
{
    QTemporaryFile node;
    QVERIFY(node.open());
    LockableHidNode backend;
    HidTransport transport(backend);
    {
        LockHolder other;
        QVERIFY(other.start(node.fileName()));
        const TransportStatus refused = transport.open(node.fileName());
        QCOMPARE(refused.systemError(), EWOULDBLOCK);
        QVERIFY2(refused.message().contains(QStringLiteral("另一个程序正在使用它")), qPrintable(refused.message()));
        QVERIFY(!transport.isOpen());
    }
    QVERIFY(transport.open(node.fileName()));
}

CORVANE_TEST_GUILESS_MAIN(TestHidTransport)
#include "tst_hidtransport.moc"
