#pragma once

#include <QDateTime>
#include <QList>

#include <optional>
#include <vector>

// Runs of samples beyond an alarm limit, and the alarm decision over them.
namespace AlarmZoneEvaluation {

// A stretch of consecutive positions whose values lie beyond the limit.
struct Run
{
    qsizetype first = 0;
    qsizetype length = 0;
};

// The runs of `values` strictly above (isGT) or strictly below `limit`. Every position
// counts, the first and the last included; NaN is never beyond.
std::vector<Run> filterDataArray(const std::vector<double> &values, double limit, bool isGT);

struct ZoneResult
{
    qint64 count = 0;      // number of runs
    bool isAlarm = false;
    qint64 Outoflimit = 0; // seconds beyond the limit: every run's length times the interval
    std::optional<qsizetype> first; // position at which the alarm was reached
};

// alarmType 0 (single): one run must last `delay` seconds; any other type (cumulative): the
// runs' times add up until they reach it. Each sample stands for `interval` seconds. The
// first run that reaches the delay decides the alarm and its position; the time beyond the
// limit still sums all runs.
ZoneResult caculateWithType(qint64 alarmType, const std::vector<Run> &runs, qint64 interval, qint64 delay);

// 1 when `a` is strictly later than `b`, else 0 (also when either is absent).
int GT(const std::optional<QDateTime> &a, const std::optional<QDateTime> &b);

} // namespace AlarmZoneEvaluation
