/*
 * Checks what the firmware dialogs show, call and report, and holds that against the frames a
 * simulated logger has counted. A flash test puts an image on the shared server, opens its own
 * simulator, shows the dialog and follows it to upgradeEnded, then compares outcome, message and
 * frame counts. To cancel at a known point, GateSleeper parks the worker in a chosen pause while
 * the test thread acts on the dialog. The server, the redirected home folder and the flash pause
 * are shared by the tests, so the download folder is emptied before each one and a changed pause
 * is put back.
 */
#include "cloud/CloudHttp.h"
#include "cloud/QVFileNet.h"
#include "devices/DeviceClasses.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "pages/firmware/FirmwareRing.h"
#include "pages/firmware/QVFirmWareDownLoadVC.h"
#include "pages/firmware/QVFirmWareTipsVC.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/Waits.h"
#include "support/cloud/LocalCloudServer.h"
#include "support/simulator/SimulatedUsbLogger.h"
#include "toolkit/PZTextField.h"
#include "toolkit/QVCustomButton.h"

#include <QDir>
#include <QMutex>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QWaitCondition>

using namespace Qt::StringLiterals;
using Fault = HidLoggerSimulator::Fault;
using Outcome = QVFirmWareDownLoadVC::Outcome;

namespace {

// Used both to aim injected faults at firmware frames and to count the frames that arrived.
constexpr quint8 kFirmwareCommand = 0x11;

// Fills the image with a pattern that repeats only after 256 bytes, because 13 is odd: it starts
// 5, 18, 31, and index 20 gives 265 & 0xFF = 9. Lost or swapped chunks therefore show up when the
// received bytes are compared.
QByteArray imageOf(int size)
{
    QByteArray image(size, '\0');
    for (int i = 0; i < size; ++i)
        image[i] = char((i * 13 + 5) & 0xFF);
    return image;
}

// Any status other than 200 is served as an HTML page, the way a web server reports an error.
CloudServerResponse binary(const QByteArray &body, int status = 200)
{
    CloudServerResponse response;
    response.status = status;
    response.contentType = status == 200 ? "application/octet-stream" : "text/html";
    response.body = body;
    return response;
}

// The logger's pauses, held at the n-th one until the test lets the transfer go on: the
// worker is then between two chunks, where the user's cancel lands.
class GateSleeper : public Sleeper
{
public:
    // holdAt counts from 1, and inner must outlive the gate.
    GateSleeper(Sleeper &inner, int holdAt)
        : m_inner(inner)
        , m_holdAt(holdAt)
    {
    }
    ~GateSleeper() override { release(); }

    void sleep(std::chrono::microseconds duration) override
    {
        m_inner.sleep(duration);
        QMutexLocker lock(&m_mutex);
        // Counted after the real pause has run. Only the call that hits the number exactly is
        // held, so once released the rest of the transfer runs through.
        if (++m_calls == m_holdAt) {
            // Stays true after release(): it says that the gate was reached, not that the worker
            // is still waiting.
            m_held = true;
            while (!m_released)
                m_wake.wait(&m_mutex);
        }
    }
    // A wait the user may cut short counts as the one pause it was asked as.
    bool sleepUnlessCancelled(std::chrono::microseconds duration, const std::atomic<bool> &cancel) override
    {
        // The flag is read once the gate has opened, so a cancel made while the worker was held is
        // returned as false from this very pause.
        sleep(duration);
        return !cancel;
    }
    bool held()
    {
        // The worker sets the flag while the test thread polls it, hence the lock on both sides.
        QMutexLocker lock(&m_mutex);
        return m_held;
    }
    void release()
    {
        QMutexLocker lock(&m_mutex);
        m_released = true;
        m_wake.wakeAll();
    }

private:
    Sleeper &m_inner;
    int m_holdAt;
    int m_calls = 0;
    bool m_held = false;
    bool m_released = false;
    QMutex m_mutex;
    QWaitCondition m_wake;
};

// Posts the connection notice by itself; the simulator stays plugged in, so tests can tell the
// dialog's reaction to the notice from a real cable fault.
void postConnection(bool connected)
{
    NotificationCenter::sharedInstance().post(NotificationName::DeviceConnectionChanged, {},
                                              {{u"connect"_s, connected}});
}

} // namespace

