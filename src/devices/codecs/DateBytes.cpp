/*
 * Converts between the loggers' seven-byte dates and QDateTime. The readers check that the field
 * lies in the buffer, pick out their bytes and end in loggerDate, which validates the parts and
 * places them on a clock. The writer goes the other way, from the date's wall-clock reading to
 * single bytes. A failed read gives nullopt, and a write that cannot be done leaves the buffer as
 * it was.
 */
#include "devices/codecs/DateBytes.h"

#include "foundation/dates/RecordingClock.h"

#include <QDate>
#include <QTime>

namespace DateBytes {

namespace {

// On `clock`, or on the clock of the reading itself when there is none.
std::optional<QDateTime> loggerDate(int year, int month, int day, int hour, int minute, int second,
                                    const RecordingClock *clock)
{
    // Every field must be what a strict "yyyyMMddHHmmss" parse accepts.
    if (month > 99 || day > 99 || hour > 99 || minute > 99 || second > 99)
        return std::nullopt;
    // QDate and QTime reject what the two-digit check lets through, such as month 13, 30 February
    // or second 60.
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const QDateTime result =
        clock ? clock->at(date, time) : RecordingClock::forFirstReading(date, time).at(date, time);
    if (!result.isValid())
        return std::nullopt;
    return result;
}

quint8 dateByteAt(QByteArrayView buf, qsizetype at)
{
    return static_cast<quint8>(buf[at]);
}

bool dateFits(QByteArrayView buf, qsizetype at)
{
    // The size is signed, so a buffer shorter than seven bytes gives a negative limit that no
    // offset from 0 up can meet.
    return at >= 0 && at <= buf.size() - 7;
}

std::optional<QDateTime> usbDate(QByteArrayView buf, qsizetype at, const RecordingClock *clock)
{
    if (!dateFits(buf, at))
        return std::nullopt;
    // Bytes 24, 2, 3, 13, 8, 30, 0 give 13 February 2024, 08:30:00; the 3 is the weekday and is
    // skipped.
    return loggerDate(2000 + dateByteAt(buf, at), dateByteAt(buf, at + 1), dateByteAt(buf, at + 3),
                      dateByteAt(buf, at + 4), dateByteAt(buf, at + 5), dateByteAt(buf, at + 6), clock);
}

} // namespace

std::optional<QDateTime> initWithBytes(QByteArrayView buf, qsizetype at)
{
    return usbDate(buf, at, nullptr);
}

std::optional<QDateTime> initWithBytes(QByteArrayView buf, qsizetype at, const RecordingClock &clock)
{
    return usbDate(buf, at, &clock);
}

std::optional<QDateTime> initWithComBytes(QByteArrayView buf, qsizetype at)
{
    if (!dateFits(buf, at))
        return std::nullopt;
    // Bytes 0x07 and 0xE8 give 7 * 256 + 232 = 2024.
    const int year = (dateByteAt(buf, at) << 8) | dateByteAt(buf, at + 1);
    if (year < 1000 || year > 9999)
        return std::nullopt;
    return loggerDate(year, dateByteAt(buf, at + 2), dateByteAt(buf, at + 3), dateByteAt(buf, at + 4),
                      dateByteAt(buf, at + 5), dateByteAt(buf, at + 6), nullptr);
}

void toBytes(const std::optional<QDateTime> &date, QByteArray &buf, qsizetype at)
{
    if (!date || !date->isValid() || !dateFits(buf, at))
        return;
    const QDateTime local = RecordingClock::wallClockOf(*date);
    const QDate d = local.date();
    const QTime t = local.time();
    // One byte holds the years 2000 to 2255, the range usbDate can read back.
    buf[at] = static_cast<char>((d.year() - 2000) & 0xFF);
    buf[at + 1] = static_cast<char>(d.month());
    // Qt counts Monday as 1 and Sunday as 7, so the remainder turns Sunday into 0 and then 1,
    // while Saturday goes from 6 to 7.
    buf[at + 2] = static_cast<char>(d.dayOfWeek() % 7 + 1);
    buf[at + 3] = static_cast<char>(d.day());
    buf[at + 4] = static_cast<char>(t.hour());
    buf[at + 5] = static_cast<char>(t.minute());
    buf[at + 6] = static_cast<char>(t.second());
}

} // namespace DateBytes
