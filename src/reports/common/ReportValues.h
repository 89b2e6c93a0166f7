#pragma once

#include "devices/DeviceConfig.h"
#include "devices/records/DeviceDataRecord.h"
#include "foundation/dates/LocalEpoch.h"

#include <QByteArray>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class Device;

// The texts and decisions every report of a reading makes alike (the PDF report, the
// spreadsheets and the data files): number and duration texts, the settings texts, which
// statistics and limits count, what a sample without a reading prints, and the marked
// samples. Which sample values are "no value" or "no probe" is decided by SampleMarkers,
// never here.
namespace ReportValues {

// ---- plain texts ---------------------------------------------------------------------------

// Printed untranslated wherever a value does not count.
inline QString notAvailable()
{
    return QStringLiteral("N/A");
}

// "%0.1f" of the value with printf's digits (6.25 gives 6.2, -0.04 gives -0.0), whatever
// the locale. The Latin-1 form serves writers that take bytes, one cell per record.
QByteArray decimalLatin1(double value);
QString decimal(double value);
// decimal(value) followed by the unit text.
QString decimalWithUnit(double value, const QString &unit);

// "%dD %dH %dM %dS" with every part truncated toward zero, so a negative duration gives
// negative parts (-61 gives "0D 0H -1M -1S").
QString daysDuration(qint64 seconds);
// Whole seconds from `first` to `last`, truncated toward zero; nothing without both dates.
std::optional<qint64> periodSeconds(const std::optional<QDateTime> &first, const std::optional<QDateTime> &last);

// The format with each "%@" replaced by the next argument, in one pass (an argument that
// itself holds "%@" stays as it is); missing arguments leave their "%@" empty.
QString fillPlaceholders(const QString &format, const QStringList &arguments);
// "文件创建于:%@", translated, with the creation time as the reader sees it.
QString creationLine(const QString &when);

// ---- the reading's settings ----------------------------------------------------------------

// An option code as the option tables take it; an absent code counts as 0.
qint32 optionCode(const std::optional<qint64> &value);

// The temperature unit name: the USB unit table's name of TempUnits, or the serial table's
// when the USB table has none.
QString temperatureUnit(const DeviceConfig &config);
// The unit as the settings show it: the serial table's name first, else the USB one.
QString settingTemperatureUnit(const DeviceConfig &config);

// USB loggers, the bridged serial family included; everything else reads as a serial
// logger (or a plain data set).
bool isUsbFamily(const Device &device);
// The humidity slot carries a second temperature: a double-temperature logger, or a probe
// type that puts a temperature probe on the second channel.
bool hasSecondTemperature(const Device &device);
// The unit of the humidity slot: the temperature unit for a second temperature, else "%RH".
QString secondChannelUnit(bool secondTemperature, const QString &temperatureUnit);

// "温度&湿度(内置)"-style probe text, or the HDQ-6 Pro's sensor name alone.
QString probeText(const Device &device);
// "UTC +08:00" for codes 0 to 12, "UTC -11:30" for 13 with 30 minutes (24 minus the code
// west). Minutes take two digits; without minutes (or below 1) the text ends in ":00".
// An absent code reads as 0.
QString zoneText(const std::optional<qint64> &timeZone, const std::optional<qint64> &minutes = std::nullopt);
// The stop modes allowed by the settings (key, software, USB), translated.
QString stopText(const DeviceConfig &config);
// "V1.3" of the firmware version; an absent version reads as 0.
QString firmwareText(const DeviceConfig &config);

// ---- samples ------------------------------------------------------------------------------

// What a report prints for one channel of a sample.
enum class SampleState {
    Reading,    // a value to print
    NoValue,    // the logger's "no value" marker: "NC", never printed as a number
    LowBattery, // no value, the record's fault flag set: "NC"
    NoProbe,    // the humidity probe is missing: "--", never printed as a number
    Paused,     // a pause placeholder of the pause-capable models: "暂停"
    Fault,      // any other sample without a value: "故障"
};

// What decides a sample's state, fixed once per reading: a report may hold a million
// samples.
struct SampleRules
{
    double sentinel = 300.0;        // S: a value whose whole part is S or more does not count
    bool fahrenheit = false;        // readings converted to Fahrenheit: their markers too
    bool secondTemperature = false; // the humidity slot carries a temperature
    bool pauseCapable = false;      // the ZI-4 Dad models mark paused intervals

