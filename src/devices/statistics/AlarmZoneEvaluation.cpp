/*
 * Turns samples into runs beyond one limit and decides the zone's alarm from them. The evaluator
 * keeps state between calls, so samples must arrive in recording order: beyond() for each one past
 * the limit, within() for the others. result() may be asked at any point. The list-based path
 * feeds the same evaluator, so both give the same answer.
 */
#include "devices/statistics/AlarmZoneEvaluation.h"

namespace AlarmZoneEvaluation {

ZoneEvaluator::ZoneEvaluator(qint64 alarmType, qint64 interval, qint64 delay)
    : m_type(alarmType)
    , m_interval(interval)
    , m_delay(delay)
{
}

void ZoneEvaluator::beyond(qsizetype position)
{
    if (m_runLength == 0) {
        if (!m_firstBeyond)
            m_firstBeyond = position;
        // Only a single-type zone starts again with each run. With interval 60 and delay 180, runs
        // of two samples and one reach 180 in a cumulative zone but stop at 120 and 60 here.
        if (m_type == 0)
            m_elapsed = 0;
    }
    ++m_runLength;
    // Once reached, the alarm position stays; the run length above still grows for the total time.
    if (m_alarmAt)
        return;
    m_elapsed += m_interval;
    if (m_elapsed >= m_delay)
        m_alarmAt = position;
}

void ZoneEvaluator::within()
{
    if (m_runLength == 0)
        return;
    ++m_closedRuns;
    m_closedSeconds += m_runLength * m_interval;
    m_runLength = 0;
}

ZoneResult ZoneEvaluator::result() const
{
    ZoneResult r;
    // Counts a run still open without closing it, so sampling can go on afterwards.
    r.count = m_closedRuns + (m_runLength > 0 ? 1 : 0);
    r.Outoflimit = m_closedSeconds + m_runLength * m_interval;
    r.isAlarm = m_alarmAt.has_value();
    r.first = m_alarmAt;
    r.firstBeyond = m_firstBeyond;
    return r;
}

std::vector<Run> filterDataArray(const std::vector<double> &values, double limit, bool isGT)
{
    std::vector<Run> runs;
    Run current;
    const qsizetype n = qsizetype(values.size());
    for (qsizetype i = 0; i < n; ++i) {
        const double v = values[size_t(i)];
        const bool isBeyond = isGT ? v > limit : v < limit;
        if (isBeyond) {
            if (current.length == 0)
                current.first = i;
            ++current.length;
        } else if (current.length > 0) {
            runs.push_back(current);
            current = Run();
        }
    }
    // A run that reaches the last sample has no later value to close it.
    if (current.length > 0)
        runs.push_back(current);
    return runs;
}

ZoneResult caculateWithType(qint64 alarmType, const std::vector<Run> &runs, qint64 interval, qint64 delay)
{
    ZoneEvaluator zone(alarmType, interval, delay);
    for (const Run &run : runs) {
        for (qsizetype k = 0; k < run.length; ++k)
            zone.beyond(run.first + k);
        zone.within();
    }
    return zone.result();
}

int GT(const std::optional<QDateTime> &a, const std::optional<QDateTime> &b)
{
    return a && b && *a > *b ? 1 : 0;
}

} // namespace AlarmZoneEvaluation
