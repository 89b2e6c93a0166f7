/*
 * Formats the values of a report: settings, samples, marks, statistics and alarm limits. A sample
 * passes from SampleRules through a state function to textOf, which prints a number for Reading
 * and the state's name otherwise; markLine builds on these texts. Statistics take a separate path
 * through isFigureValid and fall back to notAvailable(). Numbers go through decimalLatin1, so they
 * share one decimal and a point whatever the locale. Functions that take a Device need its config
 * to be non-null.
 */
#include "reports/common/ReportValues.h"

#include "devices/Device.h"
#include "devices/DeviceDict.h"
#include "devices/ModelGroups.h"
#include "devices/MyTool.h"
#include "devices/records/SampleMarkers.h"
#include "devices/statistics/TemperatureUnit.h"
#include "devices/usb/UsbDevice.h"
#include "foundation/i18n/LocalizedStringManager.h"

#include <charconv>
#include <cmath>

using namespace Qt::StringLiterals;

namespace ReportValues {

// ---- plain texts ---------------------------------------------------------------------------

QByteArray decimalLatin1(double value)
{
    // to_chars rounds as printf does, but never reads the C locale's decimal separator.
    char buffer[400];
    // The buffer holds even the longest finite double in this form: a sign, 309 digits, the point
    // and one decimal.
    const auto [end, failed] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
    if (failed != std::errc())
        return {};
    // to_chars writes no terminating zero, so the length must come from the end pointer.
    return QByteArray(buffer, end - buffer);
}

QString decimal(double value)
{
    return QString::fromLatin1(decimalLatin1(value));
}

QString decimalWithUnit(double value, const QString &unit)
{
    return decimal(value) + unit;
}

QString daysDuration(qint64 seconds)
{
    // Each part is taken from what the larger ones leave: 90061 seconds give 1 day, 3661 left give
    // 1 hour, 61 left give 1 minute and 1 second. Division truncates toward zero, so a negative
    // duration gives negative parts.
    const qint64 d = seconds / 86400;
    const qint64 h = (seconds - 86400 * d) / 3600;
    const qint64 m = (seconds - 86400 * d - 3600 * h) / 60;
    return u"%1D %2H %3M %4S"_s.arg(d).arg(h).arg(m).arg(seconds % 60);
}

std::optional<qint64> periodSeconds(const std::optional<QDateTime> &first, const std::optional<QDateTime> &last)
{
    if (!first || !last || !first->isValid() || !last->isValid())
        return std::nullopt;
    // Both times are compared as instants, so differing time zones or a clock change between them
    // do not distort the result. Parts of a second are dropped (1999 ms give 1), and a last time
    // before the first gives a negative number.
    return (last->toMSecsSinceEpoch() - first->toMSecsSinceEpoch()) / 1000;
}

// Fills the "%@" places in order into a separate text, so a "%@" inside an argument is not taken
// for a place. A place without an argument is dropped, unlike in ReadingTexts::fillFormat, which
// leaves it: "%@ / %@" with just "a" gives "a / ". Surplus arguments are ignored.
QString fillPlaceholders(const QString &format, const QStringList &arguments)
{
    static const QString placeholder = u"%@"_s;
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
    // The text behind the last place, or the whole format when it has none.
    out += QStringView(format).mid(from);
    return out;
}

QString creationLine(const QString &when)
{
    return fillPlaceholders(localizedString(u"文件创建于:%@"_s), {when});
}

// ---- the reading's settings ----------------------------------------------------------------

namespace {

// The sensor-type code of the settings that puts a temperature probe on the second channel.
constexpr qint64 kSecondTemperatureProbe = 7;

} // namespace

// An absent option reads as code 0, the same as one stored as 0.
qint32 optionCode(const std::optional<qint64> &value)
{
    return qint32(value.value_or(0));
}

// The USB name wins and the serial one fills in when it is empty; settingTemperatureUnit asks in
// the reverse order, so the two can differ for a code that both tables know.
QString temperatureUnit(const DeviceConfig &config)
{
    const DeviceDict *dict = DeviceDict::sharedInstance();
    const qint32 code = optionCode(config.TempUnits);
    const QString usb = dict->getTempUnits(code);
    return usb.isEmpty() ? dict->getComTempUnits(code) : usb;
}

QString settingTemperatureUnit(const DeviceConfig &config)
{
    const DeviceDict *dict = DeviceDict::sharedInstance();
    const qint32 code = optionCode(config.TempUnits);
    const QString serial = dict->getComTempUnits(code);
    return serial.isEmpty() ? dict->getTempUnits(code) : serial;
}

bool isUsbFamily(const Device &device)
{
    return dynamic_cast<const UsbDevice *>(&device) != nullptr;
}

bool hasSecondTemperature(const Device &device)
{
    // An absent NewProbeType compares unequal, so it does not make the channel a temperature.
    return device.isDoubleTemp() || device.config->NewProbeType == kSecondTemperatureProbe;
}

// The second channel shares the temperature unit when it carries a temperature; otherwise it is
// relative humidity.
QString secondChannelUnit(bool secondTemperature, const QString &temperatureUnit)
{
    return secondTemperature ? temperatureUnit : u"%RH"_s;
}

QString probeText(const Device &device)
{
    const DeviceConfig &config = *device.config;
    const DeviceDict *dict = DeviceDict::sharedInstance();
    // These models return a bare sensor name, without the channel names and brackets added below.
    if (MyTool::isHDQ6GPro(device))
        return dict->getSensorTypeHDQ6Pro(optionCode(config.NewProbeType));
    // A probe type set in the settings takes precedence over the one the device reports.
    QString probe = dict->getProbeType(device.isProbeTypeSet() ? optionCode(config.TProbeType) : device.probeType());
    // This model's probe is external although the model answers the built-in probe type.
    if (ModelGroups::isMirEx6Pte(device))
        probe = localizedString(u"外置"_s);
    QString channels = localizedString(u"温度"_s);
    if (device.hasHumidity())
        channels += u"&"_s + localizedString(u"湿度"_s);
    return u"%1(%2)"_s.arg(channels, probe);
}

QString zoneText(const std::optional<qint64> &timeZone, const std::optional<qint64> &minutes)
{
    // Codes above 12 lie west and count back from 24: 19 with 30 minutes gives 24 - 19 = 5, so
    // "UTC -05:30", while 8 without minutes gives "UTC +08:00". Minutes below 1 print as 00.
    const qint64 t = timeZone.value_or(0);
    const qint64 m = minutes.value_or(0);
    const bool west = t > 12;
    return u"UTC %1%2:%3"_s.arg(west ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(west ? 24 - t : t, 2, 10, QLatin1Char('0'))
        .arg(m < 1 ? 0 : m, 2, 10, QLatin1Char('0'));
}

QString stopText(const DeviceConfig &config)
{
    // Only bit 0 of StopMode is looked at, so its other bits do not change the text. An absent
    // USBStop counts as off, and with neither option the software stop remains.
    const bool byKey = (config.StopMode.value_or(0) & 1) != 0;
    const bool byUsb = config.USBStop == 1;
    if (byKey && byUsb)
        return localizedString(u"按键停止+软件停止+USB停止"_s);
    if (byKey)
        return localizedString(u"按键停止+软件停止"_s);
    if (byUsb)
        return localizedString(u"软件停止+USB停止"_s);
    return localizedString(u"软件停止"_s);
}

QString firmwareText(const DeviceConfig &config)
{
    // Rounded to one decimal like the other numbers: 1.26 prints as "V1.3", an absent version as
    // "V0.0".
    return u"V"_s + decimal(config.FirmwareVer.value_or(0.0));
}

// ---- samples ------------------------------------------------------------------------------

SampleRules SampleRules::forDevice(const Device &device)
{
    // Read once per device; the functions below then judge each record by these rules without
    // going back to the settings.
    SampleRules rules;
    rules.sentinel = device.config->limitSentinel();
    rules.fahrenheit = TemperatureUnit::isFahrenheit(device.config->TempUnits);
    rules.secondTemperature = hasSecondTemperature(device);
    rules.pauseCapable = MyTool::isZI4Dad(device);
    return rules;
}

namespace {

// True guarantees a finite value, so callers may dereference it afterwards. With a sentinel of
// 300, 299.9 truncates to 299 and counts, while 300.0 does not.
bool counts(const std::optional<float> &value, double sentinel)
{
    return value && std::isfinite(*value) && std::trunc(double(*value)) < sentinel;
}

// Explains a channel without a usable number. The order decides when several causes apply: low
// battery hides a pause, and a pause, on models able to pause, hides a fault.
SampleState missingState(const DeviceDataRecord &record, const SampleRules &rules)
{
    if (record.isLowBattery)
        return SampleState::LowBattery;
    if (rules.pauseCapable && record.PauseFlagBit == 1)
        return SampleState::Paused;
    return SampleState::Fault;
}

// Dereferences the value for Reading, so the state must come from the state function of the same
// channel, which returns Reading only for a value that counts.
SampleText textOf(SampleState state, const std::optional<float> &value)
{
    if (state == SampleState::Reading)
        return {state, decimal(*value)};
    return {state, sampleStateText(state)};
}

} // namespace

SampleState temperatureState(const DeviceDataRecord &record, const SampleRules &rules)
{
    // Comes first because the marker test dereferences the value.
    if (!counts(record.Temperature, rules.sentinel))
        return missingState(record, rules);
    if (SampleMarkers::isNoValue(*record.Temperature, rules.fahrenheit))
        return SampleState::NoValue;
    return SampleState::Reading;
}

SampleState humidityState(const DeviceDataRecord &record, const SampleRules &rules)
{
    // The missing probe is decided before the battery is looked at, so a record with both gives
    // "--"; ReadingTexts::humidityState answers low battery for the same record.
    if (record.Humidity && SampleMarkers::isNoProbe(*record.Humidity))
        return SampleState::NoProbe;
    if (!counts(record.Humidity, rules.sentinel))
        return missingState(record, rules);
    // The Fahrenheit form of the marker is expected only where the channel holds a temperature,
    // since relative humidity is not converted.
    if (SampleMarkers::isNoValue(*record.Humidity, rules.fahrenheit && rules.secondTemperature))
        return SampleState::NoValue;
    return SampleState::Reading;
}

QString sampleStateText(SampleState state)
{
    // Without a default label, a compiler that checks enum switches can report a new state that
    // has no text here.
    switch (state) {
    case SampleState::Reading:
        break;
    case SampleState::NoValue:
    case SampleState::LowBattery:
        return localizedString(u"NC"_s);
    case SampleState::NoProbe:
        return localizedString(u"--"_s);
    case SampleState::Paused:
        return localizedString(u"暂停"_s);
    case SampleState::Fault:
        return localizedString(u"故障"_s);
    }
    return {};
}

SampleText temperatureText(const DeviceDataRecord &record, const SampleRules &rules)
{
    return textOf(temperatureState(record, rules), record.Temperature);
}

SampleText humidityText(const DeviceDataRecord &record, const SampleRules &rules)
{
    return textOf(humidityState(record, rules), record.Humidity);
}

// Builds one line for a mark: number 1 with 21.46 and 45 on a Celsius logger with humidity gives
// "1:", the time, then "21.5°C &45.0%RH". Without a second channel the last place is empty and the
// line ends in a space.
QString markLine(int number, const QString &when, const DeviceDataRecord &mark, const SampleRules &rules,
                 const QString &unit, bool secondChannel)
{
    const auto withUnit = [](const SampleText &sample, const QString &unitText) {
        // A state name such as "NC" takes no unit.
        return sample.isReading() ? sample.text + unitText : sample.text;
    };
    const QString temperature = withUnit(temperatureText(mark, rules), unit);
    QString second;
    if (secondChannel)
        second = u"&"_s + withUnit(humidityText(mark, rules), secondChannelUnit(rules.secondTemperature, unit));
    // The number is filled in first and the three texts together afterwards, so a percent sign in
    // one of them cannot be read as a place.
    return u"%1:%2 %3 %4"_s.arg(number).arg(when, temperature, second);
}

// Marks are recognised by their instant alone. Tags without a valid date are left out, and any
// record at the instant of a tag later counts as marked.
MarkedRecords::MarkedRecords(const DeviceDataRecordList &tagRecords)
{
    for (const DeviceDataRecord &tag : tagRecords) {
        if (tag.date && tag.date->isValid())
            m_instants.insert(m_epoch.msecs(*tag.date));
    }
}

bool MarkedRecords::contains(const DeviceDataRecord &record) const
{
    if (m_instants.isEmpty() || !record.date || !record.date->isValid())
        return false;
    // Must convert with the same m_epoch as the constructor, or equal dates would not meet.
    return m_instants.contains(m_epoch.msecs(*record.date));
}

// ---- statistics ---------------------------------------------------------------------------

std::optional<QDateTime> firstAlarmTime(const std::optional<DeviceDataRecord> &alarmRecord)
{
    // A date that is returned is therefore a valid one, and callers need to test only whether it
    // is present.
    if (!alarmRecord || !alarmRecord->date || !alarmRecord->date->isValid())
        return std::nullopt;
    return alarmRecord->date;
}

bool isFigureValid(const std::optional<float> &value, double sentinel, bool fahrenheitMarkers)
{
    // The value must be strictly below the sentinel, so a statistic that holds the sentinel itself
    // is not a figure.
    return value && std::isfinite(*value) && double(*value) < sentinel
           && !SampleMarkers::isNoValue(*value, fahrenheitMarkers);
}

QString temperatureFigure(const std::optional<float> &value, const SampleRules &rules, const QString &unit)
{
    if (!isFigureValid(value, rules.sentinel, rules.fahrenheit))
        return notAvailable();
    return decimalWithUnit(*value, unit);
}

QString secondFigure(const std::optional<float> &value, const SampleRules &rules, const QString &unit)
{
    // The marker form and the unit both follow secondTemperature: a Fahrenheit logger with
    // humidity is tested for the unconverted marker and printed in %RH.
    if (!isFigureValid(value, rules.sentinel, rules.fahrenheit && rules.secondTemperature))
        return notAvailable();
    return decimalWithUnit(*value, secondChannelUnit(rules.secondTemperature, unit));
}

// ---- alarm limits -------------------------------------------------------------------------

bool isLimitSwitchedOff(const std::optional<double> &limit, double switchedOffValue)
{
    if (!limit || !std::isfinite(*limit))
        return true;
    // The whole part is compared, on either side of zero: with 300 as the switched-off value,
    // 300.7 and -300.2 are off, while 301 is a limit in use. The value passed in must be whole and
    // positive for this to match.
    return std::abs(std::trunc(*limit)) == switchedOffValue;
}

ColourLimits ColourLimits::forConfig(const DeviceConfig &config)
{
    // A limit not in use becomes 1000 or -1000, so readings between these stay uncoloured without
    // a separate test for each sample. isLimitInUse decides before the limit is dereferenced.
    // Narrowing to float gives the limit the precision of the samples, so a reading equal to it
    // compares as equal.
    const auto colourLimit = [&](const DeviceConfig::Decimal &limit, float fallback) {
        return config.isLimitInUse(limit) ? float(*limit) : fallback;
    };
    ColourLimits limits;
    limits.temperatureHigh = colourLimit(config.TempAlarmHigh1, 1000.0f);
    limits.temperatureLow = colourLimit(config.TempAlarmLow1, -1000.0f);
    limits.humidityHigh = colourLimit(config.HumiAlarmHigh, 1000.0f);
    limits.humidityLow = colourLimit(config.HumiAlarmLow, -1000.0f);
    return limits;
}

// Limits belong to the band: with 8 and 2, both 8.0 and 2.0 are Within, 8.1 is Above and 1.9 is
// Below. NaN fails both comparisons and comes out as Within, so test a sample's state first.
Band bandOf(float value, float high, float low)
{
    if (value > high)
        return Band::Above;
    if (value < low)
        return Band::Below;
    return Band::Within;
}

} // namespace ReportValues
