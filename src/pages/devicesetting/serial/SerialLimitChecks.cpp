/*
 * Checks the limits and calibration typed for one channel. Both checks work through their rules in
 * a fixed order and return at the first failure, so the order decides which message the user sees.
 * The texts are read with floatValue, which turns anything without a leading number into 0;
 * checkIsNum therefore judges the limit texts separately.
 */
#include "pages/devicesetting/serial/SerialLimitChecks.h"

#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "pages/devicesetting/forms/QVDeviceSettingForm.h"

using namespace Qt::StringLiterals;

namespace SerialLimitChecks {

namespace {

// The wide ranges of the low-temperature probe.
constexpr qint64 kWideSensor = 23;

bool isEmpty(const QString &text)
{
    return text.isEmpty();
}

// Both ends belong to the range: 90 lies within -40 to 90, 90.5 does not.
bool outside(double value, double low, double high)
{
    return value < low || value > high;
}

} // namespace

bool isSecondTemperature(qint64 sensorType)
{
    return sensorType == 21 || sensorType == 23 || sensorType == 25;
}

std::optional<QString> checkTemp(const TemperatureInput &in)
{
    // Each message is translated with its placeholder, then filled with the channel's name
    // (translated on its own): a text filled first is in no table.
    const QString channel = localizedString(in.secondChannel ? QStringLiteral("温度2") : QStringLiteral("温度"));

    // Emptiness comes first because an empty text would otherwise be read as 0 and taken for a
    // limit.
    if (isEmpty(in.lower) || isEmpty(in.upper))
        return localizedString(QStringLiteral("上下限(温度)不能为空"));
    const double upper = SerialFamilyRules::floatValue(in.upper);
    const double lower = SerialFamilyRules::floatValue(in.lower);
    // Equal limits fail too. The texts have not been checked as numbers yet, so upper "abc" with
    // lower "5" is compared as 0 with 5 and gets this message.
    if (upper <= lower)
        return localizedString(QStringLiteral("上限(温度)报警值需要大于下限(温度)报警值"));

    // The same code can mean different units: 0 is Celsius for a bridged logger but not for a
    // serial one, which uses 49.
    const bool celsius = SerialFamilyRules::isCelsius(in.family, in.unitCode);
    // The calibration may be left empty: it then reads as 0 and passes.
    const double calibration = SerialFamilyRules::floatValue(in.calibration);
    if (celsius && outside(calibration, -5, 5))
        return localizedFormat(u"%@校正不能超出-5℃~5℃"_s, {channel});
    if (!celsius && outside(calibration, -10, 10))
        return localizedFormat(u"%@校正不能超出-10℉~10℉"_s, {channel});

    const bool secondOfWide = in.sensorType == kWideSensor && in.secondChannel;
    if (!QVDeviceSettingForm::checkIsNum(in.upper))
        return secondOfWide ? localizedFormat(u"%@上限不能超出-85℃~150℃或-121℉~302℉"_s, {channel})
                            : localizedFormat(u"%@上限不能超出-40℃~90℃或-68℉~190℉"_s, {channel});
    if (!QVDeviceSettingForm::checkIsNum(in.lower))
        return secondOfWide ? localizedFormat(u"%@下限不能超出-85℃~150℃或-121℉~302℉"_s, {channel})
                            : localizedFormat(u"%@下限不能超出-40℃~90℃或-68℉~190℉"_s, {channel});

    const bool pro = in.family == SerialFamily::Pro;
    // The Pro keeps these bounds even with sensor type 23: an upper limit of 120℃ on its first
    // channel fails here, before the wide range below is reached.
    if (pro && celsius) {
        if (outside(upper, -40, 90))
            return localizedFormat(u"%@上限不能超出-40℃~90℃"_s, {channel});
        if (outside(lower, -40, 90))
            return localizedFormat(u"%@下限不能超出-40℃~90℃"_s, {channel});
    }
    if (pro && in.unitCode == SerialFamilyRules::fahrenheitCode(in.family)) {
        if (outside(upper, -40, 190))
            return localizedFormat(u"%@上限不能超出-40℉~190℉"_s, {channel});
        if (outside(lower, -40, 190))
            return localizedFormat(u"%@下限不能超出-40℉~190℉"_s, {channel});
    }

    // The low-temperature probe widens the first channel only.
    const bool wide = in.sensorType == kWideSensor && !in.secondChannel;
    // With type 23 on a serial logger in Celsius, limits of 120 and -60 pass for the first
    // channel, while the second is refused at the upper limit, since 120 exceeds 90.
    if (celsius) {
        if (wide && outside(upper, -85, 150))
            return localizedFormat(u"%@上限不能超出-85℃~150℃"_s, {channel});
        if (!wide && !pro && outside(upper, -40, 90))
            return localizedFormat(u"%@上限不能超出-40℃~90℃"_s, {channel});
        if (wide && outside(lower, -85, 150))
            return localizedFormat(u"%@下限不能超出-85℃~150℃"_s, {channel});
        if (!wide && !pro && outside(lower, -40, 90))
            return localizedFormat(u"%@下限不能超出-40℃~90℃"_s, {channel});
    } else {
        if (wide && outside(upper, -121, 302))
            return localizedFormat(u"%@上限不能超出-121℉~302℉"_s, {channel});
        if (!wide && !pro && outside(upper, -40, 190))
            return localizedFormat(u"%@上限不能超出-40℉~190℉"_s, {channel});
        if (wide && outside(lower, -121, 302))
            return localizedFormat(u"%@下限不能超出-121℉~302℉"_s, {channel});
        if (!wide && !pro && outside(lower, -40, 190))
            return localizedFormat(u"%@下限不能超出-40℉~190℉"_s, {channel});
    }
    return std::nullopt;
}

std::optional<QString> checkHumi(const QString &upperText, const QString &lowerText, const QString &calibrationText)
{
    if (isEmpty(lowerText) || isEmpty(upperText))
        return localizedString(QStringLiteral("上下限(湿度)不能为空"));
    // Unlike for temperature, each text is checked as a number before it is read, and both ranges
    // are settled before the limits are compared: upper 120 with lower 130 is reported as out of
    // range, not as reversed.
    if (!QVDeviceSettingForm::checkIsNum(upperText))
        return localizedString(QStringLiteral("请正确设置上限(湿度)报警值"));
    const double upper = SerialFamilyRules::floatValue(upperText);
    if (outside(upper, 0, 100))
        return localizedString(QStringLiteral("湿度报警上限不能超出0%~100%"));
    if (!QVDeviceSettingForm::checkIsNum(lowerText))
        return localizedString(QStringLiteral("请正确设置下限(湿度)报警值"));
    const double lower = SerialFamilyRules::floatValue(lowerText);
    if (outside(lower, 0, 100))
        return localizedString(QStringLiteral("湿度报警下限不能超出0%~100%"));
    if (lower >= upper)
        return localizedString(QStringLiteral("下限(湿度)报警值不能大于上限(湿度)报警值"));
    // An empty calibration reads as 0 and passes here too.
    if (outside(SerialFamilyRules::floatValue(calibrationText), -20, 20))
        return localizedString(QStringLiteral("湿度校正不能超出-20%~20%"));
    return std::nullopt;
}

} // namespace SerialLimitChecks
