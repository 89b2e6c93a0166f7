// Writes pictures of the firmware notice, the flash dialog in the middle of a flash and the
// calibration-certificate window into a folder: firmware_screenshots <folder>. The flash is
// a real one, into the HID logger simulator, with the image on a local HTTPS host.

#include "cloud/CloudHttp.h"
#include "devices/DeviceClasses.h"
#include "devices/DeviceConfig.h"
#include "frame/status/certificate/QVCalibrationCerWindownVC.h"
#include "pages/firmware/FirmwareRing.h"
#include "pages/firmware/QVFirmWareDownLoadVC.h"
#include "pages/firmware/QVFirmWareTipsVC.h"
#include "support/TestSupport.h"
#include "support/Waits.h"
#include "support/cloud/LocalCloudServer.h"
#include "support/simulator/SimulatedUsbLogger.h"

#include <QApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QTemporaryDir>
#include <QTest>
#include <QWaitCondition>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Returns false only when the picture could not be written. The result of the exposure wait is
// ignored, so a window that is never reported as exposed is still grabbed.
bool save(QWidget &widget, const QString &folder, const QString &name)
{
    widget.show();
    (void)QTest::qWaitForWindowExposed(&widget);
    // Keeps the event loop running for 300 ms after exposure, so pending layout and paint events
    // are handled before the grab.
    QTest::qWait(300);
    const bool saved = widget.grab().save(QDir(folder).filePath(name));
    std::printf("%s %s\n", qPrintable(name), saved ? "written" : "FAILED");
    return saved;
}

