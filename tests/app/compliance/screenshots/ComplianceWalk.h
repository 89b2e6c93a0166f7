#pragma once

// What the compliance and signing walks share: the two accounts they act as, a finished
// simulated logger that arrives when the walk says so, and the screen pictures.

#include "devices/manager/DeviceFactory.h"
#include "devices/manager/HotplugSource.h"
#include "devices/usb/UsbDevice.h"
#include "foundation/QVUserManager.h"
#include "frame/compliance/ComplianceAccounts.h"
#include "support/RecordingSleeper.h"
#include "support/simulator/HidLoggerSimulator.h"
#include "support/simulator/SimulatedUsbLogger.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTest>

namespace ComplianceWalk {

// Loggers arrive and leave when the walk calls these.
class Hotplug : public HotplugSource
{
public:
    bool start(ArrivalHandler a, RemovalHandler r) override
    {
        arrived = std::move(a);
        removed = std::move(r);
        return true;
    }
    ArrivalHandler arrived;
    RemovalHandler removed;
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