// The upgrade notice, and the download-and-flash dialog against the HID logger simulator
// with the image on the local HTTPS host.
class tst_FirmwareDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("HOME", m_home.path().toUtf8());
        // On Unix this variable takes precedence over HOME for Qt's configuration path, so leaving
        // it set would lead settings out of the temporary folder.
        qunsetenv("XDG_CONFIG_HOME");
        TestSupport::initTestApplication();
        QString error;
        m_server = LocalCloudServer::startTrustedHttps(&error);
        QVERIFY2(m_server, qPrintable(error));
        setCloudTimeLimitCap(1500);
        // The time between the finished download and the start of the flash. It is set on the
        // class and so holds for every dialog built later.
        QVFirmWareDownLoadVC::setFlashPauseMs(150);
    }

    // Qt Test runs this before each data row, so an image saved by one row cannot satisfy or spoil
    // a file check in the next.
    void init() { QDir(QVFileNet::firmwareFolder()).removeRecursively(); }

    void notes_data();
    void notes();
    void noticeButtons_data();
    void noticeButtons();
    void flash_data();
    void flash();
    void cancelDuringFlash_data();
    void cancelDuringFlash();
    void cancelBeforeFlash_data();
    void cancelBeforeFlash();
    void withoutUsbLogger_data();
    void withoutUsbLogger();

private:
    QTemporaryDir m_home;
    std::unique_ptr<LocalCloudServer> m_server;
};

// With a $ present the text is split there and every line is trimmed, so " a \n b $c" becomes
// three clean lines. Without a $ it must come through untouched, leading and trailing spaces
// included.
void tst_FirmwareDialogs::notes_data()
{
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QString>("shown");
    QTest::newRow("three parts") << u"1. 修复显示 $ 2. 优化功耗$3. 新增语言 "_s << u"1. 修复显示\n2. 优化功耗\n3. 新增语言"_s;
    QTest::newRow("line breaks inside parts") << u" a \n b $c"_s << u"a\nb\nc"_s;
    QTest::newRow("no separator keeps its own breaks") << u"  first line\n  second  "_s << u"  first line\n  second  "_s;
    QTest::newRow("empty") << QString() << QString();
}

// The notice is never shown: its fields have to be filled by the constructor alone.
void tst_FirmwareDialogs::notes()
{
    QFETCH(QString, notes);
    QFETCH(QString, shown);
    QVFirmWareTipsVC notice(u"发现新固件"_s, u"V1.4"_s, u"2026-03-04"_s, notes, u"忽略"_s, {}, u"升级"_s, {});
    QCOMPARE(notice.infoTF()->toPlainText(), shown);
    QCOMPARE(notice.versionTF()->text(), u"V1.4"_s);
    QCOMPARE(notice.timeTF()->text(), u"2026-03-04"_s);
}

// The expected string is a log: each callback adds its name and whether the dialog was visible at
// that moment, and Upgrade adds a final word once the dialog has gone.
void tst_FirmwareDialogs::noticeButtons_data()
{
    QTest::addColumn<int>("button"); // 0 Ignore, 1 close cross, 2 Upgrade
    QTest::addColumn<QString>("calls");
    QTest::newRow("Ignore") << 0 << u"ignore(closed)"_s;
    QTest::newRow("close cross is Ignore") << 1 << u"ignore(closed)"_s;
    QTest::newRow("Upgrade") << 2 << u"upgrade(open) closed"_s;
}

// Ignore closes before its callback runs, Upgrade after.
void tst_FirmwareDialogs::noticeButtons()
{
    QFETCH(int, button);
    QFETCH(QString, calls);
    QStringList seen;
    // The callbacks are passed to the constructor before the dialog can be named, so they reach it
    // through this pointer, which is set before any click.
    QVFirmWareTipsVC *notice = nullptr;
    const auto state = [&notice] { return notice->isVisible() ? u"(open)"_s : u"(closed)"_s; };
    QVFirmWareTipsVC dialog(u"发现新固件"_s, u"V2"_s, u"d"_s, u"n"_s, u"忽略"_s,
                            [&] { seen.append(u"ignore"_s + state()); }, u"升级"_s,
                            [&] { seen.append(u"upgrade"_s + state()); });
    notice = &dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, TestSupport::kPatienceMs));
    // The casts give the branches one common pointer type, which the conditional operator needs.
    QWidget *target = button == 0 ? static_cast<QWidget *>(dialog.cancelButton())
                      : button == 1 ? static_cast<QWidget *>(dialog.closeButton())
                                    : dialog.defineButton();
    QTest::mouseClick(target, Qt::LeftButton);
    // For Ignore the log already says closed, so an empty entry is added and dropped again below.
    // For Upgrade the log reads "upgrade(open)" and then "closed"; a dialog that stayed open would
    // lack the last word and fail the comparison.
    if (!dialog.isVisible())
        seen.append(button == 2 ? u"closed"_s : QString());
    seen.removeAll(QString());
    QCOMPARE(seen.join(u' '), calls);
}

