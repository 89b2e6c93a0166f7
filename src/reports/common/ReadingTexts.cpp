/*
 * Turns a device's settings and records into the texts and decisions of a report. For samples,
 * SampleRules::forDevice reads the settings once, temperatureState or humidityState then sorts
 * each record by those rules, and sampleStateText names the states that have no number. Both state
 * functions return Reading only after checking that the value exists, so a caller may dereference
 * it then. No state is kept between calls, and functions that take a Device need its config to be
 * non-null.
 */
#include "reports/common/ReadingTexts.h"

#include "devices/Device.h"
#include "devices/DeviceConfig.h"
#include "devices/DeviceDict.h"
#include "devices/MyTool.h"
#include "devices/records/SampleMarkers.h"
#include "devices/statistics/TemperatureUnit.h"
#include "devices/usb/UsbDevice.h"
#include "foundation/i18n/LocalizedStringManager.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace ReadingTexts {

namespace {

// An absent setting is looked up as code 0.
qint32 code(const std::optional<qint64> &value)
{
    return qint32(value.value_or(0));
}

// The sensor-type code of the settings that puts a temperature probe on the second channel.
constexpr qint64 kSecondTemperatureProbe = 7;

} // namespace

QString unitText(const DeviceConfig &config)
{
    const DeviceDict *dict = DeviceDict::sharedInstance();
    // An empty name means that the USB table does not know the code, and the serial table is asked
    // next.
    const QString usb = dict->getTempUnits(code(config.TempUnits));
    return usb.isEmpty() ? dict->getComTempUnits(code(config.TempUnits)) : usb;
}

QString settingUnitText(const DeviceConfig &config)
{
    const DeviceDict *dict = DeviceDict::sharedInstance();
    const QString serial = dict->getComTempUnits(code(config.TempUnits));
    return serial.isEmpty() ? dict->getTempUnits(code(config.TempUnits)) : serial;
}

bool isUsbFamily(const Device &device)
{
    // The cast of a pointer yields null for other classes, where a cast of the reference would
    // throw.
    return dynamic_cast<const UsbDevice *>(&device) != nullptr;
}

bool hasSecondTemperature(const Device &device)
{
    return device.isDoubleTemp() || device.config->NewProbeType == kSecondTemperatureProbe;
}

bool isPresentValue(const std::optional<float> &value, double sentinel, bool fahrenheit)
{
    // Existence is tested first because the later tests dereference; NaN and infinity do not count
    // either.
    return value && std::isfinite(*value) && double(*value) < sentinel
           && !SampleMarkers::isNoValue(*value, fahrenheit);
}

// Not the exact opposite of isLimitSwitchedOff: with S = 300 a limit of 301 is not shown, yet does
// not count as switched off either.
bool isLimitShown(const std::optional<double> &limit, double sentinel)
{
    if (!limit || !std::isfinite(*limit))
        return false;
    const double whole = std::trunc(*limit);
    return whole < sentinel && whole > -sentinel;
}

bool isLimitSwitchedOff(const std::optional<double> &limit, double sentinel)
{
    // Truncation lets a limit with a fraction still match: with S = 300 both 300.4 and -300.4 are
    // switched off.
    return !limit || !std::isfinite(*limit) || std::abs(std::trunc(*limit)) == sentinel;
}

QString probeText(const Device &device)
{
    const DeviceConfig &config = *device.config;
    const DeviceDict *dict = DeviceDict::sharedInstance();
    if (MyTool::isHDQ6GPro(device))
        return dict->getSensorTypeHDQ6Pro(code(config.NewProbeType));

    // Later steps override earlier ones: the device's own probe type, then the type from the
    // settings if one is set, then the fixed text of the one model below.
    QString probe = dict->getProbeType(device.probeType());
    if (device.isProbeTypeSet())
        probe = dict->getProbeType(code(config.TProbeType));
    // The MirEx 6PTE measures through its external probe whatever its settings say.
    if (device.className() == "MirEx6Pte"_L1)
        probe = localizedString(u"外置"_s);

    const bool humidity = device.hasHumidity();
    // All four texts go in with one arg call, so a "%1" inside a translation is not filled again.
    // Without humidity the second and third are empty, which leaves "温度(...)".
    return u"%1%2%3(%4)"_s.arg(localizedString(u"温度"_s), humidity ? u"&"_s : QString(),
                               humidity ? localizedString(u"湿度"_s) : QString(), probe);
}

