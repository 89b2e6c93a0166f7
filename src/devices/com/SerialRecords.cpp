/*
 * Decodes the samples of a serial logger's group reply and derives the time of each following
 * sample. The logger's settings are first reduced to a set of rules; a record is then cut from the
 * reply, converted to the logger's unit and stripped of marker values. The next time depends on
 * that finished record, because a value beyond a limit can shorten the step, so times are chained
 * from sample to sample.
 */
#include "devices/com/SerialRecords.h"

#include "devices/DeviceConfig.h"
#include "devices/records/SampleMarkers.h"
#include "devices/statistics/TemperatureUnit.h"
#include "foundation/dates/DateArithmetic.h"

namespace {

// Serial switch code "on".
constexpr qint64 kSwitchOn = 19;
// The interval after an alarm on loggers that shorten it.
constexpr qint64 kShortenedInterval = 60;
// "No value" in a raw sample field.
constexpr uchar kNoValue[2] = {0x22, 0xB8}; // 8888

float toFahrenheit(float celsius)
{
    return static_cast<float>(TemperatureUnit::fahrenheitFromCelsius(static_cast<double>(celsius)));
}

// Of the loggers' markers, -100.0 (-148.0 converted) stands for a faulty probe on the models
// that use it and is a reading on the others; -1000.0 is no reading on every model.
bool isProbeFault(const std::optional<float> &value, bool fahrenheit)
{
    if (!value || !SampleMarkers::isNoValue(*value, fahrenheit))
        return false;
    const float marker = fahrenheit ? toFahrenheit(-100.0f) : -100.0f;
    // In Fahrenheit the marker is -100 * 1.8 + 32 = -148.0. The tolerance absorbs float rounding
    // and stays below one tenth of a degree.
    return qAbs(*value - marker) < 0.05f;
}

// Leaves the probe marker out, so a model that does not mark faults keeps -100.0 as a reading.
bool isNoReading(const std::optional<float> &value, bool fahrenheit)
{
    return value && SampleMarkers::isNoValue(*value, fahrenheit) && !isProbeFault(value, fahrenheit);
}

std::optional<float> single(const std::optional<double> &value)
{
    return value ? std::optional<float>(static_cast<float>(*value)) : std::nullopt;
}

// A missing value or limit is never beyond, and neither is a value equal to the limit.
bool above(const std::optional<float> &value, const std::optional<float> &limit)
{
    return value && limit && *value > *limit;
}

bool below(const std::optional<float> &value, const std::optional<float> &limit)
{
    return value && limit && *value < *limit;
}

} // namespace

SerialRecordRules SerialRecordRules::of(const DeviceConfig &config, bool hasHumidity, bool secondIsTemperature,
                                        bool marksProbeFault)
{
    SerialRecordRules rules;
    rules.hasHumidity = hasHumidity;
    rules.secondIsTemperature = secondIsTemperature;
    rules.marksProbeFault = marksProbeFault;
    rules.fahrenheit = config.TempUnits == DeviceConfig::SerialFahrenheit;
    rules.interval = config.Interval.value_or(0);
    // Only intervals over 60 s qualify: with 30 s, the switch to 60 s would lengthen the step.
    rules.shortenAfterAlarm = rules.interval > kShortenedInterval && config.IntervalShortened == kSwitchOn;
    rules.tempHigh = single(config.TempAlarmHigh1);
    rules.tempLow = single(config.TempAlarmLow1);
    rules.humiHigh = single(config.HumiAlarmHigh);
    rules.humiLow = single(config.HumiAlarmLow);
    return rules;
}

qsizetype SerialRecordRules::wholeRecordsIn(QByteArrayView groupReply) const
{
    // One leading byte and the sum byte frame the records.
    const qsizetype payload = groupReply.size() - 2;
    // Division drops an incomplete last record: a 16-byte reply with 4-byte records has 14 payload
    // bytes and gives 3. Replies of two bytes or fewer give 0.
    return payload > 0 ? payload / recordSize() : 0;
}

DeviceDataRecord SerialRecordRules::record(QByteArrayView groupReply, qsizetype index,
                                           const std::optional<QDateTime> &date) const
{
    // The 1 skips the leading byte, so record 2 of 4-byte records starts at offset 9. Nothing here
    // checks the index; it must be below wholeRecordsIn().
    const auto *at = reinterpret_cast<const uchar *>(groupReply.data()) + 1 + index * recordSize();
    // A 2-byte sample has a temperature only: its humidity half reads as "no value".
    const uchar bytes[4] = {at[0], at[1], hasHumidity ? at[2] : kNoValue[0], hasHumidity ? at[3] : kNoValue[1]};
    DeviceDataRecord sample;
    sample.fromComByte(bytes, date);
    applyFaultRules(sample);
    return sample;
}

void SerialRecordRules::applyFaultRules(DeviceDataRecord &record) const
{
    // Conversion comes first because the marker tests below expect converted values. A second call
    // on the same record would convert it again.
    if (fahrenheit && record.Temperature)
        record.Temperature = toFahrenheit(*record.Temperature);
    const bool secondConverted = secondIsTemperature && fahrenheit;
    if (secondConverted && record.Humidity)
        record.Humidity = toFahrenheit(*record.Humidity);

    // Only the marker values themselves are markers: -100.4 degrees is a reading.
    const bool faulty = marksProbeFault && isProbeFault(record.Temperature, fahrenheit);
    if (faulty || isNoReading(record.Temperature, fahrenheit) || !record.Temperature) {
        record.isLowBattery = true;
        record.Temperature.reset();
    }
    if (hasHumidity && !secondIsTemperature) {
        if ((record.Humidity && SampleMarkers::isNoValue(*record.Humidity)) || !record.Humidity) {
            record.isLowBattery = true;
            record.Humidity.reset();
        }
    }
    if (secondIsTemperature) {
        // A fault found in the first temperature removes the second one too, which is why it was
        // determined before the first was reset.
        if (faulty || isNoReading(record.Humidity, secondConverted) || !record.Humidity) {
            record.isLowBattery = true;
            record.Humidity.reset();
        }
    }
}

bool SerialRecordRules::isBeyondLimit(const DeviceDataRecord &record) const
{
    if (above(record.Temperature, tempHigh) || below(record.Temperature, tempLow))
        return true;
    return hasHumidity && (above(record.Humidity, humiHigh) || below(record.Humidity, humiLow));
}

std::optional<QDateTime> SerialRecordRules::nextTime(const DeviceDataRecord &record,
                                                     const std::optional<QDateTime> &time) const
{
    if (!time)
        return std::nullopt;
    // With a 600 s interval, a sample beyond a limit is followed after 60 s, others after 600 s.
    // Values removed as markers cannot trigger this.
    const qint64 step = shortenAfterAlarm && isBeyondLimit(record) ? kShortenedInterval : interval;
    return dateByAdd(*time, step, DateUnitSecond);
}