// endFrames tells failures apart that share a message: 0 means the transfer broke off before its
// end frame, 1 that the end frame did arrive.
void tst_FirmwareDialogs::flash_data()
{
    QTest::addColumn<int>("imageSize");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("fault"); // -1 none
    QTest::addColumn<int>("faultOccurrence");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("endFrames");
    const int none = -1;
    QTest::newRow("success") << 200 << 200 << none << 0 << int(Outcome::FlashDone) << u"固件升级完成。"_s << 1;
    // The cable goes with the third chunk: the rest cannot be sent.
    QTest::newRow("unplugged mid-flash: a chunk cannot be sent") << 200 << 200 << int(Fault::CablePulled) << 3 << int(Outcome::FlashFailed)
                                  << u"固件升级失败，记录仪可能需要重新升级。"_s << 0;
    // The 200 bytes go out in five chunks, so the sixth firmware frame is the end frame. It is
    // counted on arrival but gets no answer, and without one the flash must not be called done.
    QTest::newRow("end frame unanswered") << 200 << 200 << int(Fault::NoAnswer) << 6 << int(Outcome::FlashFailed)
                                          << u"固件升级失败，记录仪可能需要重新升级。"_s << 1;
    QTest::newRow("download not found") << 200 << 404 << none << 0 << int(Outcome::DownloadFailed)
                                        << u"固件下载失败，记录仪未被改动。"_s << 0;
}

// Each ends with the outcome that happened, and only a completed flash is called done.
void tst_FirmwareDialogs::flash()
{
    QFETCH(int, imageSize);
    QFETCH(int, status);
    QFETCH(int, fault);
    QFETCH(int, faultOccurrence);
    QFETCH(int, outcome);
    QFETCH(QString, message);
    QFETCH(int, endFrames);
    const QByteArray image = imageOf(imageSize);
    m_server->setResponse(u"/fw/KQ5_2.0.bin"_s, binary(status == 200 ? image : "<html>gone</html>", status));

    SimulatedUsbLogger rig(u"Mirex5TH"_s, SimulatedUsbLogger::imageFor(u"Mirex5TH"_s, 10));
    // Occurrences are counted per command, so the exchanges made while opening do not use them up.
    // A negative fault leaves the logger healthy.
    if (fault >= 0)
        rig.logger().injectFault(Fault(fault), kFirmwareCommand, faultOccurrence);
    QVERIFY(rig.open());
    // Set by hand, since opening the simulator does not mark the device as connected; without it
    // the dialog refuses to flash, as withoutUsbLogger() shows.
    rig.device().isConnecting = true;

    QVFirmWareDownLoadVC dialog(QString(), m_server->url(u"/fw/KQ5_2.0.bin"_s), rig.devicePointer(), u"取消"_s, {},
                                u"确定"_s, {});
    // Type 0 is the download stage; it turns to 1 once the image is there, before the flash
    // starts.
    QCOMPARE(dialog.type(), 0u);
    QCOMPARE(dialog.titleTF()->text(), u"正在下载固件"_s);
    // Attached before the dialog is shown, so an early end cannot be missed.
    QSignalSpy ended(&dialog, &QVFirmWareDownLoadVC::upgradeEnded);
    dialog.show();
    QVERIFY(dialog.cancelButton()->isVisible());
    QVERIFY(!dialog.defineButton()->isVisible());
    QVERIFY(ended.wait(10000));
    QCOMPARE(int(dialog.outcome()), outcome);
    // Only the beginning is compared, so the message may go on with details of the failure.
    QVERIFY2(dialog.resultMessage().startsWith(message), qPrintable(dialog.resultMessage()));
    QCOMPARE(rig.logger().firmwareEndFrames(), endFrames);
    // A flash counts as done only if the logger holds the image byte for byte. The file is also
    // expected in the firmware folder under the last part of its address.
    if (outcome == int(Outcome::FlashDone)) {
        QCOMPARE(rig.logger().firmwareReceived(), image);
        QCOMPARE(dialog.circleView()->fraction(), 1.0);
        QCOMPARE(dialog.type(), 1u);
        QCOMPARE(dialog.fwPathURL().toLocalFile(), QDir(QVFileNet::firmwareFolder()).filePath(u"KQ5_2.0.bin"_s));
    }
    // A failed download must leave the logger alone: not one firmware frame, whatever the error
    // page contained.
    if (outcome == int(Outcome::DownloadFailed))
        QCOMPARE(rig.logger().framesOf(kFirmwareCommand), 0);
}

