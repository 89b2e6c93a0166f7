#pragma once

// What the compliance, rights and signing walks share: the two accounts they act as, a finished
// simulated logger that arrives when the walk says so in the main window, and the screen
// pictures.

#include "app/mainwindow/QVMainViewController.h"
#include "app/mainwindow/QVMainWindowManager.h"
#include "app/mainwindow/QVMainWndController.h"
#include "app/mainwindow/QVOperatorContainerViewController.h"
#include "devices/manager/DeviceFactory.h"
#include "devices/manager/DeviceMonitor.h"
#include "devices/manager/HotplugSource.h"
#include "devices/manager/QVDeviceManager.h"
#include "devices/usb/UsbDevice.h"
#include "foundation/QVUserManager.h"
#include "frame/compliance/ComplianceAccounts.h"
#include "foundation/store/LocalStore.h"
#include "foundation/store/StoreEntities.h"
#include "support/RecordingSleeper.h"
#include "support/ScriptedHotplug.h"
#include "support/Waits.h"
#include "support/simulator/HidLoggerSimulator.h"
#include "support/simulator/SimulatedUsbLogger.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTest>

namespace ComplianceWalk {

// Loggers arrive and leave when the walk calls these.
using Hotplug = ScriptedHotplug;

// The main window on the whole screen, its logger manager listening for loggers that the walk
// plugs in.
class LoggerWindow
{
public:
    LoggerWindow()
        : m_hotplug(new ScriptedHotplug)
        , m_monitor{std::unique_ptr<HotplugSource>(m_hotplug)}
        , m_manager(loadDeviceList(), {}, &m_monitor)
    {
        QVMainWindowManager::shareInstance().showMainWindow();
        window = QVMainWindowManager::shareInstance().mainWC();
        window->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        main = window->mainVC();
        main->setDeviceManager(&m_manager);
    }
    LoggerWindow(const LoggerWindow &) = delete;
    LoggerWindow &operator=(const LoggerWindow &) = delete;

    // Plugs the finished logger in and waits until its reading is stored.
    bool plugInAndStore()
    {
        if (!QTest::qWaitFor([&] { return bool(m_hotplug->arrived); }, TestSupport::kPatienceMs))
            return false;
        m_hotplug->arrived({0x04D8, 0x0133, 0x01230000, SimulatedUsbLogger::NodePath, true});
        if (!QTest::qWaitFor([&] { return LocalStore::shared().count<DeviceLog>().value == 1 && !main->isSaving(); },
                             2 * TestSupport::kPatienceMs)) {
            qWarning("the reading was never stored");
            return false;
        }
        // The pages take the logger in steps over later turns; a row chosen before the last
        // of them would be lost to the history page's reload.
        if (!QTest::qWaitFor([&] { return !main->operatorContainerVC()->pagesPending(); }, TestSupport::kPatienceMs)) {
            qWarning("the pages never took the logger");
            return false;
        }
        return true;
    }

    QVMainWndController *window = nullptr;
    QVMainViewController *main = nullptr;

private:
    ScriptedHotplug *m_hotplug;
    DeviceMonitor m_monitor;
    QVDeviceManager m_manager;
};

// Compliance mode on, with the administrator "admin001" and the ordinary user "operator1"
// (both with the password "abc123").
inline bool addAccounts()
{
    QSettings().setValue(QStringLiteral("fda"), true);
    QVUserManager::shareInstance()->reload();
    return ComplianceAccounts::addUser({QStringLiteral("admin001"), QStringLiteral("Ada Admin"), QStringLiteral("QA"),
                                        QStringLiteral("abc123")},
                                       0)
           && ComplianceAccounts::addUser({QStringLiteral("operator1"), QStringLiteral("Bo Operator"),
                                           QStringLiteral("Ops"), QStringLiteral("abc123")},
                                          1);
}

// A MirEx 1 with 300 records of a finished recording (status 9: only those are offered for
// signing), opened wherever the program opens a HID logger.
class FinishedLogger
{
public:
    FinishedLogger() : m_image(SimulatedUsbLogger::imageFor(QStringLiteral("MirEX1TH"), 300, 0x0101))
    {
        UsbLoggerImage::putBits(m_image.settings, 37, 0, 5, 9);
        setHidOpener([this](Device &device, qint32, qint32, quint32, const QString &path) {
            auto *logger = dynamic_cast<UsbDevice *>(&device);
            if (!logger)
                return false;
            logger->setSleeper(m_sleeper);
            return logger->openLogger(std::make_unique<HidLoggerSimulator>(m_image), path);
        });
    }
    ~FinishedLogger() { setHidOpener({}); }
    FinishedLogger(const FinishedLogger &) = delete;
    FinishedLogger &operator=(const FinishedLogger &) = delete;

private:
    RecordingSleeper m_sleeper;
    UsbLoggerImage m_image;
};

// Pictures of the whole screen, <folder>/<prefix>-<step>-<suffix>.png, once the window has
// settled; ok() is false once one could not be written.
class Camera
{
public:
    Camera(QString folder, QString prefix, QString suffix)
        : m_folder(std::move(folder)), m_prefix(std::move(prefix)), m_suffix(std::move(suffix))
    {
    }
    void shoot(const QString &step)
    {
        QTest::qWait(700);
        const QString path = QStringLiteral("%1/%2-%3-%4.png").arg(m_folder, m_prefix, step, m_suffix);
        m_ok &= QGuiApplication::primaryScreen()->grabWindow(0).save(path);
        qInfo("picture: %s", qPrintable(path));
    }
    bool ok() const { return m_ok; }

private:
    QString m_folder, m_prefix, m_suffix;
    bool m_ok = true;
};

} // namespace ComplianceWalk
