// A full read of the largest serial logger (32000 samples of 4 bytes in groups of 200) over a
// pseudo-terminal: identification, settings, statistics and every record group, with the
// loggers' pauses really slept but scaled down. The protocol is meant to spend its time in
// those pauses; the figure is how much longer the whole read takes than the same pauses slept
// one after another, the two taking turns, best of several.
// A second figure: Read again (settings, statistics, records) right after a Cancel that
// landed in the pause before a record group, against a plain read of the same logger (a
// KQ-4HC with 2000 distinct samples), the two taking turns, best of several: the reply the
// Cancel left unread must cost nothing more.
// Two more, each against a plain read of the same logger, taking turns, best of several:
// a logger whose samples do not change (its record groups equal byte for byte) against one
// whose samples vary and never come again (a KQ5Com with 2000 samples, pauses scaled down),
// target 1.05; and a logger whose replies a bridge hands on in 62-byte pieces every 16 ms (a
// latency timer) against the same logger sending each reply in one piece (a KQ-4HC with 300
// samples, at the real pauses: the pieces take the time they take), target 1.1.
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
constexpr double kSteadyTarget = 1.05;
constexpr double kPiecesTarget = 1.1;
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
        // An exchange sleeps its pause in slices and listens through the last one: a record
        // group's adds up to its pause there, and the Cancel lands in it.
        const bool last = duration == ComDevice::kPauseTail;
        if (m_cancel && last && m_pauseSoFar + duration == ComDevice::kRecordGroupPause && --m_groupPausesLeft == 0) {
            *m_cancel = true;
            m_cancel = nullptr;
        }
        m_pauseSoFar = last ? std::chrono::microseconds(0) : m_pauseSoFar + duration;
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
    std::chrono::microseconds m_pauseSoFar{0};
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
    // Samples whose groups never repeat (equal groups are the next figure's).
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

    // A logger read as the window reads it, through the terminal, by a sleeper of its own.
    struct Side
    {
        SerialLoggerSimulator simulator;
        std::shared_ptr<ComDevice> device;
        qsizetype held = 0;
        explicit Side(const char *model)
            : simulator(QLatin1StringView(model))
        {
        }
        bool open(Sleeper &sleeper)
        {
            if (!simulator.start())
                return false;
            auto line = std::make_unique<SerialTransport>();
            if (!line->open(simulator.slavePath()))
                return false;
            device = ComDevice::initWithHandle(simulator.loggerModel().typeByte, std::move(line));
            if (device)
                device->setSleeper(sleeper);
            return device != nullptr;
        }
        bool read()
        {
            return device->readSetting() && device->readStatistics() && device->readData()
                   && device->readExtent == Device::ReadExtent::Whole && device->RecordList.size() == held;
        }
    };
    const auto compare = [&](Side &a, Side &b, Bench::Timing &aTime, Bench::Timing &bTime) {
        bool whole = true;
        Bench::alternate(kRounds, {{&aTime, [&] { whole = a.read() && whole; }}, {&bTime, [&] { whole = b.read() && whole; }}});
        return whole;
    };

    // Equal samples (a steady room, every record alike) against varying ones.
    ScaledSleeper steadySleeper, varyingSleeper;
    Side steady("KQ5Com"), varying("KQ5Com");
    steady.held = varying.held = 2000;
    steady.simulator.setSamples(SerialLoggerSimulator::steadySamples(2000));
    // Samples that vary from record to record and never come again: no group equals another.
    varying.simulator.setSamples(distinct);
    if (!steady.open(steadySleeper) || !varying.open(varyingSleeper)) {
        std::fprintf(stderr, "cannot open the simulators\n");
        return 1;
    }
    Bench::Timing steadyRead, varyingRead;
    if (!compare(steady, varying, steadyRead, varyingRead)) {
        std::fprintf(stderr, "a read of equal or varying samples was not whole\n");
        return 1;
    }
    const double steadyRatio = steadyRead.wallMs / varyingRead.wallMs;
    figure("serial_steady_samples_2000_wall", steadyRead.wallMs / 1e3, "s");
    figure("serial_varying_samples_2000_wall", varyingRead.wallMs / 1e3, "s");
    figure("serial_steady_to_varying_samples", steadyRatio, "ratio");
    std::printf("target serial_steady_to_varying_samples %.2f %s\n", kSteadyTarget,
                steadyRatio <= kSteadyTarget ? "pass" : "fail");

    // Replies in a bridge's pieces against replies in one piece, at the real pauses.
    Side pieces("KQ4HC"), whole("KQ4HC");
    pieces.held = whole.held = 300;
    pieces.simulator.setSamples(SerialLoggerSimulator::rampSamples(300));
    whole.simulator.setSamples(SerialLoggerSimulator::rampSamples(300));
    pieces.simulator.setPieces(62, std::chrono::milliseconds(16));
    if (!pieces.open(Sleeper::system()) || !whole.open(Sleeper::system())) {
        std::fprintf(stderr, "cannot open the simulators\n");
        return 1;
    }
    Bench::Timing piecesRead, wholeRead;
    if (!compare(pieces, whole, piecesRead, wholeRead)) {
        std::fprintf(stderr, "a read of replies in pieces or in one was not whole\n");
        return 1;
    }
    const double piecesRatio = piecesRead.wallMs / wholeRead.wallMs;
    figure("serial_pieces_62_every_16ms_300_wall", piecesRead.wallMs / 1e3, "s");
    figure("serial_one_piece_300_wall", wholeRead.wallMs / 1e3, "s");
    figure("serial_pieces_to_one_piece", piecesRatio, "ratio");
    std::printf("target serial_pieces_to_one_piece %.2f %s\n", kPiecesTarget, piecesRatio <= kPiecesTarget ? "pass" : "fail");

    return ratio <= kTargetRatio && againRatio <= kReadAgainTarget && steadyRatio <= kSteadyTarget
                   && piecesRatio <= kPiecesTarget
               ? 0
               : 1;
}
