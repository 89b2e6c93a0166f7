// A full read of the largest serial logger (32000 samples of 4 bytes in groups of 200) over a
// pseudo-terminal: identification, settings, statistics and every record group, with the
// loggers' pauses really slept but scaled down. The protocol is meant to spend its time in
// those pauses; the figure is how much longer the whole read takes than the same pauses slept
// one after another, the two taking turns, best of several.
// Prints "<figure> <value> <unit>" and "target <figure> <limit> <pass|fail>".

#include "BenchSupport.h"

#include "devices/com/ComDevice.h"
#include "support/TestSupport.h"
#include "support/serial/SerialLoggerSimulator.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <thread>
#include <vector>

namespace {

constexpr int kScale = 10;
constexpr int kRounds = 3;
constexpr double kTargetRatio = 1.05;
// 115200 baud with 8 data bits, no parity and one stop bit: 10 bits a byte.
constexpr double kLineBytesPerSecond = 115200.0 / 10.0;

// Sleeps each pause divided by the scale, and notes what it was asked to sleep.
class ScaledSleeper : public Sleeper
{
public:
    void sleep(std::chrono::microseconds duration) override
    {
        const auto scaled = duration / kScale;
        m_scaled += scaled;
        m_real += duration;
        m_pauses.push_back(scaled);
        std::this_thread::sleep_for(scaled);
    }
    double scaledSeconds() const { return double(m_scaled.count()) / 1e6; }
    double realSeconds() const { return double(m_real.count()) / 1e6; }
    // The pauses of the last read, in order.
    const std::vector<std::chrono::microseconds> &pauses() const { return m_pauses; }
    void reset() { *this = ScaledSleeper(); }

private:
    std::chrono::microseconds m_scaled{0};
    std::chrono::microseconds m_real{0};
    std::vector<std::chrono::microseconds> m_pauses;
};

class SimulatedBridge : public SerialBridgeLookup
{
public:
    std::optional<UsbParent> usbParentOf(const QString &) const override { return UsbParent{0x1a86, 0x7523}; }
};

} // namespace

using Bench::figure;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestSupport::initTestApplication();

    SerialLoggerSimulator logger(QStringLiteral("HDQ8"));
    QString error;
    if (!logger.start(&error)) {
        std::fprintf(stderr, "cannot start the simulator: %s\n", qPrintable(error));
        return 1;
    }
    logger.setSamples(SerialLoggerSimulator::rampSamples(32000));
    QTemporaryDir dev;
    QFile::link(logger.slavePath(), dev.filePath(QStringLiteral("ttyUSB0")));

    ScaledSleeper sleeper;
    SimulatedBridge bridge;
    ComScanSettings settings;
    settings.directory = dev.path();
    settings.bridges = &bridge;
    settings.sleeper = &sleeper;

    // The read and its pauses alone, slept again one after another, take turns: on a busy
    // machine the system oversleeps every pause and wakes late, which is no cost of the
    // protocol code and slows both alike. Best of each.
    Bench::Timing read, pauses;
    ScaledSleeper replayed;
    for (int round = 0; round < kRounds; ++round) {
        sleeper.reset();
        bool whole = false;
        QStringList problems;
        Bench::time(read, [&] {
            const ComScanResult found = ComDevice::initWithCom(settings);
            whole = found.device && found.device->readData() && found.device->RecordList.size() == 32000;
            problems = found.problems;
        });
        if (!whole) {
            std::fprintf(stderr, "the read failed: %s\n", qPrintable(problems.join(u'\n')));
            return 1;
        }
        replayed = sleeper;
        Bench::time(pauses, [&] {
            for (const std::chrono::microseconds pause : replayed.pauses())
                std::this_thread::sleep_for(pause);
        });
    }
    const double wall = read.wallMs / 1e3;
    const double slept = pauses.wallMs / 1e3;

    const double bytes = double(logger.bytesSent()) / kRounds;
    const double ratio = wall / slept;
    // At the real pauses the read takes the real pauses plus the same work.
    const double realWall = wall - slept + sleeper.realSeconds();

    figure("serial_read_records", 32000, "records");
    figure("serial_read_pause_scale", kScale, "x");
    figure("serial_read_wall", wall, "s");
    figure("serial_read_pauses_asked", sleeper.scaledSeconds(), "s");
    figure("serial_read_pauses_slept", slept, "s");
    figure("serial_read_wall_to_pauses", ratio, "ratio");
    figure("serial_read_bytes_per_second", bytes / wall, "B/s");
    figure("serial_line_bytes_per_second", kLineBytesPerSecond, "B/s");
    figure("serial_read_bytes_per_second_at_real_pauses", bytes / realWall, "B/s");
    figure("serial_read_line_share_at_real_pauses", bytes / realWall / kLineBytesPerSecond, "ratio");
    std::printf("target serial_read_wall_to_pauses %.2f %s\n", kTargetRatio, ratio <= kTargetRatio ? "pass" : "fail");
    return ratio <= kTargetRatio ? 0 : 1;
}
