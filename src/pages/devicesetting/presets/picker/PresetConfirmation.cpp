/*
 * Turns the picker's rows into a checked choice, and limit texts into numbers. Each
 * hours-and-minutes pair becomes one minute count before the bounds are tested, so the rules apply
 * to the total and not to either field. The first rule broken returns its message in place of the
 * choice.
 */
#include "pages/devicesetting/presets/picker/PresetConfirmation.h"

#include "foundation/i18n/LocalizedStringManager.h"
#include "pages/devicesetting/presets/picker/PresetFieldNumber.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kPresetMaxInterval = 1439;
constexpr qint64 kPresetMaxDelay = 1440;

// Minutes above 59 carry over: 1 h 90 min gives 150.
qint64 presetMinutes(const std::pair<qint64, qint64> &hoursAndMinutes)
{
    // Far beyond any bound checked below, so an absurd entry cannot overflow into range.
    constexpr qint64 kHourBound = 1'000'000'000;
    constexpr qint64 kMinuteBound = 1'000'000'000'000;
    const qint64 hours = std::clamp(hoursAndMinutes.first, -kHourBound, kHourBound);
    const qint64 minutes = std::clamp(hoursAndMinutes.second, -kMinuteBound, kMinuteBound);
    return hours * 60 + minutes;
}

QString presetRangeMessage(int minimum, int maximum)
{
    return localizedString(u"温度应大于"_s) + QString::number(minimum) + localizedString(u"且小于"_s)
        + QString::number(maximum);
}

} // namespace

std::variant<PresetChoice, QString> confirmPresetRows(const PresetRows &rows, bool fahrenheit)
{
    PresetChoice choice;
    choice.fahrenheit = fahrenheit;
    choice.interval = presetMinutes(rows.interval);
    choice.startDelay = presetMinutes(rows.startDelay);
    choice.alarmDelay = presetMinutes(rows.alarmDelay);
    choice.lowerLimit = rows.lowerLimit;
    choice.upperLimit = rows.upperLimit;

    if (choice.interval < 1 || choice.interval > kPresetMaxInterval)
        return localizedString(u"记录间隔应小于24小时且不小于等于0"_s);
    if (choice.startDelay < 0)
        return localizedString(u"启动延迟不能小于0"_s);
    if (choice.startDelay > kPresetMaxDelay)
        return localizedString(u"启动延迟不大于24小时"_s);
    if (choice.alarmDelay < 0)
        return localizedString(u"报警延迟不能小于0"_s);
    if (choice.alarmDelay > kPresetMaxDelay)
        return localizedString(u"报警延迟不大于24小时"_s);
    const int minimum = fahrenheit ? -328 : -200;
    const int maximum = fahrenheit ? 212 : 100;
    // Both comparisons are false for a NaN, so it is refused here along with the bounds
    // themselves.
    const auto inRange = [&](double limit) { return limit > minimum && limit < maximum; };
    if (!inRange(choice.lowerLimit) || !inRange(choice.upperLimit))
        return presetRangeMessage(minimum, maximum);
    // Equal limits are refused too.
    if (!(choice.lowerLimit < choice.upperLimit))
        return localizedString(u"上下限异常"_s);
    return choice;
}

double presetLimitFieldValue(const QString &text)
{
    // Without a point the whole-number rules apply, so "1e2" counts as 0 while "1.0e2" gives 100.
    if (!text.contains(u'.'))
        return double(presetFieldNumber(text));
    // Digits may be missing on either side of the point, as in "5." or ".5"; a lone "." matches as
    // well, but fails the conversion below and gives 0.
    static const QRegularExpression decimal(u"^[+-]?[0-9]*\\.[0-9]*([eE][+-]?[0-9]+)?$"_s);
    if (!decimal.match(text).hasMatch())
        return 0;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return 0;
    // Halves round away from zero: 46.44 becomes 46.4, and -0.25 becomes -0.3.
    return std::round(value * 10.0) / 10.0;
}
