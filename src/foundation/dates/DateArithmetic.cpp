/*
 * Moves dates by calendar or elapsed units. A date carrying a recording's clock has its hours,
 * minutes and seconds added by that clock; its years, months and days join the path of ordinary
 * dates, which works on the wall-clock form. An invalid date comes back as it is.
 */
#include "foundation/dates/DateArithmetic.h"

#include "foundation/dates/RecordingClock.h"

QDateTime dateByAdd(const QDateTime &date, qint64 value, quint64 unit)
{
    if (!date.isValid())
        return date;
    // A recording's times stay on its clock: a day later is the same wall time on it.
    if (RecordingClock::carriesClock(date)) {
        const RecordingClock clock = RecordingClock::of(date);
        switch (unit) {
        case DateUnitYear:
        case DateUnitMonth:
        case DateUnitDay:
            // Leaves the switch for the calendar steps below; the other units have all returned by
            // then.
            break;
        case DateUnitHour:
            return clock.addSeconds(date, value * 3600);
        case DateUnitMinute:
            return clock.addSeconds(date, value * 60);
        case DateUnitSecond:
            return clock.addSeconds(date, value);
        default:
            return date;
        }
    }
    const QDateTime local = RecordingClock::wallClockOf(date);
    switch (unit) {
    case DateUnitYear:
        return local.addYears(int(value));
    case DateUnitMonth:
        return local.addMonths(int(value));
    case DateUnitDay:
        return local.addDays(value);
    case DateUnitHour:
        return local.addSecs(value * 3600);
    case DateUnitMinute:
        return local.addSecs(value * 60);
    case DateUnitSecond:
        return local.addSecs(value);
    default:
        return date;
    }
}

QDateTime subtractHours(qint64 hours, const QDateTime &date)
{
    return date.addSecs(-hours * 3600);
}

QDateTime subtractHours(qint64 hours, qint64 minutes, const QDateTime &date)
{
    // Both parts are taken off: 1 hour and 30 minutes give -3600 - 1800 = -5400 seconds.
    return date.addSecs(-hours * 3600 - minutes * 60);
}
