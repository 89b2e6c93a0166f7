/*
 * Decides whether the typed alarm limits are acceptable, with one path for USB loggers and one for
 * serial loggers. Both work on text: a row is tested for being a number before its value is
 * compared, because a text that does not parse would read as 0. Rows that are off are skipped,
 * also as partners in a comparison. Since the first failure ends the check, the order of the tests
 * decides which message the user sees. The two paths differ in their ranges and in whether equal
 * limits pass.
 */
#include "pages/devicepage/dialogs/ThresholdValidation.h"

#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace ThresholdInput {

bool isNumber(const QString &text)
{
    // The pattern must span the whole text, and \z, unlike $, does not let a trailing line break
    // through. "-5" and "25." match; "", ".5" and "1.2.3" do not.
    static const QRegularExpression number(QStringLiteral("\\A-?[0-9]+(\\.[0-9]*)?\\z"));
    return number.match(text).hasMatch();
}

bool hasAtMostOneDecimal(const QString &text)
{
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    // Counts the characters after the point: "25.5" has 4 - 2 - 1 = 1 and passes, "25.55" has 2
    // and fails, and a text without a point passes.
    return point < 0 || text.size() - point - 1 < 2;
}

float value(const QString &text)
{
    // toFloat() reads "." as the decimal point whatever the system locale, matching isNumber(),
    // and returns 0 for text it cannot parse.
    return text.toFloat();
}

} // namespace ThresholdInput

namespace {

using ThresholdInput::hasAtMostOneDecimal;
using ThresholdInput::isNumber;

float thresholdValueOf(const ThresholdRow &row)
{
    return ThresholdInput::value(row.text);
}

QString temperatureRangeMessage(const QString &rowName, const ThresholdRange &range)
{
    // The arguments fill the placeholders by position, the unit twice, so a translation has to
    // keep this order.
    return formatText(localizedString(u"温度%@报警值范围必须在%0.1f%@~%0.1f%@之间"_s),
                      {rowName, double(range.min), range.unit, double(range.max), range.unit});
}

QString thresholdHumidityRangeMessage(const QString &rowName)
{
    return formatText(localizedString(u"湿度%@报警值范围必须在0%~100%之间"_s), {rowName});
}

// The checks of one temperature level: a number, one decimal, within the model's range.
std::optional<QString> checkTemperatureLevel(const ThresholdRow &row, const QString &missing, const QString &rowName,
                                             const ThresholdRange &range)
{
    // The caller supplies the message for a missing or malformed value, as it names the level. An
    // empty field ends here too.
    if (!isNumber(row.text))
        return missing;
    if (!hasAtMostOneDecimal(row.text))
        return localizedString(u"最多支持一位小数"_s);
    const float v = thresholdValueOf(row);
    // Both ends of the range are allowed: with -45 to 95, 95 passes and 95.1 is refused.
    if (v < range.min || v > range.max)
        return temperatureRangeMessage(rowName, range);
    return std::nullopt;
}

std::optional<QString> checkHumidityLevel(const ThresholdRow &row, const QString &missing, const QString &rowName)
{
    if (!isNumber(row.text))
        return missing;
    // Tested before the range, so "100.55" gets the message about decimals, not the one about 0 to
    // 100.
    if (!hasAtMostOneDecimal(row.text))
        return localizedString(u"最多支持一位小数"_s);
    const float v = thresholdValueOf(row);
    if (v < 0.0f || v > 100.0f)
        return thresholdHumidityRangeMessage(rowName);
    return std::nullopt;
}

} // namespace

