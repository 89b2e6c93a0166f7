#pragma once

#include "devices/transport/HidBackend.h"
#include "support/simulator/HidLoggerSimulator.h"

#include <memory>

// A hidraw node with a simulated logger behind it, for the program's own HID transport: the
// calls come as hidapi makes them (-1 and an errno for what failed, 0 for a report that did
// not come in time), and the node is present until the logger is unplugged. A report the
// logger refuses fails with EPIPE, as a stalled endpoint does.
class SimulatedHidraw final : public HidBackend
{
public:
    explicit SimulatedHidraw(std::unique_ptr<HidLoggerSimulator> logger);
    ~SimulatedHidraw() override;

    HidLoggerSimulator &logger() const { return *m_logger; }

    int probe(const QString &path) override;
    // The simulated node is no file: there is nothing to lock, and no other program.
    int lock(const QString &path, NodeLock &lock) override;
    std::unique_ptr<HidHandle> open(const QString &path, QString &why) override;

private:
    std::unique_ptr<HidLoggerSimulator> m_logger;
};
