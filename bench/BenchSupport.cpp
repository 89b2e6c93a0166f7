/*
 * Clocks pieces of work, reads this process's memory and prints the results as figures and
 * targets. Work is clocked in time() alone: best(), alternate(), plistFromBin() and
 * PlistBaseline::timedWrite() go through it, and a Timing only falls from its huge starting
 * values. For cold figures the program starts itself again; the child prints its runs with
 * printRun(), and timeInFreshProcess() merges those lines into the caller's Timing. PlistBaseline
 * keeps one parsed tree for its lifetime, beside it at most one result of parse() or write().
 */
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <plist/plist.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace Bench {

namespace {

double clockMs(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// A "Vm...:" line of /proc/self/status, in MiB.
double statusMiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The field name carries its colon, so "VmRSS:   20480 kB" leaves "20480 kB" after
        // trimming, and 20480 / 1024 gives 20 MiB.
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

} // namespace

double processCpuMs()
{
    return clockMs(CLOCK_PROCESS_CPUTIME_ID);
}

double wallMs()
{
    return clockMs(CLOCK_MONOTONIC);
}

void time(Timing &timing, const std::function<void()> &work)
{
    const double cpu = processCpuMs();
    const double wall = wallMs();
    work();
    // Each minimum is kept on its own, so the two may come from different runs: 10 ms wall with 8
    // ms CPU, then 9 with 9, leaves 9 and 8.
    timing.wallMs = std::min(timing.wallMs, wallMs() - wall);
    timing.cpuMs = std::min(timing.cpuMs, processCpuMs() - cpu);
}

void alternate(int rounds, const std::vector<Side> &sides, int runsInRow)
{
    std::vector<int> runs(sides.size(), 0);
    for (int round = 0; round < rounds; ++round) {
        for (size_t i = 0; i < sides.size(); ++i) {
            const Side &side = sides[i];
            // The count in runs[i] carries over between rounds: with three rounds, three runs in a
            // row and maxRuns 2, a side runs twice in the first round and then no more, while an
            // unlimited side runs nine times.
            for (int run = 0; run < runsInRow && runs[i] < side.maxRuns; ++run, ++runs[i]) {
                time(*side.timing, side.work);
                if (side.cleanup)
                    side.cleanup();
            }
        }
    }
}

Timing best(int runs, const std::function<void()> &work)
{
    Timing timing;
    for (int i = 0; i < runs; ++i)
        time(timing, work);
    return timing;
}

void figure(const char *name, double value, const char *unit)
{
    std::printf("%s %.3f %s\n", name, value, unit);
}

bool target(const char *name, double value, double limit)
{
    // A value equal to the limit passes; a NaN ratio compares false and so fails.
    const bool pass = value <= limit;
    std::printf("target %s %.3f %s\n", name, limit, pass ? "pass" : "fail");
    return pass;
}

bool timeInFreshProcess(Timing &best, const QStringList &arguments, double *peak)
{
    QProcess child;
    // Only the child's error output goes straight through; its standard output stays captured, to
    // be parsed below.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "timing %s in a fresh process failed\n", qPrintable(arguments.join(u' ')));
        return false;
    }
    // Trimming drops the final newline, which would otherwise yield an empty last line and fail
    // the three-field check. A child that printed nothing fails that check too.
    const QList<QByteArray> lines = child.readAllStandardOutput().trimmed().split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() != 3) {
            std::fprintf(stderr, "timing %s in a fresh process printed \"%s\"\n", qPrintable(arguments.join(u' ')),
                         line.constData());
            return false;
        }
        best.wallMs = std::min(best.wallMs, parts[0].toDouble());
        best.cpuMs = std::min(best.cpuMs, parts[1].toDouble());
        if (peak)
            *peak = std::max(*peak, parts[2].toDouble());
    }
    return true;
}

void printRun(const Timing &timing, double peakMiB)
{
    // Keep exactly one space between the three numbers: the parent splits on single spaces.
    std::printf("%.6f %.6f %.6f\n", timing.wallMs, timing.cpuMs, peakMiB);
    std::fflush(stdout);
}

double residentMemoryMiB()
{
    return statusMiB("VmRSS:");
}

double peakMemoryMiB()
{
    return statusMiB("VmHWM:");
}

bool resetPeakMemory()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

Timing plistFromBin(const QByteArray &bytes)
{
    plist_t root = nullptr;
    Timing timing;
    time(timing, [&] { plist_from_bin(bytes.constData(), uint32_t(bytes.size()), &root); });
    if (!root)
        std::fprintf(stderr, "libplist could not parse the archive\n");
    plist_free(root);
    return timing;
}

PlistBaseline::PlistBaseline(const QByteArray &bytes)
    : m_bytes(bytes)
{
    plist_t tree = nullptr;
    plist_from_bin(m_bytes.constData(), uint32_t(m_bytes.size()), &tree);
    m_tree = tree;
    if (!m_tree)
        std::fprintf(stderr, "libplist could not parse the archive\n");
}

PlistBaseline::~PlistBaseline()
{
    release();
    plist_free(static_cast<plist_t>(m_tree));
}

void PlistBaseline::parse()
{
    // Callers that time this release the earlier result first, so that nothing is left to free
    // here while the clock runs.
    release();
    plist_t parsed = nullptr;
    plist_from_bin(m_bytes.constData(), uint32_t(m_bytes.size()), &parsed);
    m_parsed = parsed;
    if (!m_parsed)
        std::fprintf(stderr, "libplist could not parse the archive\n");
}

void PlistBaseline::write()
{
    release();
    uint32_t length = 0;
    plist_to_bin(static_cast<plist_t>(m_tree), &m_written, &length);
    if (!m_written)
        std::fprintf(stderr, "libplist could not write the archive\n");
}

void PlistBaseline::release()
{
    if (m_parsed)
        plist_free(static_cast<plist_t>(m_parsed));
    // Clearing both pointers lets release() be called repeatedly, as parse(), write() and the
    // destructor do.
    m_parsed = nullptr;
    if (m_written)
        plist_to_bin_free(m_written);
    m_written = nullptr;
}

Timing PlistBaseline::timedWrite()
{
    release();
    Timing timing;
    time(timing, [this] { write(); });
    release();
    return timing;
}

} // namespace Bench
