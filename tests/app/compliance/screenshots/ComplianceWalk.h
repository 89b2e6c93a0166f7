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

#include <algorithm>
#include <cmath>
#include <numbers>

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

// A MirEx 1 TH with 300 records of a finished recording (status 9: only those are offered for
// signing), opened wherever the program opens a HID logger. It is set up as a cold-chain
// logger is: a serial number, alarms on, temperature limits 0 / 2 / 8 / 12 / 15 ℃ and
// humidity 25 / 75 %RH, and it recorded a fridge's slow swing between 3 and 7 ℃ with one
// excursion above 8 ℃ (records 150 to 179) and a humidity between 47 and 63 %RH, so that the
// pictures show what a real reading shows.
class FinishedLogger
{
public:
    FinishedLogger() : m_image(SimulatedUsbLogger::imageFor(QStringLiteral("MirEX1TH"), 300, 0x0101))
    {
        m_image.memory.fill(300, [](int i) {
            LoggerSample sample;
            double celsius = 5.0 + 2.0 * std::sin(i / 25.0);
            if (i >= 150 && i < 180)
                celsius += 4.0 * std::sin((i - 150) * std::numbers::pi / 30.0);
            sample.temperatureTenths = qint16(std::lround(celsius * 10.0));
            sample.humidityTenths = qint16(std::lround((55.0 + 8.0 * std::cos(i / 40.0)) * 10.0));
            return sample;
        });
        m_image.render();
        QByteArray &settings = m_image.settings;
        UsbLoggerImage::putBits(settings, 37, 0, 5, 9);
        UsbLoggerImage::putText(settings, 2, 13, QStringLiteral("TH2406011"));
        // Alarm types of both channels (bits 4-5 and 6-7), then the limits in tenths: the
        // three upper and two lower temperature levels, the humidity pair.
        UsbLoggerImage::putBits(settings, 33, 4, 2, 1);
        UsbLoggerImage::putBits(settings, 33, 6, 2, 1);
        const std::pair<int, quint16> limits[] = {{80, 150}, {82, 120}, {84, 80}, {86, 20}, {88, 0},
                                                  {112, 750}, {114, 250}};
        for (const auto &[at, tenths] : limits)
            UsbLoggerImage::putBE16(settings, at, tenths);
        // The logger's own figures of that recording: extremes and means in tenths, and the
        // zone above the first upper limit (state, first time, seconds, records).
        QByteArray &statistics = m_image.statistics;
        qint16 maxT = -32767, minT = 32767, maxH = 0, minH = 32767;
        qint64 sumT = 0, sumH = 0;
        int above = 0, firstAbove = -1;
        for (qsizetype i = 0; i < m_image.memory.samples.size(); ++i) {
            const LoggerSample &sample = m_image.memory.samples.at(i);
            maxT = std::max(maxT, sample.temperatureTenths);
            minT = std::min(minT, sample.temperatureTenths);
            maxH = std::max(maxH, sample.humidityTenths);
            minH = std::min(minH, sample.humidityTenths);
            sumT += sample.temperatureTenths;
            sumH += sample.humidityTenths;
            if (sample.temperatureTenths > 80) {
                ++above;
                if (firstAbove < 0)
                    firstAbove = int(i);
            }
        }
        const qsizetype n = m_image.memory.samples.size();
        UsbLoggerImage::putBE16(statistics, 144, quint16(maxT));
        UsbLoggerImage::putBE16(statistics, 152, quint16(minT));
        UsbLoggerImage::putBE16(statistics, 160, quint16(sumT / n));
        UsbLoggerImage::putBE16(statistics, 162, quint16(sumT / n));
        UsbLoggerImage::putBE16(statistics, 176, quint16(maxH));
        UsbLoggerImage::putBE16(statistics, 184, quint16(minH));
        UsbLoggerImage::putBE16(statistics, 192, quint16(sumH / n));
        statistics[240] = char(1);
        UsbLoggerImage::putDate(statistics, 242, m_image.memory.sampleTime(firstAbove));
        UsbLoggerImage::putBE32(statistics, 249, quint32(above * m_image.memory.intervalSeconds));
        UsbLoggerImage::putBE16(statistics, 253, quint16(above));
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