void tst_FirmwareDialogs::cancelDuringFlash_data()
{
    QTest::addColumn<bool>("byUnplugNotice");
    QTest::newRow("Cancel") << false;
    QTest::newRow("unplug notice") << true;
}

// The transfer stops before its next chunk, and the dialog says the logger may need the
// upgrade again; until the worker has stopped the dialog stays.
void tst_FirmwareDialogs::cancelDuringFlash()
{
    QFETCH(bool, byUnplugNotice);
    // Large enough that data is still waiting to be sent when the worker is held after two chunks.
    m_server->setResponse(u"/fw/image.bin"_s, binary(imageOf(480)));
    SimulatedUsbLogger rig(u"Mirex5TH"_s, SimulatedUsbLogger::imageFor(u"Mirex5TH"_s, 10));
    QVERIFY(rig.open());
    rig.device().isConnecting = true;
    // Pauses: properties, then one per chunk; held after the second chunk went out.
    GateSleeper gate(rig.sleeper(), 3);
    // Installed after open(), so pauses made while opening are not counted and the first one the
    // gate sees is that of the properties.
    rig.device().setSleeper(gate);

    QVFirmWareDownLoadVC dialog(QString(), m_server->url(u"/fw/image.bin"_s), rig.devicePointer(), u"取消"_s, {},
                                u"确定"_s, {});
    QSignalSpy ended(&dialog, &QVFirmWareDownLoadVC::upgradeEnded);
    dialog.show();
    QTRY_VERIFY_WITH_TIMEOUT(gate.held(), TestSupport::kPatienceMs);
    QCOMPARE(dialog.titleTF()->text(), u"正在更新固件"_s);
    if (byUnplugNotice)
        postConnection(false);
    else
        QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
    // A cancel is only a request at this point: the end is reported when the worker has returned,
    // and it is still parked in the gate.
    QCOMPARE(ended.size(), 0);
    QVERIFY(dialog.isFlashing());
    // The worker still writes to the logger object: the dialog stays, saying it is
    // cancelling, and neither Escape, the close cross nor another unplug ends it.
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.titleTF()->text(), u"正在取消固件升级"_s);
    QVERIFY(!dialog.cancelButton()->isEnabled());
    QTest::keyClick(&dialog, Qt::Key_Escape);
    dialog.closeWindowClick();
    postConnection(false);
    // Lets anything the three attempts have queued take effect before the dialog is checked again.
    QCoreApplication::processEvents();
    QCOMPARE(ended.size(), 0);
    QVERIFY(dialog.isVisible());
    // Lets the worker return from its pause and notice the cancel; waiting for the end signal
    // before this would run into the timeout.
    gate.release();
    QVERIFY(ended.wait(10000));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.outcome(), Outcome::FlashCancelled);
    QCOMPARE(dialog.resultMessage(), u"固件升级已取消，记录仪可能需要重新升级。"_s);
    // Pause 3 is the one after chunk 2, so exactly two chunk frames may have arrived. A third
    // would mean that the cancel was noticed too late.
    QCOMPARE(rig.logger().framesOf(kFirmwareCommand, 0x02), 2);
    QCOMPARE(rig.logger().firmwareEndFrames(), 0);
}

// The rows cross the two moments before a flash, download and pause, with the two ways to end it.
void tst_FirmwareDialogs::cancelBeforeFlash_data()
{
    QTest::addColumn<bool>("inPause");
    QTest::addColumn<bool>("byUnplugNotice");
    QTest::newRow("Cancel while downloading") << false << false;
    QTest::newRow("unplug while downloading") << false << true;
    QTest::newRow("Cancel in the pause") << true << false;
    QTest::newRow("unplug in the pause") << true << true;
}