std::optional<QString> usbThresholdError(const UsbThresholdForm &f, const ThresholdRange &range)
{
    // The first levels come first because the higher levels are compared with them further down;
    // by then their text is known to be a number.
    if (f.H1.on) {
        if (auto error = checkTemperatureLevel(f.H1, localizedString(u"请设置温度高于1报警值"_s),
                                               localizedString(u"高于1"_s), range))
            return error;
    }
    if (f.L1.on) {
        if (auto error = checkTemperatureLevel(f.L1, localizedString(u"请设置温度低于1报警值"_s),
                                               localizedString(u"低于1"_s), range))
            return error;
        // Both values have passed their own checks here. Equal limits are refused: the upper one
        // must be strictly greater.
        if (f.H1.on && thresholdValueOf(f.H1) <= thresholdValueOf(f.L1))
            return localizedString(u"温度高于1报警值不能小于温度低于1报警值"_s);
    }
    // An upper level must lie strictly above the level below it; the second lower level may
    // equal the first.
    if (f.H2.on) {
        // The number test is made here as well as in checkTemperatureLevel() because the
        // comparison below comes before that call. Without it an empty field would be compared as
        // 0.
        if (!isNumber(f.H2.text))
            return localizedString(u"请设置温度高于2报警值"_s);
        // The order is reported before the range. With H1 at 30, an H2 of 30 or of -100 gets this
        // message, and 30.1 goes on to the range check.
        if (f.H1.on && thresholdValueOf(f.H2) <= thresholdValueOf(f.H1))
            return localizedString(u"温度高于2报警值不能小于温度高于1报警值"_s);
        if (auto error = checkTemperatureLevel(f.H2, localizedString(u"请设置温度高于2报警值"_s),
                                               localizedString(u"高于2"_s), range))
            return error;
    }
    if (f.L2.on) {
        if (!isNumber(f.L2.text))
            return localizedString(u"请设置温度低于2报警值"_s);
        // With L1 at 2, an L2 of 2 passes and 2.1 is refused.
        if (f.L1.on && thresholdValueOf(f.L2) > thresholdValueOf(f.L1))
            return localizedString(u"温度低于2报警值不能大于温度低于1报警值"_s);
        if (auto error = checkTemperatureLevel(f.L2, localizedString(u"请设置温度低于2报警值"_s),
                                               localizedString(u"低于2"_s), range))
            return error;
    }
    if (f.H3.on) {
        if (!isNumber(f.H3.text))
            return localizedString(u"请设置温度高于3报警值"_s);
        // H3 is compared with H2 alone; its order against H1 follows from the H2 check when all
        // three are on.
        if (f.H2.on && thresholdValueOf(f.H3) <= thresholdValueOf(f.H2))
            return localizedString(u"温度高于3报警值不能小于温度高于2报警值"_s);
        if (auto error = checkTemperatureLevel(f.H3, localizedString(u"请设置温度高于3报警值"_s),
                                               localizedString(u"高于3"_s), range))
            return error;
    }
    if (f.HH.on) {
        if (auto error = checkHumidityLevel(f.HH, localizedString(u"请设置湿度高于1报警值"_s),
                                            localizedString(u"高于1"_s)))
            return error;
    }
    if (f.HL.on) {
        if (auto error = checkHumidityLevel(f.HL, localizedString(u"请设置湿度低于1报警值"_s),
                                            localizedString(u"低于1"_s)))
            return error;
    }
    // Compared only when both limits are in force: a humidity limit that is off has no
    // value to compare with.
    if (f.HH.on && f.HL.on && thresholdValueOf(f.HH) <= thresholdValueOf(f.HL))
        return localizedString(u"湿度高于1报警值不能小于湿度低于1报警值"_s);
    return std::nullopt;
}

