/*
 * Counts values, runs and run lengths in one pass over a list, with the limit test handed in as a
 * predicate. The public functions differ in the side tested, the precision and how a run's length
 * becomes a duration.
 */
#include "devices/statistics/RunCounting.h"

#include <functional>

namespace RunCounting {

namespace {

using Beyond = std::function<bool(double)>;

std::function<bool(double)> aboveSingle(float n)
{
    return [n](double v) { return static_cast<float>(v) > n; };
}

// The cast matters at the limit: 8.1 as a double is slightly less than 8.1 as a float, so without
// it a value equal to its limit would count as below.
std::function<bool(double)> belowSingle(float n)
{
    return [n](double v) { return static_cast<float>(v) < n; };
}

quint64 countRuns(const std::vector<double> &values, const Beyond &beyond)
{
    quint64 runs = 0;
    bool inRun = false;
    for (double v : values) {
        const bool b = beyond(v);
        // Only the step into a run counts: 9, 9, 7, 9 above 8 gives 2.
        if (b && !inRun)
            ++runs;
        inRun = b;
    }
    return runs;
}

quint64 countValues(const std::vector<double> &values, const Beyond &beyond)
{
    quint64 count = 0;
    for (double v : values)
        count += beyond(v) ? 1 : 0;
    return count;
}

// Run lengths in one pass: a run ends at the first value that is not beyond; at the end of
// the list a run counts only when it is longer than one value.
std::vector<qint64> runLengths(const std::vector<double> &values, const Beyond &beyond)
{
    // Above 8, the list 9, 7, 9 gives one length of 1, as the single last value is dropped; 9, 7,
    // 9, 9 gives 1 and 2.
    std::vector<qint64> lengths;
    qint64 length = 0;
    for (double v : values) {
        if (beyond(v)) {
            ++length;
        } else if (length > 0) {
            lengths.push_back(length);
            length = 0;
        }
    }
    if (length > 1)
        lengths.push_back(length);
    return lengths;
}

} // namespace

quint64 getContuntCount(const std::vector<double> &values, double n)
{
    return countRuns(values, [n](double v) { return v > n; });
}

quint64 getContuntNum(const std::vector<double> &values, float n)
{
    return countValues(values, aboveSingle(n));
}

quint64 getMinContuntCount(const std::vector<double> &values, float n)
{
    return countRuns(values, belowSingle(n));
}

QString getMinContuntNum(const std::vector<double> &values, float n)
{
    return QString::number(countValues(values, belowSingle(n)));
}

int getHeightStatuse(const std::vector<double> &values, float n, qint64 time)
{
    for (qint64 k : runLengths(values, aboveSingle(n))) {
        // Three values span two steps of 3600 s, so a time of 7199 gives 1 and 7200 gives 0.
        if (time < (k - 1) * 3600)
            return 1;
    }
    return 0;
}

int getLowStatuse(const std::vector<double> &values, float n, qint64 time)
{
    for (qint64 k : runLengths(values, belowSingle(n))) {
        // Here each value counts as a full 3600 s, so three values reach 10800 s.
        if (time < k * 3600)
            return 1;
    }
    return 0;
}

} // namespace RunCounting
