/*
 * Converts between zone codes and their labels by arithmetic in one direction and by a lookup
 * table in the other. label and codeText format a code, timeZoneKV pairs their results for all
 * zones, and codeForLabel reads a code back out of that table. A label is therefore recognised
 * only if it is spelled exactly as label writes it.
 */
#include "pages/devicesetting/timezone/TimeZoneLabels.h"

namespace {

constexpr int kHours = 24;
constexpr int kLastEastIndex = 12;
constexpr int kQuarters = 4;
constexpr int kQuarterMinutes = 15;

bool inRange(TimeZoneLabels::Code code)
{
    return code.hourIndex >= 0 && code.hourIndex < kHours && code.quarters >= 0 && code.quarters < kQuarters;
}

} // namespace

QString TimeZoneLabels::label(Code code)
{
    if (!inRange(code))
        return {};
    const bool east = code.hourIndex <= kLastEastIndex;
    // Index 21 with 2 quarters is west by 24 - 21 = 3 hours, giving "(UTC-03:30)".
    const int hours = east ? code.hourIndex : kHours - code.hourIndex;
    return QStringLiteral("(UTC%1%2:%3)")
        .arg(east ? QLatin1Char('+') : QLatin1Char('-'))
        .arg(hours, 2, 10, QLatin1Char('0'))
        .arg(code.quarters * kQuarterMinutes, 2, 10, QLatin1Char('0'));
}

QString TimeZoneLabels::codeText(Code code)
{
    if (!inRange(code))
        return {};
    return QStringLiteral("%1T%2").arg(code.hourIndex).arg(code.quarters);
}

const QHash<QString, QString> &TimeZoneLabels::timeZoneKV()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> kv;
        for (int h = 0; h < kHours; ++h) {
            for (int q = 0; q < kQuarters; ++q)
                kv.insert(label({h, q}), codeText({h, q}));
        }
        return kv;
    }();
    return table;
}

std::optional<TimeZoneLabels::Code> TimeZoneLabels::codeForLabel(const QString &label)
{
    const QString code = timeZoneKV().value(label);
    const qsizetype t = code.indexOf(QLatin1Char('T'));
    // An unknown label yields an empty text without a "T", hence -1 here.
    if (t <= 0)
        return std::nullopt;
    return Code{code.left(t).toInt(), code.mid(t + 1).toInt()};
}

QString TimeZoneLabels::labelOf(const QString &displayName)
{
    const qsizetype blank = displayName.indexOf(QLatin1Char(' '));
    return blank < 0 ? displayName : displayName.left(blank);
}
