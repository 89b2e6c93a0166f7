#pragma once

#include "devices/DeviceConfig.h"
#include "devices/records/DeviceDataRecord.h"

#include <QString>
#include <QStringList>

#include <optional>

class Device;

// The value texts every report prints alike (PDF and spreadsheet): the unit, the "N/A" of a
// value that does not count, the words of samples without a reading, the limits that
// colour a sample, and the marked samples. Which sample values are "no value" or "no probe"
// is decided by SampleMarkers, never here.
namespace ReportValues {

// Printed untranslated wherever a value does not count.
inline QString notAvailable()
{
    return QStringLiteral("N/A");
}

// The temperature unit name: the USB unit table's name of TempUnits, or the serial table's
// when the USB table has none. An absent code counts as 0.
QString temperatureUnit(const DeviceConfig &config);

// "%0.1f" of the value, as the reports print every reading, limit and statistic.
QString decimal(double value);
// decimal(value) followed by the unit text.
QString decimalWithUnit(double value, const QString &unit);

// ---- statistics --------------------------------------------------------------------------

// A statistic counts when present and below the bound (DeviceConfig::limitSentinel(): 300,
// or 400 for protocol generations 1 to 3); 888.8, the "no sample" mark, therefore never does.
bool isStatisticValid(const std::optional<float> &value, double bound);
// decimalWithUnit of a valid statistic, else "N/A".
QString statisticText(const std::optional<float> &value, double bound, const QString &unit);

// ---- alarm limits ------------------------------------------------------------------------

// A limit of the alarm table is switched off when it is absent or its whole part is the
// switched-off value, on either side of zero (upper limits hold +S, a written lower limit -S).
bool isLimitSwitchedOff(const std::optional<double> &limit, double switchedOffValue);

// The limits that colour samples beyond them. A limit takes part when it is present and its
// whole part lies below S; otherwise the colour limit is 1000 (upper) or -1000 (lower), which
// no sample passes.
struct ColourLimits
{
    double temperatureHigh = 1000.0;
    double temperatureLow = -1000.0;
    double humidityHigh = 1000.0;
    double humidityLow = -1000.0;

    static ColourLimits forConfig(const DeviceConfig &config);
};

enum class Band { Within, Above, Below };
// Above the high limit, below the low limit, or within (a value equal to a limit is within).
Band bandOf(float value, double high, double low);

// ---- samples -----------------------------------------------------------------------------

// What one channel of one sample prints.
struct SampleText
{
    enum class Kind {
        Reading,   // the value, "%0.1f"
        NoValue,   // the logger's "no value" marker: "NC"
        NoProbe,   // the humidity probe is missing: "--"
        Missing,   // no value stored: "NC" (fault flag), "暂停" (pause) or "故障"
    };
    Kind kind = Kind::Reading;
    QString text;

    // Only readings may take the alarm colours.
    bool isReading() const { return kind == Kind::Reading; }
};

// The temperature of a record: its reading, "NC" for a no-value marker, or the word of a
// missing value.
SampleText temperatureText(const Device &device, const DeviceDataRecord &record);
// The second channel (humidity, or a second temperature): as the temperature, and "--" for
// a missing humidity probe.
SampleText humidityText(const Device &device, const DeviceDataRecord &record);
// The word of a channel without a stored value: "NC" for a record with the fault flag, "暂停"
// for a pause record of the pause-capable models, "故障" otherwise (translated).
QString missingValueWord(const Device &device, const DeviceDataRecord &record);

// Whether the record is one of the marked records (same instant, to the millisecond).
class MarkedRecords
{
public:
    explicit MarkedRecords(const DeviceDataRecordList &tagRecords);
    bool contains(const DeviceDataRecord &record) const;

private:
    QList<qint64> m_instants;
};

// ---- texts -------------------------------------------------------------------------------

// The format with each "%@" replaced by the next argument, in one pass (an argument that
// itself holds "%@" stays as it is); missing arguments leave their "%@" empty.
QString fillPlaceholders(const QString &format, const QStringList &arguments);

} // namespace ReportValues