QString zoneText(const std::optional<qint64> &timeZone)
{
    const int z = int(timeZone.value_or(0));
    // Codes from 13 up count back from 24: 20 gives 24 - 20 = 4, so "UTC -04:00".
    if (z >= 13)
        return QString::asprintf("UTC -%02d:00", 24 - z);
    return QString::asprintf("UTC +%02d:00", z);
}

QString stopText(const DeviceConfig &config)
{
    // Just the lowest bit of StopMode matters here; an absent USBStop compares unequal to 1 and so
    // counts as off. Stopping by software is part of every answer.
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

QString daysDuration(qint64 seconds)
{
    // 93784 seconds give 1 day, then 7384 left give 2 hours, 184 left give 3 minutes, and the
    // remainder is 4: "1D 2H 3M 4S".
    const qint64 d = seconds / 86400;
    const qint64 h = (seconds - 86400 * d) / 3600;
    const qint64 m = (seconds - 86400 * d - 3600 * h) / 60;
    return u"%1D %2H %3M %4S"_s.arg(d).arg(h).arg(m).arg(seconds % 60);
}

QString firmwareText(const DeviceConfig &config)
{
    return QString::asprintf("V%.1f", config.FirmwareVer.value_or(0.0));
}

QString fillFormat(QString format, const QStringList &values)
{
    qsizetype from = 0;
    for (const QString &value : values) {
        const qsizetype at = format.indexOf(u"%@"_s, from);
        if (at < 0)
            break;
        format.replace(at, 2, value);
        // The search goes on behind the inserted value, so a "%@" within a value stays as text:
        // "A%@B%@" with "x%@" and "y" gives "Ax%@By". Surplus values are ignored.
        from = at + value.size();
    }
    return format;
}

// Gathered once per device, so that sorting a sample needs nothing but its record and these rules.
SampleRules SampleRules::forDevice(const Device &device)
{
    SampleRules rules;
    rules.sentinel = device.config->limitSentinel();
    rules.fahrenheit = TemperatureUnit::isFahrenheit(device.config->TempUnits);
    rules.secondTemperature = hasSecondTemperature(device);
    rules.pauseCapable = MyTool::isZI4Dad(device);
    return rules;
}

namespace {

// False for an absent, NaN or infinite value as well, so after true the value may be dereferenced.
// With S = 300, 299.9 passes and 300.0 does not.
bool belowSentinel(const std::optional<float> &value, double sentinel)
{
    return value && std::isfinite(*value) && std::trunc(double(*value)) < sentinel;
}

// Names the reason for a missing number, the first match winning: low battery before pause, pause
// before fault. The pause flag is ignored on models that cannot pause.
SampleState missingState(const DeviceDataRecord &record, const SampleRules &rules)
{
    if (record.isLowBattery)
        return SampleState::LowBattery;
    if (rules.pauseCapable && record.PauseFlagBit == 1)
        return SampleState::Paused;
    return SampleState::Fault;
}

} // namespace

SampleState temperatureState(const DeviceDataRecord &record, const SampleRules &rules)
{
    // Must come before the marker test, which dereferences the value.
    if (!belowSentinel(record.Temperature, rules.sentinel))
        return missingState(record, rules);
    if (SampleMarkers::isNoValue(*record.Temperature, rules.fahrenheit))
        return SampleState::NoValue;
    return SampleState::Reading;
}

SampleState humidityState(const DeviceDataRecord &record, const SampleRules &rules)
{
    const bool noProbe = record.Humidity && SampleMarkers::isNoProbe(*record.Humidity);
    // Low battery outranks the missing probe here, so a record with both prints "NC" and not "--".
    if (noProbe || !belowSentinel(record.Humidity, rules.sentinel)) {
        if (record.isLowBattery)
            return SampleState::LowBattery;
        if (noProbe)
            return SampleState::NoProbe;
        return missingState(record, rules);
    }
    // Relative humidity is not converted to Fahrenheit, so the Fahrenheit form of the marker
    // applies only when this channel carries a temperature.
    if (SampleMarkers::isNoValue(*record.Humidity, rules.fahrenheit && rules.secondTemperature))
        return SampleState::NoValue;
    return SampleState::Reading;
}

QString sampleStateText(SampleState state)
{
    // No default label, so a compiler that checks enum switches can point out a state added later
    // without a name.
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

} // namespace ReadingTexts