// Holds the flash at the n-th pause of the logger until released.
class HoldingSleeper : public Sleeper
{
public:
    // holdAt counts from 1. The inner sleeper is kept by reference and must outlive this object.
    HoldingSleeper(Sleeper &inner, int holdAt) : m_inner(inner), m_holdAt(holdAt) {}
    void sleep(std::chrono::microseconds duration) override
    {
        // The real pause runs before the mutex is taken, so release() is not blocked while it
        // lasts.
        m_inner.sleep(duration);
        QMutexLocker lock(&m_mutex);
        // Only the call whose number equals m_holdAt can block; earlier and later ones pass. The
        // loop rechecks m_released after every wake-up, and a release that came first means no
        // wait at all.
        if (++m_calls == m_holdAt)
            while (!m_released)
                m_wake.wait(&m_mutex);
    }
    // A wait the user may cut short counts as the one pause it was asked as.
    bool sleepUnlessCancelled(std::chrono::microseconds duration, const std::atomic<bool> &cancel) override
    {
        // The cancel flag is read only after the pause and a possible hold are over, so a cancel
        // raised meanwhile gives false but does not shorten the wait.
        sleep(duration);
        return !cancel;
    }
    void release()
    {
        QMutexLocker lock(&m_mutex);
        // Set under the same mutex the waiter holds while testing it, so the wake-up cannot fall
        // between its test and its wait.
        m_released = true;
        m_wake.wakeAll();
    }

private:
    Sleeper &m_inner;
    int m_holdAt;
    int m_calls = 0;
    bool m_released = false;
    QMutex m_mutex;
    QWaitCondition m_wake;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: firmware_screenshots <folder>\n");
        return 2;
    }
    // A relative argument is resolved against the working directory here, once, before the test
    // setup runs.
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QTemporaryDir home;
    // HOME is redirected before the test application is initialised, so whatever is looked up
    // through it from there on lands in the temporary folder.
    qputenv("HOME", home.path().toUtf8());
    TestSupport::initTestApplication();
    QDir().mkpath(folder);
    const QString suffix = QLocale::system().language() == QLocale::Chinese ? u"zh"_s : u"en"_s;
    // Collects the result of each picture: a failed one does not stop the next, but turns the exit
    // code into 1. A missing argument gives 2.
    bool ok = true;

    {
        QVFirmWareTipsVC notice(u"发现新固件"_s, u"V2.1"_s, u"2026-11-20"_s,
                                suffix == u"zh"_s ? u"1. 修复长时间记录后时钟偏差 $ 2. 降低待机功耗 $ 3. 新增西班牙语显示"_s
                                                  : u"1. Fixes clock drift after long recordings $ 2. Lower standby power $ 3. Adds Spanish on the display"_s,
                                u"忽略"_s, {}, u"升级"_s, {});
        ok &= save(notice, folder, u"firmware-notice-%1.png"_s.arg(suffix));
    }

    {
        QString error;
        std::unique_ptr<LocalCloudServer> server = LocalCloudServer::startTrustedHttps(&error);
        if (!server) {
            std::fprintf(stderr, "no local HTTPS host: %s\n", qPrintable(error));
            return 1;
        }
        CloudServerResponse image;
        image.contentType = "application/octet-stream";
        // 48 * 40 is 1920 bytes, which makes the 40 chunks the ring counts against.
        image.body = QByteArray(48 * 40, '\x5A');
        server->setResponse(u"/fw/Mirex5TH_2.1.bin"_s, image);
        SimulatedUsbLogger rig(u"Mirex5TH"_s, SimulatedUsbLogger::imageFor(u"Mirex5TH"_s, 10));
        if (!rig.open())
            return 1;
        // Properties, then 17 chunks: the ring stands at 17/40 when the picture is taken.
        rig.device().isConnecting = true;
        // Pause 1 belongs to the properties and pauses 2 to 18 to the chunks, so the worker stops
        // in pause 18 with 17 chunks sent. 17/40 is 0.425 and passes the 0.4 limit waited for
        // below, while 16/40 does not.
        HoldingSleeper holding(rig.sleeper(), 1 + 17);
        rig.device().setSleeper(holding);
        QVFirmWareDownLoadVC::setFlashPauseMs(100);
        QVFirmWareDownLoadVC flash(QString(), server->url(u"/fw/Mirex5TH_2.1.bin"_s), rig.devicePointer(), u"取消"_s,
                                   {}, u"确定"_s, {});
        flash.show();
        (void)QTest::qWaitFor([&] { return flash.isFlashing() && flash.circleView()->fraction() > 0.4; },
                              TestSupport::kPatienceMs);
        ok &= save(flash, folder, u"firmware-flash-%1.png"_s.arg(suffix));
        // Has to come before the wait for the outcome: until then the worker is parked in the
        // sleeper and the flash cannot end.
        holding.release();
        (void)QTest::qWaitFor([&] { return flash.outcome() != QVFirmWareDownLoadVC::Outcome::Running; },
                              TestSupport::kPatienceMs);
    }

    {
        QVCalibrationCerWindownVC window;
        DevicePtr logger = DeviceClasses::create(u"HDQ6GPro"_s);
        window.setDevice(logger);
        window.setModel(QVDataLogCerModel::fromData(QJsonDocument::fromJson(R"({
            "serial_number":"HP2403001","model":"HDQ-6 Pro","certificate_number":"CAL-2026-0042",
            "expiration_at":"2027-03-01T00:00:00","validation_at":"2026-03-01T00:00:00",
            "customer_name":"Cold Chain Ltd"})").object()));
        window.loadWindowIfNeeded();
        // Stands in for the modal run: the window is saved from inside showCalibrationCerWindow()
        // and 0 is returned at once, so nobody has to close it.
        QVCalibrationCerWindownVC::setModalRunner([&](QVBaseWindowController &w) {
            ok &= save(w, folder, u"certificate-window-%1.png"_s.arg(suffix));
            return 0;
        });
        window.showCalibrationCerWindow();
        // The runner is set on the class, not on this window, and captures locals by reference, so
        // it is cleared before they go out of scope.
        QVCalibrationCerWindownVC::setModalRunner({});
    }
    return ok ? 0 : 1;
}
