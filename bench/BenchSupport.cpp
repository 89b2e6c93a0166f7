#include "BenchSupport.h"

#include <QFile>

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
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

} // namespace

double threadCpuMs()
{
    return clockMs(CLOCK_THREAD_CPUTIME_ID);
}

double wallMs()
{
    return clockMs(CLOCK_MONOTONIC);
}

void time(Timing &timing, const std::function<void()> &work)
{
    const double cpu = threadCpuMs();
    const double wall = wallMs();
    work();
    timing.cpuMs = std::min(timing.cpuMs, threadCpuMs() - cpu);
    timing.wallMs = std::min(timing.wallMs, wallMs() - wall);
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
    const bool pass = value <= limit;
    std::printf("target %s %.3f %s\n", name, limit, pass ? "pass" : "fail");
    return pass;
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

double plistFromBinMs(const QByteArray &bytes)
{
    plist_t root = nullptr;
    const double start = threadCpuMs();
    plist_from_bin(bytes.constData(), uint32_t(bytes.size()), &root);
    const double elapsed = threadCpuMs() - start;
    if (!root)
        std::fprintf(stderr, "libplist could not parse the archive\n");
    plist_free(root);
    return elapsed;
}

} // namespace Bench
