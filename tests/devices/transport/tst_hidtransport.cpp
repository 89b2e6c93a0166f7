#include "devices/transport/HidTransport.h"
#include "devices/usb/UsbModels.h"
#include "support/SuiteMain.h"

#include <QTemporaryFile>
#include <QTest>

#include <cerrno>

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

CORVANE_TEST_GUILESS_MAIN(TestHidTransport)
#include "tst_hidtransport.moc"
