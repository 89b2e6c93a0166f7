#pragma once

#include "pages/history/list/HistoryRow.h"

#include <QString>

// The texts of the history list's cells, by column identifier.
namespace HistoryCells {

// The column identifiers the list shows, in order.
const QStringList &columnIdentifiers();
// The header title (untranslated source text) of a column.
QString columnTitle(const QString &identifier);
// The width of the column at `position`.
int columnWidth(int position);

// The text of a text column; empty for identifiers that show no text.
QString text(const HistoryRow &row, const QString &identifier);
// The image name of an icon column: the upload item (to upload, or uploaded) and the report
// folder of an uploaded data set; empty for text columns.
QString iconName(const HistoryRow &row, const QString &identifier);
// Whether the text shows in the alarm colour (a count read short of the recording).
bool isWarning(const HistoryRow &row, const QString &identifier);

// The temperature unit name of a row with local data; empty without.
QString unitName(const HistoryRow &row);
// A stored reading named as the list shows it, for a message: its name, then the logger's
// model and serial number and the start time as their columns show them ("name (KQ5
// EF12345678, Start time 2024-05-01 08:00:00)"); what the row lacks is left out.
QString readingNamed(const HistoryRow &row);

// The unused-limit mark of the row's logger: 400 for protocol generations 1 to 3, else 300.
double limitOf(const HistoryRow &row);

// "%0.1f" of a stored temperature with the unit, or the marks: empty for an unused limit,
// "N/A" for no value. A recorded 0.0 is a reading like any other.
QString temperatureText(const HistoryRow &row, const std::optional<float> &value);
// The same for the second channel: a temperature or a humidity.
QString secondChannelText(const HistoryRow &row, const std::optional<float> &value);

} // namespace HistoryCells
