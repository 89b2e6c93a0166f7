#include "devices/manager/QVDeviceManager.h"

#include "devices/DeviceConfig.h"
#include "devices/manager/DeviceFactory.h"
#include "foundation/AlertPresenter.h"
#include "foundation/AuditCodes.h"
#include "foundation/Constants.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "foundation/QVUserManager.h"
#include "foundation/i18n/LocalizedStringManager.h"

#include <QDebug>
#include <QPointer>
#include <QThread>

#include <algorithm>

namespace {

// Audit entry 1: a logger was connected and identified.
void auditConnection(const Device &device, const QString &username)
{
    const QString name = device.deviceName().value_or(QString());
    Constants::addLog(username, AuditOperation::SystemEvent, AuditCategory::Device,
                      localizedString(QStringLiteral("%@已连接")).replace(QStringLiteral("%@"), name));
}

QString currentUsername()
{
    const std::optional<SystemUser> user = Constants::getInstance()->currentUser();
    return user ? user->username : QString();
}

} // namespace

QVDeviceManager::QVDeviceManager(QList<DeviceListEntry> deviceList, DeviceFactory factory, DeviceMonitor *monitor,
                                 QObject *parent)
    : QObject(parent)
    , m_deviceList(std::move(deviceList))
    , m_factory(factory ? std::move(factory) : DeviceFactory(&identifyDevice))
    , m_monitor(monitor)
{
    m_timer.setInterval(1000);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &QVDeviceManager::tick);
    m_timer.start();
}

QVDeviceManager::~QVDeviceManager()
{
    if (m_monitor && m_monitor->delegate() == this)
        m_monitor->setDelegate(nullptr);
}

QVDeviceManager &QVDeviceManager::shareInstance()
{
    static QVDeviceManager *manager = [] {
        auto *shared = new QVDeviceManager;
        shared->setIdentifyInBackground(true);
        return shared;
    }();
    return *manager;
}

void QVDeviceManager::start()
{
    DeviceMonitor &monitor = m_monitor ? *m_monitor : DeviceMonitor::shareInstance();
    m_monitor = &monitor;
    monitor.setDelegate(this);
    monitor.start(m_deviceList);
}

bool QVDeviceManager::checkLocalPassword() const
{
    if (!m_device || !m_device->config)
        return true;
    const DeviceConfig &config = *m_device->config;
    if (config.isPasswordEnable != 1)
        return true;
    return !m_password.isNull() && config.Password && m_password == *config.Password;
}

void QVDeviceManager::tick()
{
    // Every logger still plugged in keeps time, so that one taken up again shows its clock.
    for (const std::shared_ptr<Device> &logger : m_plugged) {
        if (logger != m_device && logger->config && logger->config->deviceTime)
            logger->config->deviceTime = logger->config->deviceTime->addSecs(1);
    }
    deviceChange();
}

void QVDeviceManager::deviceChange()
{
    if (!m_device) {
        m_password = QStringLiteral("");
        return;
    }
    std::optional<QDateTime> &clock = m_device->config->deviceTime;
    if (clock)
        clock = clock->addSecs(1);
    NotificationCenter::sharedInstance().post(QString(NotificationName::DeviceTimeChange),
                                              clock ? QVariant(*clock) : QVariant());
}

void QVDeviceManager::didDeviceConnected(qint32 pid, qint32 vid, quint32 locationID, const QString &path)
{
    enqueue(Arrival{pid, vid, locationID, path});
}

void QVDeviceManager::didDeviceDisconnected(quint32 locationID)
{
    enqueue(Removal{locationID});
}

void QVDeviceManager::enqueue(Event event)
{
    m_pending.push_back(std::move(event));
    drain();
}

void QVDeviceManager::drain()
{
    while (!m_identifying && !m_pending.empty()) {
        const Event next = std::move(m_pending.front());
        m_pending.pop_front();
        if (const auto *arrival = std::get_if<Arrival>(&next))
            handleArrival(*arrival);
        else
            handleRemoval(std::get<Removal>(next));
    }
    announce();
}

void QVDeviceManager::announce()
{
    // The observer may run a dialog; changes reported meanwhile are applied at once but
    // told after it, so that it never hears of them in another order.
    if (m_announcing)
        return;
    m_announcing = true;
    QPointer<QVDeviceManager> self(this);
    while (!m_announcements.empty()) {
        const Announcement next = std::move(m_announcements.front());
        m_announcements.pop_front();
        if (!next.refusal.isEmpty()) {
            // The refusal's notice asks the user to plug the logger in again and stays open
            // while they do: what changes meanwhile is told at once, in order, by the
            // announce() that the change itself calls, which tells the rest of the queue too.
            m_announcing = false;
            emit loggerRefused(next.refusal);
            if (!self)
                return;
            m_announcing = true;
            continue;
        }
        if (next.continuousConfigurationEnded)
            AlertPresenter::shared().showWarningWithTitle(localizedString(QStringLiteral("警告")),
                                                          localizedString(QStringLiteral("重要:连续配置模式已退出")), {});
        if (!self)
            return;
        notifyStatus(next.device);
        if (!self)
            return;
    }
    m_announcing = false;
}

void QVDeviceManager::notifyStatus(const std::shared_ptr<Device> &device)
{
    if (m_statusChangeCallback)
        m_statusChangeCallback(device);
}

