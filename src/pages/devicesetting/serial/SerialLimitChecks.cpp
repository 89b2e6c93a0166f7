#include "pages/devicesetting/serial/SerialLimitChecks.h"

#include "foundation/i18n/LocalizedStringManager.h"
#include "pages/devicesetting/forms/QVDeviceSettingForm.h"

namespace SerialLimitChecks {

namespace {

// The wide ranges of the low-temperature probe.
constexpr qint64 kWideSensor = 23;

bool isEmpty(const QString &text)
{
    return text.isEmpty();
}

bool outside(double value, double low, double high)
{
    return value < low || value > high;
}

// Two ways the channel name gets into a message, as the translation table keys them:
// translated with the placeholder and then filled (and looked up once more) ...
QString filledAfterTranslation(const QString &source, const QString &channel)
{
    QString text = localizedString(source);
    text.replace(QStringLiteral("%@"), channel);
    return localizedString(text);
}

// ... or filled first and then translated as a whole.
QString filledBeforeTranslation(const QString &source, const QString &channel)
{
    QString text = source;
    text.replace(QStringLiteral("%@"), channel);
    return localizedString(text);
}

} // namespace

bool isSecondTemperature(qint64 sensorType)
{
    return sensorType == 21 || sensorType == 23 || sensorType == 25;
}

std::optional<QString> checkTemp(const TemperatureInput &in)
{
    const QString channel = localizedString(in.secondChannel ? QStringLiteral("温度2") : QStringLiteral("温度"));
    const auto a = [&](const char16_t *source) { return filledAfterTranslation(QString::fromUtf16(source), channel); };
    const auto b = [&](const char16_t *source) { return filledBeforeTranslation(QString::fromUtf16(source), channel); };

    if (isEmpty(in.lower) || isEmpty(in.upper))
        return localizedString(QStringLiteral("上下限(温度)不能为空"));
    const double upper = SerialFamilyRules::floatValue(in.upper);
    const double lower = SerialFamilyRules::floatValue(in.lower);
    if (upper <= lower)
        return localizedString(QStringLiteral("上限(温度)报警值需要大于下限(温度)报警值"));

    const bool celsius = SerialFamilyRules::isCelsius(in.family, in.unitCode);
    const double calibration = SerialFamilyRules::floatValue(in.calibration);
    if (celsius && outside(calibration, -5, 5))
        return a(u"%@校正不能超出-5℃~5℃");
    if (!celsius && outside(calibration, -10, 10))
        return a(u"%@校正不能超出-10℉~10℉");

    const bool secondOfWide = in.sensorType == kWideSensor && in.secondChannel;
    if (!QVDeviceSettingForm::checkIsNum(in.upper))
        return secondOfWide ? b(u"%@上限不能超出-85℃~150℃或-121℉~302℉") : a(u"%@上限不能超出-40℃~90℃或-68℉~190℉");
    if (!QVDeviceSettingForm::checkIsNum(in.lower))
        return secondOfWide ? b(u"%@下限不能超出-85℃~150℃或-121℉~302℉") : a(u"%@下限不能超出-40℃~90℃或-68℉~190℉");

    const bool pro = in.family == SerialFamily::Pro;
    if (pro && celsius) {
        if (outside(upper, -40, 90))
            return b(u"%@上限不能超出-40℃~90℃");
        if (outside(lower, -40, 90))
            return b(u"%@下限不能超出-40℃~90℃");
    }
    if (pro && in.unitCode == SerialFamilyRules::fahrenheitCode(in.family)) {
        if (outside(upper, -40, 190))
            return b(u"%@上限不能超出-40℉~190℉");
        if (outside(lower, -40, 190))
            return b(u"%@下限不能超出-40℉~190℉");
    }

    // The low-temperature probe widens the first channel only.
    const bool wide = in.sensorType == kWideSensor && !in.secondChannel;
    if (celsius) {
        if (wide && outside(upper, -85, 150))
            return b(u"%@上限不能超出-85℃~150℃");
        if (!wide && !pro && outside(upper, -40, 90))
            return b(u"%@上限不能超出-40℃~90℃");
        if (wide && outside(lower, -85, 150))
            return b(u"%@下限不能超出-85℃~150℃");
        if (!wide && !pro && outside(lower, -40, 90))
            return b(u"%@下限不能超出-40℃~90℃");
    } else {
        if (wide && outside(upper, -121, 302))
            return b(u"%@上限不能超出-121℉~302℉");
        if (!wide && !pro && outside(upper, -40, 190))
            return b(u"%@上限不能超出-40℉~190℉");
        if (wide && outside(lower, -121, 302))
            return b(u"%@下限不能超出-121℉~302℉");
        if (!wide && !pro && outside(lower, -40, 190))
            return b(u"%@下限不能超出-40℉~190℉");
    }
    return std::nullopt;
}

std::optional<QString> checkHumi(const QString &upperText, const QString &lowerText, const QString &calibrationText)
{
    if (isEmpty(lowerText) || isEmpty(upperText))
        return localizedString(QStringLiteral("上下限(湿度)不能为空"));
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
    if (outside(SerialFamilyRules::floatValue(calibrationText), -20, 20))
        return localizedString(QStringLiteral("湿度校正不能超出-20%~20%"));
    return std::nullopt;
}

} // namespace SerialLimitChecks
