#pragma once

#include <QDateTime>
#include <QTimeZone>

// Milliseconds since the epoch of many dates in a row, for loops over a recording's
// samples. The loggers' dates are in local time, and Qt converts each of them by asking the
// C library, which reads the zone again every time: some 15 µs a date, a second and more
// for a long recording. This converter reads the system zone once and keeps the offset of
// the stretch between two changes of offset that the last date fell in.
//
// The answer is always the one QDateTime::toMSecsSinceEpoch() gives: local times next to a
// change of offset (skipped or repeated) are left to Qt, and every stretch is checked once
// against Qt before it is used, so a zone that Qt and the zone data read differently only
// costs speed. Dates in UTC or at a fixed offset go straight to Qt, which is fast for them.
//
// One object per loop; not for use from two threads at once.
class LocalEpoch
{
public:
    LocalEpoch();

    qint64 msecs(const QDateTime &date);
    // toSecsSinceEpoch(): the milliseconds divided by 1000, as Qt does.
    qint64 secs(const QDateTime &date) { return msecs(date) / 1000; }

private:
    struct Stretch
    {
        // The local milliseconds that map to exactly one instant with `offsetMs`.
        qint64 safeLocalFrom = 0;
        qint64 safeLocalTo = -1;
        qint64 offsetMs = 0;
        bool trusted = false;
    };

    bool findStretch(qint64 localMs, const QDateTime &date);

    QTimeZone m_zone;
    Stretch m_stretch;
};
