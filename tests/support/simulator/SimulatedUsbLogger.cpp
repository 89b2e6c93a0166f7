/*
 * Joins a model device to a simulated logger and counts its finished reads. The logger waits in
 * m_pending until one of the two open calls moves it behind a transport; m_logger still points at
 * it.
 */
#include "support/simulator/SimulatedUsbLogger.h"

#include "devices/DeviceClasses.h"
#include "devices/transport/HidTransport.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"

SimulatedUsbLogger::SimulatedUsbLogger(const QString &className, UsbLoggerImage image)
    : m_pending(std::make_unique<HidLoggerSimulator>(std::move(image)))
    , m_logger(m_pending.get())
    , m_sleeper(std::make_unique<SimulatedSleeper>(m_logger->clock()))
    , m_device(std::dynamic_pointer_cast<UsbDevice>(DeviceClasses::create(className)))
{
    Q_ASSERT_X(m_device, "SimulatedUsbLogger", "not a HID model class");
    m_device->setSleeper(*m_sleeper);
    NotificationCenter::sharedInstance().observe(NotificationName::ReadDataFinish, &m_observer,
                                                 [this](const Notification &notification) {
                                                     // The notification centre is shared, so posts for
                                                     // other devices are filtered out here.
                                                     if (notification.object.value<DevicePtr>() == m_device)
                                                         ++m_completions;
                                                 });
}

SimulatedUsbLogger::~SimulatedUsbLogger()
{
    NotificationCenter::sharedInstance().removeObserver(&m_observer);
    // The device pauses on the logger's clock: it goes first.
    m_device.reset();
}

UsbLoggerImage SimulatedUsbLogger::imageFor(const QString &className, int records, quint16 mode)
{
    LoggerMemory memory = LoggerMemory::forModel(className, records);
    // Fills the six bytes of the password field and, not being empty, sets the password flag.
    memory.password = QStringLiteral("246810");
    return UsbLoggerImage(std::move(memory), mode, UsbLoggerImage::formFor(className, mode));
}

bool SimulatedUsbLogger::open()
{
    // The logger is handed over once: a second open fails, even if the first did not succeed.
    if (!m_pending)
        return false;
    return m_device->openLogger(std::move(m_pending), NodePath);
}

bool SimulatedUsbLogger::openThroughHidTransport()
{
    if (!m_pending)
        return false;
    // Kept as a member because the transport is given the node by reference.
    m_hidraw = std::make_unique<SimulatedHidraw>(std::move(m_pending));
    return m_device->openLogger(std::make_unique<HidTransport>(*m_hidraw), NodePath);
}
