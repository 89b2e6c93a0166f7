#include "reports/common/ReportValues.h"

#include "devices/Device.h"
#include "devices/DeviceDict.h"
#include "devices/MyTool.h"
#include "devices/records/SampleMarkers.h"
#include "devices/statistics/TemperatureUnit.h"
#include "foundation/i18n/LocalizedStringManager.h"

#include <algorithm>
#include <cmath>

namespace ReportValues {

QString temperatureUnit(const DeviceConfig &config)
{
    const qint32 code = qint32(config.TempUnits.value_or(0));
    const QString usb = DeviceDict::sharedInstance()->getTempUnits(code);
    return usb.isEmpty() ? DeviceDict::sharedInstance()->getComTempUnits(code) : usb;
}

QString decimal(double value)
{
    // The same digits as printf's "%0.1f", whatever the locale.
    return QString::number(value, 'f', 1);
}

QString decimalWithUnit(double value, const QString &unit)
{
    return decimal(value) + unit;
}

bool isStatisticValid(const std::optional<float> &value, double bound)
{
    return value && std::isfinite(*value) && double(*value) < bound;
}

QString statisticText(const std::optional<float> &value, double bound, const QString &unit)
{
    return isStatisticValid(value, bound) ? decimalWithUnit(*value, unit) : notAvailable();
}

bool isLimitSwitchedOff(const std::optional<double> &limit, double switchedOffValue)
{
    if (!limit || !std::isfinite(*limit))
        return true;
    return std::abs(std::trunc(*limit)) == switchedOffValue;
}

namespace {

// A limit colours samples when its whole part lies below S (a lower limit at -S stays in use,
// below every real sample).
double colourLimit(const std::optional<double> &limit, double sentinel, double fallback)
{
    if (!limit || !std::isfinite(*limit) || !(std::trunc(*limit) < sentinel))
        return fallback;
    return *limit;
}

} // namespace

ColourLimits ColourLimits::forConfig(const DeviceConfig &config)
{
    const double s = config.limitSentinel();
    ColourLimits limits;
    limits.temperatureHigh = colourLimit(config.TempAlarmHigh1, s, 1000.0);
    limits.temperatureLow = colourLimit(config.TempAlarmLow1, s, -1000.0);
    limits.humidityHigh = colourLimit(config.HumiAlarmHigh, s, 1000.0);
    limits.humidityLow = colourLimit(config.HumiAlarmLow, s, -1000.0);
    return limits;
}

Band bandOf(float value, double high, double low)
{
    if (double(value) > high)
        return Band::Above;
    if (double(value) < low)
        return Band::Below;
    return Band::Within;
}

QString missingValueWord(const Device &device, const DeviceDataRecord &record)
{
    if (record.isLowBattery)
        return localizedString(QStringLiteral("NC"));
    if (MyTool::isZI4Dad(device) && record.PauseFlagBit == 1)
        return localizedString(QStringLiteral("暂停"));
    return localizedString(QStringLiteral("故障"));
}

namespace {

SampleText channelText(const Device &device, const DeviceDataRecord &record, const std::optional<float> &value,
                       bool fahrenheitMarkers, bool humidityChannel)
{
    if (!value)
        return {SampleText::Kind::Missing, missingValueWord(device, record)};
    if (SampleMarkers::isNoValue(*value, fahrenheitMarkers))
        return {SampleText::Kind::NoValue, localizedString(QStringLiteral("NC"))};
    if (humidityChannel && SampleMarkers::isNoProbe(*value))
        return {SampleText::Kind::NoProbe, localizedString(QStringLiteral("--"))};
    return {SampleText::Kind::Reading, decimal(*value)};
}

} // namespace

SampleText temperatureText(const Device &device, const DeviceDataRecord &record)
{
    const bool fahrenheit = TemperatureUnit::isFahrenheit(device.config->TempUnits);
    return channelText(device, record, record.Temperature, fahrenheit, false);
}

SampleText humidityText(const Device &device, const DeviceDataRecord &record)
{
    const bool fahrenheit = device.isDoubleTemp() && TemperatureUnit::isFahrenheit(device.config->TempUnits);
    return channelText(device, record, record.Humidity, fahrenheit, true);
}

MarkedRecords::MarkedRecords(const DeviceDataRecordList &tagRecords)
{
    for (const DeviceDataRecord &tag : tagRecords) {
        if (tag.date && tag.date->isValid())
            m_instants.append(tag.date->toMSecsSinceEpoch());
    }
}

bool MarkedRecords::contains(const DeviceDataRecord &record) const
{
    if (m_instants.isEmpty() || !record.date || !record.date->isValid())
        return false;
    return m_instants.contains(record.date->toMSecsSinceEpoch());
}

QString fillPlaceholders(const QString &format, const QStringList &arguments)
{
    static const QString placeholder = QStringLiteral("%@");
    QString out;
    out.reserve(format.size() + 32);
    qsizetype from = 0;
    qsizetype next = 0;
    while (true) {
        const qsizetype at = format.indexOf(placeholder, from);
        if (at < 0)
            break;
        out += QStringView(format).mid(from, at - from);
        if (next < arguments.size())
            out += arguments.at(next);
        ++next;
        from = at + placeholder.size();
    }
    out += QStringView(format).mid(from);
    return out;
}

} // namespace ReportValues
