#include "foundation/dates/LocalEpoch.h"

#include <ctime>

namespace {

constexpr qint64 kEpochJulianDay = 2440588; // 1970-01-01
constexpr qint64 kMsecsPerDay = 86'400'000;
// Further than any offset has ever jumped at once since 1970, so that with the same offset on
// either side of a date, no other instant can have the same local time.
constexpr time_t kWindowSeconds = 3 * 3600;

std::optional<long> offsetSecondsAt(time_t when, std::tm *local = nullptr)
{
    std::tm fields{};
    if (!localtime_r(&when, &fields))
        return std::nullopt;
    if (local)
        *local = fields;
    return fields.tm_gmtoff;
}

} // namespace

LocalEpochConverter::LocalEpochConverter()
{
    // What mktime() would notice at its next call, once for the whole run.
    tzset();
}

qint64 LocalEpochConverter::msecsSinceEpoch(const QDateTime &when)
{
    if (when.timeSpec() != Qt::LocalTime || !when.isValid())
        return when.toMSecsSinceEpoch();
    const QDate date = when.date();
    const QTime time = when.time();
    // Where time_t and the zone's rules are certain on every platform.
    if (date.year() < 1971 || date.year() > 2037)
        return when.toMSecsSinceEpoch();
    const qint64 local = (date.toJulianDay() - kEpochJulianDay) * kMsecsPerDay + time.msecsSinceStartOfDay();
    if (m_offsetMs && offsetHolds(local - *m_offsetMs, date, time))
        return local - *m_offsetMs;
    const qint64 exact = when.toMSecsSinceEpoch();
    const qint64 offset = local - exact;
    m_offsetMs = offset % 1000 == 0 ? std::optional<qint64>(offset) : std::nullopt;
    return exact;
}

// Whether `candidateMs` is the one instant whose local time is `date` `time`: it shows that
// local time, and the offset is the same some hours either side of it.
bool LocalEpochConverter::offsetHolds(qint64 candidateMs, QDate date, QTime time) const
{
    if (candidateMs < 0)
        return false;
    const time_t seconds = time_t(candidateMs / 1000);
    std::tm local{};
    const std::optional<long> offset = offsetSecondsAt(seconds, &local);
    if (!offset || qint64(*offset) * 1000 != *m_offsetMs)
        return false;
    if (local.tm_year + 1900 != date.year() || local.tm_mon + 1 != date.month() || local.tm_mday != date.day()
        || local.tm_hour != time.hour() || local.tm_min != time.minute() || local.tm_sec != time.second())
        return false;
    return offsetSecondsAt(seconds - kWindowSeconds) == offset && offsetSecondsAt(seconds + kWindowSeconds) == offset;
}
