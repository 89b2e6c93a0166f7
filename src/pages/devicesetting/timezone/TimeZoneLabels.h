#pragma once

#include <QHash>
#include <QString>

#include <optional>

// The time zones a USB logger can hold: an hour index h (0 to 12 east of or at UTC by h
// hours, 13 to 23 west of UTC by 24 - h hours) and a quarter count q (0 to 3, q x 15
// minutes more in the same direction), 96 in all. Each has a label, "(UTC+08:00)" or
// "(UTC-03:30)", and a code, "8T0" or "21T2". There is no UTC-12 and nothing beyond +12:45.
namespace TimeZoneLabels {

inline constexpr int kCount = 96;

struct Code
{
    int hourIndex = 0;
    int quarters = 0;
    bool operator==(const Code &) const = default;
};

// "(UTC+hh:mm)" / "(UTC-hh:mm)"; empty outside the 96 zones.
QString label(Code code);
// "hTq"; empty outside the 96 zones.
QString codeText(Code code);
// Label to code text, all 96.
const QHash<QString, QString> &timeZoneKV();
// The zone of a label; nothing when it is not one of the 96.
std::optional<Code> codeForLabel(const QString &label);
// The label part of a display name ("(UTC+08:00) Beijing" gives "(UTC+08:00)"): the text
// before the first blank, the whole text when it has none.
QString labelOf(const QString &displayName);

} // namespace TimeZoneLabels
