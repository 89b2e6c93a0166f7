#pragma once

#include "devices/usb/UsbDevice.h"
#include "support/simulator/HidLoggerSimulator.h"
#include "support/simulator/SimulatedHidraw.h"

#include <QObject>

#include <memory>

// A model object of the program connected to a simulated HID logger: the device pauses on
// the logger's clock, and the completions of its reads are counted.
class SimulatedUsbLogger
{
public:
    static inline const QString NodePath = QStringLiteral("/dev/hidraw-sim");

    // Creates an object of `className` (a USB or bridged model) for the image; open() then
    // connects it as the program does.
    SimulatedUsbLogger(const QString &className, UsbLoggerImage image);
    ~SimulatedUsbLogger();
    SimulatedUsbLogger(const SimulatedUsbLogger &) = delete;
    SimulatedUsbLogger &operator=(const SimulatedUsbLogger &) = delete;

    // A logger of the model holding `records` samples, in the form the model stores.
    static UsbLoggerImage imageFor(const QString &className, int records, quint16 mode = 0);

    bool open();
    // The same through the program's own HID transport, with the logger behind a hidraw
    // node: what the transport makes of refused reports and of an unplugged logger counts.
    bool openThroughHidTransport();
    UsbDevice &device() const { return *m_device; }
    std::shared_ptr<UsbDevice> devicePointer() const { return m_device; }
    HidLoggerSimulator &logger() const { return *m_logger; }
    SimulatedSleeper &sleeper() const { return *m_sleeper; }
    // "notification_read_data_finish" posts seen for this device.
    int completions() const { return m_completions; }

private:
    std::unique_ptr<HidLoggerSimulator> m_pending;
    std::unique_ptr<SimulatedHidraw> m_hidraw;
    HidLoggerSimulator *m_logger;
    std::unique_ptr<SimulatedSleeper> m_sleeper;
    std::shared_ptr<UsbDevice> m_device;
    QObject m_observer;
    int m_completions = 0;
};