namespace {

// The channel name is filled into the translated text, and the result is looked up once
// more, so a strings table may also translate a filled message whole.
QString withChannel(const QString &translated, const QString &channel)
{
    return localizedString(formatText(translated, {channel}));
}

// Serves both temperature channels of a serial logger; the channel name only goes into the
// messages. The number tests come first, then the order of the pair, then the range.
std::optional<QString> checkTemperaturePair(const ThresholdRow &upper, const ThresholdRow &lower, const QString &channel,
                                            bool celsius)
{
    if (upper.on) {
        // Text that is no number gets a message naming the ranges of both units, while the range
        // checks below name only the unit in use.
        if (!isNumber(upper.text))
            return withChannel(localizedString(u"%@上限不能超出-40℃~90℃或-68℉~190℉"_s), channel);
        if (!hasAtMostOneDecimal(upper.text))
            return localizedString(u"最多支持一位小数"_s);
    }
    if (lower.on && !isNumber(lower.text))
        return withChannel(localizedString(u"%@下限不能超出-40℃~90℃或-68℉~190℉"_s), channel);
    // Equal limits pass here, unlike the USB pair. The order is reported before the range, so in
    // Celsius a lower limit of 96 over an upper one of 95 gets this message.
    if (upper.on && lower.on && thresholdValueOf(lower) > thresholdValueOf(upper))
        return withChannel(localizedString(u"下限(%@)报警值不能大于上限(温度)报警值"_s), channel);
    // The limits are taken as typed in the logger's unit, without conversion: 100 is accepted in
    // Fahrenheit and refused in Celsius.
    const float min = celsius ? -40.0f : -68.0f;
    const float max = celsius ? 90.0f : 190.0f;
    if (upper.on && (thresholdValueOf(upper) > max || thresholdValueOf(upper) < min))
        return withChannel(celsius ? localizedString(u"%@上限不能超出-40℃~90℃"_s)
                                   : localizedString(u"%@上限不能超出-68℉~190℉"_s),
                           channel);
    if (lower.on && (thresholdValueOf(lower) > max || thresholdValueOf(lower) < min))
        return withChannel(celsius ? localizedString(u"%@下限不能超出-40℃~90℃"_s)
                                   : localizedString(u"%@下限不能超出-68℉~190℉"_s),
                           channel);
    return std::nullopt;
}

std::optional<QString> checkHumidityPair(const ThresholdRow &upper, const ThresholdRow &lower)
{
    if (upper.on) {
        if (!isNumber(upper.text))
            return localizedString(u"请正确设置上限(湿度)报警值"_s);
        // Here the range precedes the decimals, so "100.55" is reported as out of range, the
        // opposite of checkHumidityLevel().
        if (thresholdValueOf(upper) < 0.0f || thresholdValueOf(upper) > 100.0f)
            return localizedString(u"湿度报警上限不能超出0%~100%"_s);
        if (!hasAtMostOneDecimal(upper.text))
            return localizedString(u"最多支持一位小数"_s);
    }
    if (lower.on) {
        if (!isNumber(lower.text))
            return localizedString(u"请正确设置下限(湿度)报警值"_s);
        if (thresholdValueOf(lower) < 0.0f || thresholdValueOf(lower) > 100.0f)
            return localizedString(u"湿度报警下限不能超出0%~100%"_s);
    }
    // Reached only when the rows in force are numbers within 0 to 100. Equal limits pass.
    if (upper.on && lower.on && thresholdValueOf(lower) > thresholdValueOf(upper))
        return localizedString(u"下限(湿度)报警值不能大于上限(湿度)报警值"_s);
    return std::nullopt;
}

} // namespace

// The second pair is looked at only once the first is accepted. What it measures is the caller's
// choice, as the form itself does not tell.
std::optional<QString> serialThresholdError(const SerialThresholdForm &f, bool celsius, SerialSecondPair second)
{
    if (auto error = checkTemperaturePair(f.high, f.low, localizedString(u"温度"_s), celsius))
        return error;
    switch (second) {
    case SerialSecondPair::Temperature:
        return checkTemperaturePair(f.secondHigh, f.secondLow, localizedString(u"温度2"_s), celsius);
    case SerialSecondPair::Humidity:
        return checkHumidityPair(f.secondHigh, f.secondLow);
    // Without a second channel its rows are ignored, even if they are marked on.
    case SerialSecondPair::None:
        break;
    }
    return std::nullopt;
}
