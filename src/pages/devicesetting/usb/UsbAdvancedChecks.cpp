/*
 * Judges the values of the advanced form in one pass and returns at the first broken rule, so the
 * order of the tests decides which message the user sees. It works on a plain input struct: typed
 * numbers are read through leadingNumber, and small helpers pick a level's entry or build the
 * range messages. Temperature limits arrive in Celsius and are converted once, before the level
 * rules, to the unit of the typed texts.
 */
#include "pages/devicesetting/usb/UsbAdvancedChecks.h"

#include "devices/DeviceDict.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "pages/devicesetting/forms/QVDeviceSettingForm.h"
#include "pages/devicesetting/usb/UsbTextRules.h"

#include <QRegularExpression>

namespace UsbAdvancedChecks {

double leadingNumber(const QString &text)
{
    // Text after the number is ignored: "12.5abc" gives 12.5 and "abc" gives 0. Callers that must
    // tell a typed 0 from no number test with checkIsNum first.
    static const QRegularExpression number(QStringLiteral("^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?"));
    const QRegularExpressionMatch match = number.match(text);
    return match.hasMatch() ? match.captured(0).trimmed().toDouble() : 0.0;
}

namespace {

using Level = UsbAlarmLevel;

const UsbAdvancedCheckInput::Level &at(const UsbAdvancedCheckInput &input, Level level)
{
    return input.levels[size_t(levelIndex(level))];
}

double advancedValueOf(const UsbAdvancedCheckInput &input, Level level)
{
    return leadingNumber(at(input, level).text);
}

// A calibration the user typed must be a number: a text the logger would read as 0 is
// refused with the range it has to lie in, rather than written as 0.
bool calibrationOutside(const QString &text, double limit)
{
    if (text.trimmed().isEmpty())
        return false;
    if (!QVDeviceSettingForm::checkIsNum(text.trimmed()))
        return true;
    // Both ends are allowed: with a limit of 5, the values 5 and -5 pass and 5.1 is refused.
    const double value = leadingNumber(text);
    return value < -limit || value > limit;
}

// The word is itself a translation key, so it is looked up on its own first; the values fill the
// placeholders from left to right, hence the unit is passed twice.
QString rangeMessage(const QString &word, double min, double max, const QString &unit)
{
    return localizedFormat(QStringLiteral("温度%@报警值范围必须在%0.1f%@~%0.1f%@之间"),
                           {localizedString(word), min, unit, max, unit});
}

QString advancedHumidityRangeMessage(const QString &word)
{
    // The sentence contains plain percent signs, so the word goes in by text replacement rather
    // than through a format.
    QString message = localizedString(QStringLiteral("湿度%@报警值范围必须在0%~100%之间"));
    return message.replace(QStringLiteral("%@"), localizedString(word));
}

struct TempRule
{
    Level level;
    QString prompt;
    QString word;
};

} // namespace

std::optional<QString> firstFailure(const UsbAdvancedCheckInput &input)
{
    const bool celsius = input.tempUnit == 0;
    if (calibrationOutside(input.calibrationTemp, celsius ? 5 : 10))
        return localizedString(celsius ? QStringLiteral("温度校正不能超出-5℃~5℃") : QStringLiteral("温度校正不能超出-10℉~10℉"));
    if (calibrationOutside(input.calibrationHumi, 20))
        return localizedString(QStringLiteral("湿度校正不能超出-20%~20%"));
    if (input.passwordOn && !UsbTextRules::isDevicePassword(input.password))
        return localizedString(QStringLiteral("请输入6位密码"));

    // Humidity levels count too: one ticked humidity level is enough to satisfy the rule.
    bool anyChecked = false;
    for (const UsbAdvancedCheckInput::Level &level : input.levels)
        anyChecked = anyChecked || level.checked;
    if (input.multipleAlarms && !anyChecked)
        return localizedString(QStringLiteral("请选择报警温度湿度"));

    double max = input.tempMax;
    double min = input.tempMin;
    // A range of -30 to 70 becomes -22 to 158; doubles keep converted fractions such as 33.8 (from
    // 1).
    if (input.tempUnit == 1) {
        max = max * 1.8 + 32;
        min = min * 1.8 + 32;
    }
    const QString unit = DeviceDict::sharedInstance()->getTempUnits(input.tempUnit);
    const auto checkedNumber = [&](Level level) { return QVDeviceSettingForm::checkIsNum(at(input, level).text); };
    const auto outside = [&](Level level) {
        const double value = advancedValueOf(input, level);
        return value > max || value < min;
    };

    if (at(input, Level::H1).checked) {
        if (!checkedNumber(Level::H1))
            return localizedString(QStringLiteral("请设置温度高于1报警值"));
        if (outside(Level::H1))
            return rangeMessage(QStringLiteral("高于1"), min, max, unit);
    }
    if (at(input, Level::L1).checked) {
        if (!checkedNumber(Level::L1))
            return localizedString(QStringLiteral("请设置温度低于1报警值"));
        if (outside(Level::L1))
            return rangeMessage(QStringLiteral("低于1"), min, max, unit);
        // Runs only when both first levels are ticked; both are known by now to be numbers within
        // range. Equal values fail: 8 over 2 passes, 8 over 8 does not.
        if (at(input, Level::H1).checked && !(advancedValueOf(input, Level::H1) > advancedValueOf(input, Level::L1)))
            return localizedString(QStringLiteral("温度高于1报警值不能小于温度低于1报警值"));
    }
    if (at(input, Level::H2).checked) {
        if (!checkedNumber(Level::H2))
            return localizedString(QStringLiteral("请设置温度高于2报警值"));
        // H1 is read without asking whether it is ticked, so this relies on the form offering H2
        // only under a ticked H1. The order is tested before the range, so a value that breaks
        // both rules reports the order.
        if (!(advancedValueOf(input, Level::H2) > advancedValueOf(input, Level::H1)))
            return localizedString(QStringLiteral("温度高于2报警值不能小于温度高于1报警值"));
        if (outside(Level::H2))
            return rangeMessage(QStringLiteral("高于2"), min, max, unit);
    }
    if (at(input, Level::L2).checked) {
        if (!checkedNumber(Level::L2))
            return localizedString(QStringLiteral("请设置温度低于2报警值"));
        // An equal value passes here: L2 may be the same as L1 but not above it.
        if (advancedValueOf(input, Level::L2) > advancedValueOf(input, Level::L1))
            return localizedString(QStringLiteral("温度低于2报警值不能大于温度低于1报警值"));
        if (outside(Level::L2))
            return rangeMessage(QStringLiteral("低于2"), min, max, unit);
    }
    if (at(input, Level::H3).checked) {
        if (!checkedNumber(Level::H3))
            return localizedString(QStringLiteral("请设置温度高于3报警值"));
        if (!(advancedValueOf(input, Level::H3) > advancedValueOf(input, Level::H2)))
            return localizedString(QStringLiteral("温度高于3报警值不能小于温度高于2报警值"));
        if (outside(Level::H3))
            return rangeMessage(QStringLiteral("高于3"), min, max, unit);
    }
    // Humidity needs no unit conversion; 0 and 100 themselves are accepted.
    const auto humidityOutside = [&](Level level) {
        const double value = advancedValueOf(input, level);
        return value > 100 || value < 0;
    };
    if (at(input, Level::HH).checked) {
        if (!checkedNumber(Level::HH))
            return localizedString(QStringLiteral("请设置湿度高于1报警值"));
        if (humidityOutside(Level::HH))
            return advancedHumidityRangeMessage(QStringLiteral("高于1"));
    }
    if (at(input, Level::HL).checked) {
        if (!checkedNumber(Level::HL))
            return localizedString(QStringLiteral("请设置湿度低于1报警值"));
        if (humidityOutside(Level::HL))
            return advancedHumidityRangeMessage(QStringLiteral("低于1"));
    }
    // Only HH's tick is consulted; an empty HL counts as 0, so HH would then have to be above 0.
    if (at(input, Level::HH).checked && !(advancedValueOf(input, Level::HH) > advancedValueOf(input, Level::HL)))
        return localizedString(QStringLiteral("湿度高于1报警值不能小于湿度低于1报警值"));
    return std::nullopt;
}

} // namespace UsbAdvancedChecks