    static SampleRules forDevice(const Device &device);
};

// A value counts when present and its whole part lies below S; it is then a reading unless
// it is a "no value" marker. A value that does not count is named by the record's flags.
SampleState temperatureState(const DeviceDataRecord &record, const SampleRules &rules);
// As the temperature, but a missing probe (±400) is named "--" whatever the flags say.
SampleState humidityState(const DeviceDataRecord &record, const SampleRules &rules);
// The translated word of a state other than Reading (empty for Reading).
QString sampleStateText(SampleState state);

// One channel of a sample as printed: decimal() of a reading, else the state's word.
struct SampleText
{
    SampleState state = SampleState::Reading;
    QString text;

    // Only readings take the alarm colours.
    bool isReading() const { return state == SampleState::Reading; }
    // No value was stored (or it does not count): the word comes from the record's flags.
    bool isMissing() const
    {
        return state == SampleState::LowBattery || state == SampleState::Paused || state == SampleState::Fault;
    }
};
SampleText temperatureText(const DeviceDataRecord &record, const SampleRules &rules);
SampleText humidityText(const DeviceDataRecord &record, const SampleRules &rules);

// "n:<when> <temperature> &<second channel>" of a marked record: readings end with their
// unit (the second channel with secondChannelUnit), other samples print their word; the
// second part is empty without `secondChannel`.
QString markLine(int number, const QString &when, const DeviceDataRecord &mark, const SampleRules &rules,
                 const QString &unit, bool secondChannel);

// Whether a record is one of the marked records (same instant, to the millisecond).
// Asked for every record of a report: the local dates are converted through one
// LocalEpoch, so one object serves one report on one thread.
class MarkedRecords
{
public:
    explicit MarkedRecords(const DeviceDataRecordList &tagRecords);
    bool contains(const DeviceDataRecord &record) const;

private:
    QSet<qint64> m_instants;
    mutable LocalEpoch m_epoch;
};

// ---- statistics ---------------------------------------------------------------------------

// When the first temperature or humidity alarm was raised: the date of the statistics'
// first-alarm record, whatever its values say (an imported reading keeps the date alone),
// so that every report of a reading names the same time. Nothing without a valid date.
std::optional<QDateTime> firstAlarmTime(const std::optional<DeviceDataRecord> &alarmRecord);

// A statistic counts when present, below S and not a "no value" marker; 888.8, the "no
// sample" mark, therefore never does.
bool isFigureValid(const std::optional<float> &value, double sentinel, bool fahrenheitMarkers = false);
// decimalWithUnit of a temperature statistic that counts, else "N/A".
QString temperatureFigure(const std::optional<float> &value, const SampleRules &rules, const QString &unit);
// The same for the humidity slot, in secondChannelUnit.
QString secondFigure(const std::optional<float> &value, const SampleRules &rules, const QString &unit);

// ---- alarm limits -------------------------------------------------------------------------

// The alarm tables' rule: a limit is switched off when it is absent or its whole part is
// the switched-off value, on either side of zero (upper limits hold +S, a written lower
// limit -S).
bool isLimitSwitchedOff(const std::optional<double> &limit, double switchedOffValue);

// The first limits that colour samples beyond them: a limit in use (DeviceConfig::
// isLimitInUse: strictly between -S and S) or else 1000 (upper) / -1000 (lower), which no
// sample passes. Compared at the samples' single precision, so a sample equal to its limit
// is within.
struct ColourLimits
{
    float temperatureHigh = 1000.0f;
    float temperatureLow = -1000.0f;
    float humidityHigh = 1000.0f;
    float humidityLow = -1000.0f;

    static ColourLimits forConfig(const DeviceConfig &config);
};

enum class Band { Within, Above, Below };
// Above the high limit, below the low limit, or within (a value equal to a limit is within).
Band bandOf(float value, float high, float low);

} // namespace ReportValues
