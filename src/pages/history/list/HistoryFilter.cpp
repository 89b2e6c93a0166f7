/*
 * Reduces the loaded rows to those the panel's criteria admit and sorts them newest first.
 * accepts() for one row and apply() for a list share the same test, so both give the same answer.
 */
#include "pages/history/list/HistoryFilter.h"

#include <algorithm>

namespace HistoryFilter {

namespace {

// The bounds as instants, made once per run: converting a local time is not cheap.
bool acceptsWithin(const HistoryRow &row, qint64 start, qint64 end, const HistoryCriteria &criteria)
{
    // An invalid save time has no usable instant; turning such rows away also gives the sort below
    // valid times only.
    if (!row.logTime.isValid())
        return false;
    const qint64 at = row.logTime.toMSecsSinceEpoch();
    // Both bounds are exclusive: with start 1000 and end 2000, rows at 1001 and 1999 stay, 1000
    // and 2000 go.
    if (!(start < at && at < end))
        return false;
    if (criteria.alarmOnly && row.alarmState != 1)
        return false;
    if (!criteria.serialPrefix.isEmpty()) {
        if (!row.hasLocalData || !row.sn.startsWith(criteria.serialPrefix, Qt::CaseInsensitive))
            return false;
    }
    return true;
}

} // namespace

bool accepts(const HistoryRow &row, const HistoryCriteria &criteria)
{
    return acceptsWithin(row, criteria.start.toMSecsSinceEpoch(), criteria.end.toMSecsSinceEpoch(), criteria);
}

QList<HistoryRow> apply(const QList<HistoryRow> &rows, const HistoryCriteria &criteria)
{
    const qint64 start = criteria.start.toMSecsSinceEpoch();
    const qint64 end = criteria.end.toMSecsSinceEpoch();
    QList<HistoryRow> kept;
    for (const HistoryRow &row : rows) {
        if (acceptsWithin(row, start, end, criteria))
            kept.append(row);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const HistoryRow &a, const HistoryRow &b) {
        return a.logTime.toMSecsSinceEpoch() > b.logTime.toMSecsSinceEpoch();
    });
    return kept;
}

} // namespace HistoryFilter