// Closed before the flash: nothing reaches the logger and nothing needs telling. A connect
// notice in between changes nothing.
void tst_FirmwareDialogs::cancelBeforeFlash()
{
    QFETCH(bool, inPause);
    QFETCH(bool, byUnplugNotice);
    CloudServerResponse slow = binary(imageOf(200));
    // A delay of 400 ms keeps the download open while the test cancels. The pause rows get their
    // answer at once and stretch the pause to 400 ms instead.
    slow.delayMs = inPause ? 0 : 400;
    m_server->setResponse(u"/fw/slow.bin"_s, slow);
    SimulatedUsbLogger rig(u"Mirex5TH"_s, SimulatedUsbLogger::imageFor(u"Mirex5TH"_s, 10));
    QVERIFY(rig.open());
    rig.device().isConnecting = true;
    QVFirmWareDownLoadVC::setFlashPauseMs(inPause ? 400 : 150);

    QVFirmWareDownLoadVC dialog(QString(), m_server->url(u"/fw/slow.bin"_s), rig.devicePointer(), u"取消"_s, {},
                                u"确定"_s, {});
    QSignalSpy ended(&dialog, &QVFirmWareDownLoadVC::upgradeEnded);
    dialog.show();
    // Type 1 means the image has arrived and the pause has begun, which is the moment these rows
    // need.
    if (inPause)
        QTRY_COMPARE_WITH_TIMEOUT(dialog.type(), 1u, TestSupport::kPatienceMs);
    postConnection(true);
    QCOMPARE(ended.size(), 0);
    if (byUnplugNotice)
        postConnection(false);
    else
        QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
    // Checked without waiting: with no worker to stop, the dialog ends within the click or the
    // notice itself, unlike in cancelDuringFlash().
    QCOMPARE(ended.size(), 1);
    QCOMPARE(dialog.outcome(), Outcome::ClosedBeforeFlash);
    QVERIFY(dialog.resultMessage().isEmpty());
    // A flash that went on would start once the download's answer came and its pause ended.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->inFlight(), 0, TestSupport::kPatienceMs);
    // Lets as much time pass as the pause would have taken, so a timer left running would have
    // fired before the frames are counted.
    QVERIFY(TestSupport::passTimersOf(std::chrono::milliseconds(inPause ? 400 : 150)));
    // Put back for later tests, as the value outlives this dialog.
    QVFirmWareDownLoadVC::setFlashPauseMs(150);
    QCOMPARE(rig.logger().framesOf(kFirmwareCommand), 0);
    QVERIFY(!dialog.isFlashing());
    // Only the download rows can ask for an empty folder; in the pause rows the image was complete
    // before the cancel.
    if (!inPause)
        QVERIFY(QDir(QVFileNet::firmwareFolder()).entryList(QDir::Files).isEmpty());
}

void tst_FirmwareDialogs::withoutUsbLogger_data()
{
    QTest::addColumn<int>("given"); // 0 nothing, 1 a serial logger, 2 a USB data set that is not connected
    QTest::addColumn<QString>("message");
    QTest::newRow("no logger") << 0 << u"该记录仪不能通过USB升级固件。"_s;
    QTest::newRow("serial logger") << 1 << u"该记录仪不能通过USB升级固件。"_s;
    QTest::newRow("data set of a USB logger") << 2 << u"记录仪未连接，固件未升级。"_s;
}

// A dialog given no connected USB logger never pretends to have flashed.
void tst_FirmwareDialogs::withoutUsbLogger()
{
    QFETCH(int, given);
    QFETCH(QString, message);
    m_server->setResponse(u"/fw/image.bin"_s, binary(imageOf(200)));
    // isConnecting is left unset on purpose here: that is what makes the third row a data set
    // without a connection.
    SimulatedUsbLogger rig(u"Mirex5TH"_s, SimulatedUsbLogger::imageFor(u"Mirex5TH"_s, 10));
    QVERIFY(rig.open());
    const DevicePtr device = given == 0   ? DevicePtr()
                             : given == 1 ? DeviceClasses::create(u"KQ5Com"_s)
                                          : DevicePtr(rig.devicePointer());
    QVFirmWareDownLoadVC dialog(QString(), m_server->url(u"/fw/image.bin"_s), device, u"取消"_s, {}, u"确定"_s, {});
    QSignalSpy ended(&dialog, &QVFirmWareDownLoadVC::upgradeEnded);
    dialog.show();
    // The image itself is available, so the failure comes from the logger that was given and not
    // from the download.
    QVERIFY(ended.wait(10000));
    QCOMPARE(dialog.outcome(), Outcome::FlashFailed);
    QCOMPARE(dialog.resultMessage(), message);
    // The simulator is open in every row and acts as witness, even where the dialog was given no
    // logger or another one.
    QCOMPARE(rig.logger().framesOf(kFirmwareCommand), 0);
}

// The class with Q_OBJECT is declared in a .cpp, so its moc output has to be included below.
CORVANE_TEST_MAIN(tst_FirmwareDialogs)
#include "tst_firmwaredialogs.moc"
