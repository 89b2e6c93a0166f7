#include "pages/history/list/HistoryFilter.h"

#include <algorithm>

namespace HistoryFilter {

bool accepts(const HistoryRow &row, const HistoryCriteria &criteria)
{
    if (!row.logTime.isValid())
        return false;
    const qint64 at = row.logTime.toMSecsSinceEpoch();
    if (!(criteria.start.toMSecsSinceEpoch() < at && at < criteria.end.toMSecsSinceEpoch()))
        return false;
    if (criteria.alarmOnly && row.alarmState != 1)
        return false;
    if (!criteria.serialPrefix.isEmpty()) {
        if (!row.hasLocalData || !row.sn.startsWith(criteria.serialPrefix, Qt::CaseInsensitive))
            return false;
    }
    return true;
}

QList<HistoryRow> apply(const QList<HistoryRow> &rows, const HistoryCriteria &criteria)
{
    QList<HistoryRow> kept;
    for (const HistoryRow &row : rows) {
        if (accepts(row, criteria))
            kept.append(row);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const HistoryRow &a, const HistoryRow &b) {
        return a.logTime.toMSecsSinceEpoch() > b.logTime.toMSecsSinceEpoch();
    });
    return kept;
}

} // namespace HistoryFilter
