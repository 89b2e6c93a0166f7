#pragma once

#include <QByteArray>

#include <functional>

// What every benchmark under bench/ shares: clocks, best-of-N timing, memory readings and
// the output lines "<figure> <value> <unit>" and "target <figure> <limit> <pass|fail>".
namespace Bench {

// CPU time of the calling thread: the work measured is single-threaded, and the figure
// should not depend on what else the shared machine is doing. Wall time is shown beside it.
double threadCpuMs();
double wallMs();

struct Timing
{
    double cpuMs = 1e300;
    double wallMs = 1e300;
};
// The best (lowest) of `runs` runs of `work`.
Timing best(int runs, const std::function<void()> &work);
// Adds one run of `work` to `timing`, keeping the best.
void time(Timing &timing, const std::function<void()> &work);

void figure(const char *name, double value, const char *unit);
// Prints the target line; true when `value` is at most `limit`.
bool target(const char *name, double value, double limit);

// Resident memory of this process now, and its peak since start or since resetPeakMemory(),
// in MiB (Linux /proc; 0 where unavailable).
double residentMemoryMiB();
double peakMemoryMiB();
// Starts a new peak at the current resident size; false where the kernel does not allow it.
bool resetPeakMemory();

// libplist's plist_from_bin parse of `bytes` (its node tree freed outside the clock): the
// baseline the archive figures are measured against.
double plistFromBinMs(const QByteArray &bytes);

} // namespace Bench
