#pragma once

#include <QByteArray>
#include <QStringList>

#include <functional>
#include <vector>

// What every benchmark under bench/ shares: clocks, best-of-N timing, memory readings and
// the output lines "<figure> <value> <unit>" and "target <figure> <limit> <pass|fail>".
//
// A figure is what the user waits for: wall time from the start of the work to its last
// effect (the last store write, the last byte drawn), whichever threads do it. The CPU time
// of one thread leaves out what the others do (the store's thread stores an import's entries),
// so targets compare wall times, of sides taking turns, best of several: a load that comes
// and goes on a shared machine slows every side alike, and the minimum of each is what the
// code costs. CPU time is shown beside it as a second figure, never the one a target reads.
namespace Bench {

// CPU time of every thread of this process.
double processCpuMs();
double wallMs();

struct Timing
{
    // Wall time: the figure.
    double wallMs = 1e300;
    // CPU time of every thread of the process over the same run: a second figure.
    double cpuMs = 1e300;
};
// The best (lowest) of `runs` runs of `work`.
Timing best(int runs, const std::function<void()> &work);
// Adds one run of `work` to `timing`, keeping the best.
void time(Timing &timing, const std::function<void()> &work);

// One side of a comparison: the work, where its best run is kept, and what to do after each
// run outside the clock (free what the run made, check its result).
struct Side
{
    Timing *timing;
    std::function<void()> work;
    std::function<void()> cleanup = {};
    // A baseline too slow to repeat every round runs this many times in all, in the first rounds.
    int maxRuns = 1 << 30;
};
// `rounds` rounds in which every side runs `runsInRow` times, in turn, each keeping its best
// run: a load that comes and goes on a shared machine then slows every side alike, and the
// minimum of each is what the code itself costs. Runs in a row warm a side up (its memory
// taken back from the system, its caches filled), so that the best of them is a warm figure.
void alternate(int rounds, const std::vector<Side> &sides, int runsInRow = 1);

void figure(const char *name, double value, const char *unit);
// Prints the target line; true when `value` is at most `limit`.
bool target(const char *name, double value, double limit);

// Figures taken cold: this program run again with `arguments`, in a fresh process, for one
// side of a comparison. The child prints one printRun() line per run; the lowest times go
// into `best`, the highest peak into `peak`. False, with a message, when the child failed.
bool timeInFreshProcess(Timing &best, const QStringList &arguments, double *peak = nullptr);
// The line a child started by timeInFreshProcess() prints for one run: "<wall ms> <cpu ms>
// <peak MiB>".
void printRun(const Timing &timing, double peakMiB = 0);

// Resident memory of this process now, and its peak since start or since resetPeakMemory(),
// in MiB (Linux /proc; 0 where unavailable).
double residentMemoryMiB();
double peakMemoryMiB();
// Starts a new peak at the current resident size; false where the kernel does not allow it.
bool resetPeakMemory();

// libplist's plist_from_bin parse of `bytes` (its node tree freed outside the clock), in
// wall time: the baseline the archive figures are measured against.
Timing plistFromBin(const QByteArray &bytes);

// libplist on one binary property list, the baseline of the archive figures. The tree to
// write is parsed once, outside any clock.
class PlistBaseline
{
public:
    explicit PlistBaseline(const QByteArray &bytes);
    ~PlistBaseline();
    PlistBaseline(const PlistBaseline &) = delete;
    PlistBaseline &operator=(const PlistBaseline &) = delete;

    bool isValid() const { return m_tree != nullptr; }
    // plist_from_bin of the bytes, and plist_to_bin of the parsed tree (the baseline for
    // writing the same archive); what they make is kept until release(), to free it outside
    // the clock.
    void parse();
    void write();
    void release();
    // One timed run of write(), released after.
    Timing timedWrite();

private:
    const QByteArray m_bytes;
    void *m_tree = nullptr;
    void *m_parsed = nullptr;
    char *m_written = nullptr;
};

} // namespace Bench
