// Reading records from a HID logger, against the logger simulator: 32,000 records of 8 bytes
// (a KQ5) and a 100,000-record recording of 4-byte records (an HDQ-8A of mode 0xD009, whose
// 16-bit record addresses reach the first 65,544 of them).
// Prints "<figure> <value> <unit>" and "target <figure> <limit> <pass|fail>".
//
// Targets:
//  - with a logger that answers at once, the program's own time per exchange is at most 5 %
//    of a USB full-speed frame (1 ms), so that on the wire the bus, not the program, sets
//    the pace;
//  - with a logger that takes 1 ms per report, the whole read takes at most 1.05 times
//    frames x 1 ms. The simulator charges that millisecond to its clock instead of sleeping
//    it: the read's time is the program's own time plus the charged waits, free of the
//    wake-up delays of a shared machine.

#include "BenchSupport.h"

#include "devices/DeviceConfig.h"
#include "support/simulator/SimulatedUsbLogger.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <cstdio>

using namespace std::chrono_literals;

namespace {

constexpr double kUsbFrameMs = 1.0;
constexpr double kExchangeFractionTarget = 0.05;
constexpr double kLatencyRatioTarget = 1.05;

struct Case
{
    const char *figure;
    const char *className;
    int records;
    quint16 mode;
};

struct Run
{
    double ms = 0;
    int exchanges = 0;
    qsizetype records = 0;
};

Run readOnce(SimulatedUsbLogger &rig)
{
    const int before = rig.logger().framesOf(0x01);
    const double start = Bench::wallMs();
    const bool ok = rig.device().readData();
    Run run;
    run.ms = Bench::wallMs() - start;
    run.exchanges = rig.logger().framesOf(0x01) - before;
    run.records = ok ? rig.device().RecordList.size() : -1;
    return run;
}

std::unique_ptr<SimulatedUsbLogger> connect(const Case &c)
{
    auto rig = std::make_unique<SimulatedUsbLogger>(QString::fromLatin1(c.className),
                                                    SimulatedUsbLogger::imageFor(QString::fromLatin1(c.className), c.records, c.mode));
    rig->logger().setKeepFrames(false);
    if (!rig->open())
        return nullptr;
    rig->device().setSegmentChooser([](const SegmentChoiceRequest &, auto answer) { answer(SegmentChoice::chosen(0)); });
    return rig;
}

void target(const char *figure, double value, double limit, bool *allPass)
{
    *allPass = Bench::target(figure, value, limit) && *allPass;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestSupport::initTestApplication();
    QLoggingCategory::setFilterRules(QStringLiteral("corvane.*.debug=false"));

    const Case cases[] = {
        {"read_32000_8byte", "KQ5", 32000, 0},
        {"read_100000_compact", "HDQ_8A", 100000, 0xD009},
    };
    bool allPass = true;
    for (const Case &c : cases) {
        auto rig = connect(c);
        if (!rig) {
            std::printf("%s could not be opened\n", c.figure);
            return 1;
        }
        // No latency: the program's time per exchange, best of three.
        Run best;
        best.ms = 1e300;
        for (int i = 0; i < 3; ++i) {
            const Run run = readOnce(*rig);
            if (run.ms < best.ms)
                best = run;
        }
        const double perExchangeMs = best.ms / best.exchanges;
        std::printf("%s_records %lld records\n", c.figure, static_cast<long long>(best.records));
        std::printf("%s_exchanges %d exchanges\n", c.figure, best.exchanges);
        std::printf("%s_time %.1f ms\n", c.figure, best.ms);
        std::printf("%s_per_exchange %.2f us\n", c.figure, perExchangeMs * 1000.0);
        const std::string fraction = std::string(c.figure) + "_exchange_of_usb_frame";
        std::printf("%s %.4f fraction\n", fraction.c_str(), perExchangeMs / kUsbFrameMs);
        target(fraction.c_str(), perExchangeMs / kUsbFrameMs, kExchangeFractionTarget, &allPass);

        // A logger that takes a millisecond per report.
        SimulatedClock &clock = rig->logger().clock();
        clock.setCharged(true);
        rig->logger().setReplyDelay(1ms);
        const auto before = clock.now();
        const Run slow = readOnce(*rig);
        const double chargedMs = double((clock.now() - before).count()) / 1000.0;
        std::printf("%s_at_1ms_per_report %.1f ms\n", c.figure, chargedMs);
        const std::string latency = std::string(c.figure) + "_latency_ratio";
        const double ratio = chargedMs / (slow.exchanges * kUsbFrameMs);
        std::printf("%s %.4f ratio\n", latency.c_str(), ratio);
        target(latency.c_str(), ratio, kLatencyRatioTarget, &allPass);
    }
    return allPass ? 0 : 1;
}
