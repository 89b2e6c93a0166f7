#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

// The time zone of a USB logger: an hour index 0..23 (13..23 lie west of UTC by 24 minus
// the index) and minutes 0, 15, 30 or 45, away from UTC in the hour's direction.
namespace UsbTimeZone {

// "%dT%d" of the hour index and the quarter count (minutes / 15).
QString zoneCode(qint64 hourIndex, qint64 minutes);
// The 96 codes of the hour indexes and quarters, each with its label "(UTC+08:00)",
// "(UTC-05:30)". UTC+13, UTC+14 and UTC-12 have no code.
const QHash<QString, QString> &timeZoneKV();
// Seconds east of UTC.
qint64 offsetSeconds(qint64 hourIndex, qint64 minutes);
// The logger clock to write: the instant whose local reading on this computer equals the
// present wall-clock time of the zone (so the logger, which keeps no zone, shows that time).
QDateTime loggerClock(const QDateTime &now, qint64 hourIndex, qint64 minutes);

// The "DisplayName" texts of the zone list among the resources ("zh-cn.txt" for a simplified
// Chinese interface, "zh-En.txt" otherwise); empty when the list is missing or unreadable.
QStringList zoneListNames();

// What the time-zone picker answers: hour index, minutes and the zone's label. An answer
// without both numbers, or without a label, is refused by the form.
struct Choice
{
    std::optional<qint64> hourIndex;
    std::optional<qint64> minutes;
    QString text;
};
// Shows the picker over `over` with the current label preselected and calls `done` when the
// user confirms; a cancelled picker never calls it.
using Picker = std::function<void(QWidget *over, const QString &current, std::function<void(const Choice &)> done)>;
// The settings page installs its picker here; without one the time-zone button does nothing.
void setPicker(Picker picker);
const Picker &picker();

} // namespace UsbTimeZone
