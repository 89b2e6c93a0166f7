#include "devices/statistics/AlarmZoneEvaluation.h"

namespace AlarmZoneEvaluation {

std::vector<Run> filterDataArray(const std::vector<double> &values, double limit, bool isGT)
{
    std::vector<Run> runs;
    Run current;
    const qsizetype n = qsizetype(values.size());
    for (qsizetype i = 0; i < n; ++i) {
        const double v = values[size_t(i)];
        const bool beyond = isGT ? v > limit : v < limit;
        if (beyond) {
            if (current.length == 0)
                current.first = i;
            ++current.length;
        } else if (current.length > 0) {
            runs.push_back(current);
            current = Run();
        }
    }
    if (current.length > 0)
        runs.push_back(current);
    return runs;
}

ZoneResult caculateWithType(qint64 alarmType, const std::vector<Run> &runs, qint64 interval, qint64 delay)
{
    ZoneResult result;
    result.count = qint64(runs.size());
    qint64 cumulative = 0;
    for (const Run &run : runs) {
        result.Outoflimit += run.length * interval;
        if (result.isAlarm)
            continue;
        qint64 elapsed = alarmType == 0 ? 0 : cumulative;
        for (qsizetype k = 0; k < run.length; ++k) {
            elapsed += interval;
            if (elapsed >= delay) {
                result.isAlarm = true;
                result.first = run.first + k;
                break;
            }
        }
        cumulative = elapsed;
    }
    return result;
}

int GT(const std::optional<QDateTime> &a, const std::optional<QDateTime> &b)
{
    return a && b && *a > *b ? 1 : 0;
}

} // namespace AlarmZoneEvaluation
