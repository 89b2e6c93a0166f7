#pragma once

#include "pages/history/list/HistoryRow.h"

#include <QList>

// What the filter panel asks of the list.
struct HistoryCriteria
{
    QDateTime start;
    QDateTime end;
    bool alarmOnly = false;
    QString serialPrefix; // empty: no serial test; a blank is a real search text
};

namespace HistoryFilter {

// Whether `row` stays: saved strictly between start and end, in alarm when asked, and with
// a serial number beginning with the search text in any letter case (only rows with a
// recording carry one).
bool accepts(const HistoryRow &row, const HistoryCriteria &criteria);

// The rows that stay, newest first; rows saved at the same instant keep their order.
QList<HistoryRow> apply(const QList<HistoryRow> &rows, const HistoryCriteria &criteria);

} // namespace HistoryFilter
