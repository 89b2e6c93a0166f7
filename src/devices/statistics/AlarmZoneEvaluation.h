#pragma once

#include <QDateTime>

#include <optional>
#include <vector>

// Runs of samples beyond an alarm limit, and the alarm decision over them.
namespace AlarmZoneEvaluation {

struct ZoneResult
{
    qint64 count = 0;      // number of runs
    bool isAlarm = false;
    qint64 Outoflimit = 0; // seconds beyond the limit: every run's length times the interval
    std::optional<qsizetype> first;       // position at which the alarm was reached
    std::optional<qsizetype> firstBeyond; // position of the first sample beyond the limit
};

// Follows one zone sample by sample, so that a recording is evaluated in one pass without
// lists. alarmType 0 (single): one run must last `delay` seconds; any other type
// (cumulative): the runs' times add up until they reach it. Each sample stands for
// `interval` seconds. The first run that reaches the delay decides the alarm and its
// position; the time beyond the limit still sums every run, the last one included.
class ZoneEvaluator
{
public:
    ZoneEvaluator(qint64 alarmType, qint64 interval, qint64 delay);

    void beyond(qsizetype position); // the sample at `position` lies beyond the limit
    void within();                   // the next sample does not: the current run ends
    ZoneResult result() const;

private:
    qint64 m_type;
    qint64 m_interval;
    qint64 m_delay;
    qint64 m_runLength = 0;
    qint64 m_closedRuns = 0;
    qint64 m_closedSeconds = 0;
    qint64 m_elapsed = 0; // towards the delay: this run's (single) or all runs' (cumulative)
    std::optional<qsizetype> m_alarmAt;
    std::optional<qsizetype> m_firstBeyond;
};

// A stretch of consecutive positions whose values lie beyond the limit.
struct Run
{
    qsizetype first = 0;
    qsizetype length = 0;
};

// The runs of `values` strictly above (isGT) or strictly below `limit`. Every position
// counts, the first and the last included; NaN is never beyond.
std::vector<Run> filterDataArray(const std::vector<double> &values, double limit, bool isGT);

// The zone result of runs found by filterDataArray.
ZoneResult caculateWithType(qint64 alarmType, const std::vector<Run> &runs, qint64 interval, qint64 delay);

// 1 when `a` is strictly later than `b`, else 0 (also when either is absent).
int GT(const std::optional<QDateTime> &a, const std::optional<QDateTime> &b);

} // namespace AlarmZoneEvaluation