void QVDeviceManager::handleArrival(const Arrival &a)
{
    qDebug() << "收到连接通知";
    const DeviceListEntry *entry = findDeviceListEntry(m_deviceList, a.vid, a.pid);
    if (!entry)
        return;
    const quint64 type = entry->isHid() ? 1 : 0;
    if (!m_identifyInBackground) {
        const Identification identified = m_factory(a.pid, a.vid, type, a.location, a.path);
        if (identified.device)
            auditConnection(*identified.device, currentUsername());
        finishArrival(identified, a.location);
        return;
    }
    // The queue waits for the identification. The audit entry is written on the worker too,
    // before the logger is handed over: with the compliance mode on it waits until the entry
    // is on disk, behind whatever the store is saving (a long reading takes a second), and
    // the window must not wait that out. It names the user logged in at the plug-in.
    m_identifying = true;
    QPointer<QVDeviceManager> self(this);
    QThread *worker = QThread::create([self, factory = m_factory, a, type, username = currentUsername()] {
        Identification identified = factory(a.pid, a.vid, type, a.location, a.path);
        if (identified.device)
            auditConnection(*identified.device, username);
        if (!self)
            return;
        QMetaObject::invokeMethod(
            self.data(),
            [self, identified = std::move(identified), location = a.location] {
                self->m_identifying = false;
                self->finishArrival(identified, location);
                self->drain();
            },
            Qt::QueuedConnection);
    });
    worker->setObjectName(QStringLiteral("logger identification"));
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

void QVDeviceManager::finishArrival(const Identification &identified, quint32 location)
{
    std::shared_ptr<Device> device = identified.device;
    qDebug().noquote() << "识别设备:" << (device ? device->className() : QStringLiteral("(null)"));
    if (!device && !identified.refusal.isEmpty() && isPluggedAt(location)) {
        // The node is held by the logger this manager knows at that location: the same
        // plug-in reported twice (the listing at start and the plug-in event can both see
        // it). Nothing has changed, and nobody else holds the logger.
        qInfo().noquote() << "the device at location" << Qt::hex << location
                          << "is the logger already known there; the report is left out";
        return;
    }
    // Whatever was known at this location has been replaced.
    forgetPlugged(location);
    if (!device) {
        if (!identified.refusal.isEmpty()) {
            qWarning().noquote() << identified.refusal;
            m_announcements.push_back({nullptr, false, identified.refusal});
        }
        // A device that could not be identified (a bridge with no logger behind it, a mute
        // logger) is no news about a logger connected elsewhere, which may be being read:
        // only that logger's own removal ends it.
        if (m_device && quint32(m_device->location) != location) {
            qInfo().noquote() << "the device at location" << Qt::hex << location
                              << "was not identified; the connected logger stays";
            return;
        }
        setDevice(nullptr, false);
        takeUpPlugged();
        return;
    }
    m_plugged.push_back(device);
    adopt(std::move(device));
}

void QVDeviceManager::adopt(std::shared_ptr<Device> device)
{
    const QString name = device->deviceName().value_or(QString());

    // Switched off before the new logger is set: the name kept is the previous logger's.
    QVUserManager &settings = *QVUserManager::shareInstance();
    bool continuousConfigurationEnded = false;
    if (settings.isContinueConfig() && settings.continueConfigDeviceName() != name) {
        settings.setIsContinueConfig(false);
        continuousConfigurationEnded = true;
    }

    // The previous logger is only let go: whoever still reads it keeps it alive until done.
    setDevice(std::move(device), continuousConfigurationEnded);
}

void QVDeviceManager::handleRemoval(const Removal &r)
{
    forgetPlugged(r.location);
    const quint32 connected = m_device ? quint32(m_device->location) : 0;
    if (r.location != connected)
        return;
    m_device.reset();
    deviceChange();
    NotificationCenter::sharedInstance().post(QString(NotificationName::DeviceDisconnect),
                                              QString::number(r.location));
    emit deviceChanged();
    m_announcements.push_back({nullptr, false, {}});
    takeUpPlugged();
}

void QVDeviceManager::forgetPlugged(quint32 location)
{
    std::vector<std::shared_ptr<Device>> gone;
    std::erase_if(m_plugged, [location, &gone](const std::shared_ptr<Device> &logger) {
        if (quint32(logger->location) != location)
            return false;
        gone.push_back(logger);
        return true;
    });
    for (const std::shared_ptr<Device> &logger : gone)
        emit loggerRemoved(logger);
}

bool QVDeviceManager::isPluggedAt(quint32 location) const
{
    return std::any_of(m_plugged.begin(), m_plugged.end(), [location](const std::shared_ptr<Device> &logger) {
        return quint32(logger->location) == location;
    });
}

void QVDeviceManager::takeUpPlugged()
{
    // A logger plugged in before the one that went is still there: it is the connected
    // logger again, as if it had just been plugged in, rather than left unknown until replugged.
    if (m_device || m_plugged.empty())
        return;
    qInfo().noquote() << "the logger at location" << Qt::hex << m_plugged.back()->location
                      << "is still plugged in and becomes the connected logger again";
    adopt(m_plugged.back());
}

void QVDeviceManager::setDevice(std::shared_ptr<Device> device, bool continuousConfigurationEnded)
{
    m_device = device;
    deviceChange();
    emit deviceChanged();
    m_announcements.push_back({std::move(device), continuousConfigurationEnded, {}});
}
