#pragma once

#include "devices/com/ComDevice.h"
#include "support/RecordingSleeper.h"
#include "support/serial/SerialLoggerSimulator.h"

#include <memory>

// A simulated serial logger and the product's model object for it, connected over the
// pseudo-terminal through the real terminal-interface transport. The pauses are recorded,
// not slept.
class SerialTestRig
{
public:
    explicit SerialTestRig(const QString &className);

    // Starts the simulator and opens its port; false with the reason on failure.
    bool connect(QString *error = nullptr);
    // Connects and reads the settings and the statistics, as identification does, then
    // forgets the pauses so far.
    bool connectAndIdentify();

    // The pauses as the exchanges took them: an exchange sleeps its pause in slices and
    // listens through its last stretch (ComDevice::kPauseTail), which ends it; a pause slept
    // at once stands alone.
    static QList<std::chrono::microseconds> exchangePauses(const QList<std::chrono::microseconds> &slices);

    SerialLoggerSimulator simulator;
    RecordingSleeper sleeper;
    std::shared_ptr<ComDevice> device;
};
