#pragma once

#include "foundation/store/StoreEntities.h"

#include <QDateTime>
#include <QString>

class Device;

// The stored data set of one reading: the archives of the logger object, its settings and
// statistics, and the summary values the history list shows.
struct ReadingFacts
{
    QString logid;
    QDateTime savedAt;
    // The records the stored data set says were promised (see ReadExpectation).
    qint64 recordCount = 0;
    // The read stopped before the end of the recording.
    bool partial = false;
    // The run whose audit entries belong to the reading.
    QString loginid;
};

// Builds the row for `device` (which gets the data set's logName when it has none). Empty
// archives mean the reading could not be archived; the caller refuses to store that.
DeviceLog readingDataSet(Device &device, const ReadingFacts &facts);

// The extremes the history list shows: the summary values only ever hold real readings,
// never the marks of missing values or unused limits.
namespace ReadingExtremes {
std::optional<float> maxTemp(const std::optional<float> &value, double limit);
std::optional<float> minTemp(const std::optional<float> &value, double limit);
std::optional<float> maxHumi(const std::optional<float> &value, double limit);
std::optional<float> minHumi(const std::optional<float> &value);
} // namespace ReadingExtremes
