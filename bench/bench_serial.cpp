// A full read of the largest serial logger (32000 samples of 4 bytes in groups of 200) over a
// pseudo-terminal: identification, settings, statistics and every record group, with the
// loggers' pauses really slept but scaled down. The protocol is meant to spend its time in
// those pauses; the figure is how much longer the whole read takes than the same pauses slept
// one after another, the two taking turns, best of several.
// A second figure: Read again (settings, statistics, records) right after a Cancel that
// landed in the pause before a record group, against a plain read of the same logger (a
// KQ-4HC with 2000 distinct samples), the two taking turns, best of several: the reply the
// Cancel left unread must cost nothing more.
// Prints "<figure> <value> <unit>" and "target <figure> <limit> <pass|fail>".

#include "BenchSupport.h"

#include "devices/com/ComDevice.h"
#include "devices/transport/SerialTransport.h"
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
constexpr double kReadAgainTarget = 1.2;
// The group in whose pause the Cancel lands.
constexpr int kCancelledGroup = 5;
// 115200 baud with 8 data bits, no parity and one stop bit: 10 bits a byte.
constexpr double kLineBytesPerSecond = 115200.0 / 10.0;

// Sleeps each pause divided by the scale, and notes what it was asked to sleep.
class ScaledSleeper : public Sleeper
{
public:
    // Sets `flag` as the `group`-th record-group pause from now begins: a Cancel in that pause.
    void cancelInGroupPause(std::atomic<bool> *flag, int group)
    {
        m_cancel = flag;
        m_groupPausesLeft = group + 1;
    }
    bool sleepUnlessCancelled(std::chrono::microseconds duration, const std::atomic<bool> &cancel) override
    {
        if (m_cancel && duration == ComDevice::kRecordGroupPause && --m_groupPausesLeft == 0) {
            *m_cancel = true;
            m_cancel = nullptr;
        }
        return Sleeper::sleepUnlessCancelled(duration, cancel);
    }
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
    std::atomic<bool> *m_cancel = nullptr;
    int m_groupPausesLeft = 0;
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
    // Samples whose groups never repeat: a group equal to an earlier one is asked for twice,
    // which the everyday read of changing temperatures never meets.
    QList<SerialLoggerSimulator::RawSample> samples;
    for (int i = 0; i < 32000; ++i)
        samples.append({qint16(i % 20000 - 9000), qint16(i % 1000)});
    logger.setSamples(samples);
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

    // Read again after a Cancel, against a plain read.
    SerialLoggerSimulator kq(QStringLiteral("KQ4HC"));
    if (!kq.start(&error)) {
        std::fprintf(stderr, "cannot start the simulator: %s\n", qPrintable(error));
        return 1;
    }
    QList<SerialLoggerSimulator::RawSample> distinct;
    for (int i = 0; i < 2000; ++i)
        distinct.append({qint16(i - 100), qint16(300 + i * 7 % 600)});
    kq.setSamples(distinct);
    auto port = std::make_unique<SerialTransport>();
    if (!port->open(kq.slavePath())) {
        std::fprintf(stderr, "cannot open the simulator's terminal\n");
        return 1;
    }
    const std::shared_ptr<ComDevice> logger2000 = ComDevice::initWithHandle(kq.loggerModel().typeByte, std::move(port));
    ScaledSleeper paced;
    logger2000->setSleeper(paced);
    const auto readLikeTheWindow = [&] {
        return logger2000->readSetting() && logger2000->readStatistics() && logger2000->readData()
               && logger2000->readExtent == Device::ReadExtent::Whole && logger2000->RecordList.size() == 2000;
    };
    Bench::Timing plainRead, readAgain;
    bool wholeEveryTime = true;
    for (int round = 0; round < kRounds; ++round) {
        Bench::time(plainRead, [&] { wholeEveryTime = readLikeTheWindow() && wholeEveryTime; });
        paced.cancelInGroupPause(&logger2000->cancelReadData, kCancelledGroup);
        readLikeTheWindow();
        logger2000->cancelReadData = false;
        Bench::time(readAgain, [&] { wholeEveryTime = readLikeTheWindow() && wholeEveryTime; });
    }
    if (!wholeEveryTime) {
        std::fprintf(stderr, "a read of the 2000 records was not whole: %s\n", qPrintable(logger2000->readError()));
        return 1;
    }
    const double againRatio = readAgain.wallMs / plainRead.wallMs;
    figure("serial_plain_read_2000_wall", plainRead.wallMs / 1e3, "s");
    figure("serial_read_again_after_cancel_2000_wall", readAgain.wallMs / 1e3, "s");
    figure("serial_read_again_after_cancel_to_plain", againRatio, "ratio");
    std::printf("target serial_read_again_after_cancel_to_plain %.2f %s\n", kReadAgainTarget,
                againRatio <= kReadAgainTarget ? "pass" : "fail");
    return ratio <= kTargetRatio && againRatio <= kReadAgainTarget ? 0 : 1;
}
