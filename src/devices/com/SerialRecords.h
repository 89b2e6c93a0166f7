#pragma once

#include "devices/records/DeviceDataRecord.h"

#include <QByteArrayView>

#include <optional>

class DeviceConfig;

// How a serial logger's samples are decoded: what each model stores, the marker values that
// stand for a fault, and the time of the next sample.
struct SerialRecordRules
{
    bool hasHumidity = false;
    // The second channel carries a temperature (converted with the first).
    bool secondIsTemperature = false;
    // The model writes -100.0 (-148.0 in Fahrenheit) into the sample of a faulty probe.
    bool marksProbeFault = false;
    bool fahrenheit = false;
    qint64 interval = 0;
    // After a sample beyond a limit the next one follows in 60 s.
    bool shortenAfterAlarm = false;
    std::optional<float> tempHigh;
    std::optional<float> tempLow;
    std::optional<float> humiHigh;
    std::optional<float> humiLow;

    static SerialRecordRules of(const DeviceConfig &config, bool hasHumidity, bool secondIsTemperature,
                                bool marksProbeFault);

    // 4 bytes with humidity (temperature, then humidity or a second temperature), else 2.
    int recordSize() const { return hasHumidity ? 4 : 2; }
    // The records lying wholly between the group's first byte and its sum byte.
    qsizetype wholeRecordsIn(QByteArrayView groupReply) const;
    // Record `index` of a group reply, decoded and with the fault rules applied. The group
    // must hold it wholly.
    DeviceDataRecord record(QByteArrayView groupReply, qsizetype index, const std::optional<QDateTime> &date) const;
    // Applies the unit conversion and the fault markers: a value that is a marker, or that
    // the logger did not give, is removed and the sample flagged.
    void applyFaultRules(DeviceDataRecord &record) const;
    // The time of the sample after `record`; nothing without a start time.
    std::optional<QDateTime> nextTime(const DeviceDataRecord &record, const std::optional<QDateTime> &time) const;
    // The sample lies above or below one of the limits.
    bool isBeyondLimit(const DeviceDataRecord &record) const;
};
