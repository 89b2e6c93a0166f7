#pragma once

#include <QString>

// Receives the progress of a record read, on the reading thread.
class DeviceDelegate
{
public:
    virtual ~DeviceDelegate() = default;
    // total: records the read expects; current: records read so far.
    virtual void readDataProgress(qint64 total, qint64 current) = 0;
    // A line about the read besides its count, translated: the logger is being asked again
    // ("no answer, trying again, 3 of 5"). Empty when it no longer holds.
    virtual void readDataNote(const QString &note) { Q_UNUSED(note); }
};
