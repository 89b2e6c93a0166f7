#pragma once

#include "devices/com/ComDevice.h"
#include "support/serial/SerialLoggerSimulator.h"
#include "support/serial/VirtualSerialLine.h"

#include <QHash>

#include <memory>

// A simulated serial logger and the product's model object for it on a virtual clock (see
// VirtualSerialLine): every pause, wait and late reply passes on the clock, so a case that
// waits out seconds of a misbehaving logger runs in milliseconds, the same on any machine.
// What becomes of a given reply is planned per request code and occurrence.
class VirtualSerialRig
{
public:
    using Clock = std::chrono::steady_clock;

    explicit VirtualSerialRig(const QString &className);

    // The model object on the line; false when the simulator's type has no model.
    bool connect();
    // Connects and reads the settings and the statistics, as identification does.
    bool connectAndIdentify();

    // The `occurrence`-th request (from 0, counted from now) with this code meets `fate`.
    void plan(quint8 code, int occurrence, const ReplyFate &fate);
    // Sets the user's cancel once `when` answers true, looked at whenever time passes.
    void cancelWhen(std::function<bool()> when);
    // When the last frame with this code reached the logger; nothing before one.
    std::optional<Clock::time_point> lastAsked(quint8 code) const;
    // The virtual time since the rig was made.
    std::chrono::milliseconds elapsed() const;

    SerialLoggerSimulator simulator;
    VirtualClock clock;
    VirtualClockSleeper sleeper{clock};
    VirtualSerialLine *line = nullptr; // owned by the device
    std::shared_ptr<ComDevice> device;

private:
    QHash<quint8, int> m_asked;
    QHash<quint8, QHash<int, ReplyFate>> m_plans;
    std::function<bool()> m_cancelWhen;
};
