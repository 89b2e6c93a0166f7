#pragma once

#include <QDateTime>

#include <optional>

// The instants of many dates in a row (the records of a reading), exactly as
// QDateTime::toMSecsSinceEpoch() gives them, and much faster for local times.
//
// For a local time Qt asks the C library's mktime(), which looks whether the time-zone file
// has changed at every call when TZ is not set (a stat of /etc/localtime): some microseconds
// a date, most of what archiving a full reading took. The converter takes up a changed zone
// once, when it is made, and then checks the offset of the last date against the zone as
// loaded (localtime_r). A local time near a change of the zone's offset, where it may be
// skipped or come twice, and anything but a local time, is left to Qt.
//
// One converter per run of dates, on one thread.
class LocalEpochConverter
{
public:
    LocalEpochConverter();

    qint64 msecsSinceEpoch(const QDateTime &when);

private:
    bool offsetHolds(qint64 candidateMs, QDate date, QTime time) const;

    std::optional<qint64> m_offsetMs; // local time minus UTC of the last local date, whole seconds
};
