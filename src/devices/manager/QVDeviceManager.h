#pragma once

#include "devices/Device.h"
#include "devices/manager/DeviceFactory.h"
#include "devices/manager/DeviceList.h"
#include "devices/manager/DeviceMonitor.h"

#include <QObject>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

// Turns the facts of a plug-in event into an opened logger of the right model, or nothing
// (with the refusal the user is told, if any). Type 1 is an HID logger, 0 a serial logger
// behind a bridge.
using DeviceFactory =
    std::function<Identification(qint32 pid, qint32 vid, quint64 type, quint32 location, const QString &path)>;

// The owner of the one connected logger: identifies what the monitor reports, writes the
// audit entry, tells its observer about every change, announces removals, ticks the logger
// clock once a second and checks the device password. Lives on the main thread.
//
// A device that cannot be identified while a logger is connected at another location
// changes nothing and is not told: that logger ends only with its own removal. Every logger
// plugged in stays known until it is removed: when the connected one goes and another is
// still plugged in, that one is connected again (the removal is told first), told to the
// observer as the same object it was told of before. A logger that identification refused
// for a reason the user must hear (another program holds it) is told as loggerRefused, in
// its turn among the changes.
//
// A change is applied as soon as it is reported (the connected logger, the clock, the
// removal notice, deviceChanged), whatever dialog is open; telling the observer (and the
// alert that continuous configuration has ended) follows, one change at a time in order.
// An observer whose dialog runs the event loop (the device password) is told of the changes
// that happened meanwhile once it returns; its dialog learns of them through deviceChanged.
class QVDeviceManager : public QObject, public DeviceMonitorDelegate
{
    Q_OBJECT

public:
    using StatusChangeCallback = std::function<void(std::shared_ptr<Device>)>;

    // The list comes from the resources unless given; the factory is the catalogue's unless
    // given; the monitor is the shared one unless given.
    explicit QVDeviceManager(QList<DeviceListEntry> deviceList = loadDeviceList(), DeviceFactory factory = {},
                             DeviceMonitor *monitor = nullptr, QObject *parent = nullptr);
    ~QVDeviceManager() override;

    static QVDeviceManager &shareInstance();

    void setStatusChangeCallback(StatusChangeCallback callback) { m_statusChangeCallback = std::move(callback); }
    // Identification (opening the logger, its first reads) on a worker thread, so that a
    // slow or mute logger never stalls the main thread; reports that arrive meanwhile wait
    // their turn. The shared manager works this way; by default the factory runs inline.
    void setIdentifyInBackground(bool on) { m_identifyInBackground = on; }
    bool identifyInBackground() const { return m_identifyInBackground; }
    // Makes the manager the monitor's delegate and starts it.
    void start();

    const std::shared_ptr<Device> &device() const { return m_device; }
    QString password() const { return m_password; }
    void setPassword(const QString &password) { m_password = password; }
    const QList<DeviceListEntry> &deviceList() const { return m_deviceList; }

    // Whether the connected logger may be used with the typed password.
    bool checkLocalPassword() const;
    // Advances the connected logger's clock, or forgets the password.
    void deviceChange();
    // The one-second tick: the clocks of every logger still plugged in, then deviceChange().
    void tick();
    // The identified loggers still plugged in, in the order they came.
    const std::vector<std::shared_ptr<Device>> &pluggedLoggers() const { return m_plugged; }

    // DeviceMonitorDelegate. Reports that arrive while a logger is being identified wait
    // for it; any other report is applied at once, also while a dialog is open.
    void didDeviceConnected(qint32 pid, qint32 vid, quint32 locationID, const QString &path) override;
    void didDeviceDisconnected(quint32 locationID) override;

signals:
    // The connected logger changed (another one, or none); device() tells which.
    void deviceChanged();
    // A logger that was plugged in is gone (unplugged, or replaced at its location), the
    // connected one or another: whoever still reads it stops. Before deviceChanged.
    void loggerRemoved(std::shared_ptr<Device> logger);
    // A plugged-in logger could not be taken, for a reason the user must hear (`why` names
    // the logger and the reason: another program is using it). Told in order with the
    // status callback, before the "none" that may follow it. Changes while its observer
    // runs a dialog for it are told at once, from within that dialog's loop.
    void loggerRefused(const QString &why);

private:
    struct Arrival
    {
        qint32 pid;
        qint32 vid;
        quint32 location;
        QString path;
    };
    struct Removal
    {
        quint32 location;
    };
    using Event = std::variant<Arrival, Removal>;
    struct Announcement
    {
        std::shared_ptr<Device> device;
        bool continuousConfigurationEnded = false;
        // Not a change of the connected logger: a refused one, told as loggerRefused.
        QString refusal;
    };

    void enqueue(Event event);
    void drain();
    // Identification on a worker sets m_identifying; finishArrival() follows.
    void handleArrival(const Arrival &arrival);
    // The outcome of identifying the device that arrived at `location`.
    void finishArrival(const Identification &identified, quint32 location);
    void handleRemoval(const Removal &removal);
    // An identified logger becomes the connected one (continuous configuration ends when it
    // is another model).
    void adopt(std::shared_ptr<Device> device);
    void forgetPlugged(quint32 location);
    bool isPluggedAt(quint32 location) const;
    // With none connected, the logger plugged in last of those still plugged in becomes the
    // connected one again.
    void takeUpPlugged();
    // The applied change becomes the connected logger and is told in its turn.
    void setDevice(std::shared_ptr<Device> device, bool continuousConfigurationEnded);
    void announce();
    void notifyStatus(const std::shared_ptr<Device> &device);

    QList<DeviceListEntry> m_deviceList;
    DeviceFactory m_factory;
    DeviceMonitor *m_monitor;
    StatusChangeCallback m_statusChangeCallback;
    std::shared_ptr<Device> m_device;
    // Every identified logger still plugged in, in the order they came (the connected one
    // among them): another one plugged in meanwhile does not make it unknown.
    std::vector<std::shared_ptr<Device>> m_plugged;
    QString m_password;
    QTimer m_timer;
    std::deque<Event> m_pending;
    std::deque<Announcement> m_announcements;
    bool m_identifying = false;
    bool m_announcing = false;
    bool m_identifyInBackground = false;
};
