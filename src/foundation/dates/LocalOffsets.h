#pragma once

#include <QDateTime>
#include <QTimeZone>

// The computer's local offset from UTC at many instants in a row, for loops over the times
// of a data file. Qt asks the C library for each local date, which reads the zone again
// every time: a file system call, seconds for a hundred thousand signatures. The answer is
// the C library's, taken once per stretch between two changes of the zone and used for the
// stretch only when the C library gives it at both its ends as well; elsewhere every instant
// is asked again, so a zone the two read differently only costs speed.
//
// One object per loop; not for use from two threads at once.
class LocalOffsets
{
public:
    LocalOffsets();

    // Seconds east of UTC of the local wall clock at `instant` (invalid: now).
    int at(const QDateTime &instant);
    // The same, asked of the C library every time.
    static int exactAt(const QDateTime &instant);

private:
    QTimeZone m_zone;
    qint64 m_from = 1;
    qint64 m_to = 0;
    int m_offset = 0;
};
