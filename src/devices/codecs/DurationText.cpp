/*
 * Splits a count of seconds into hours, minutes and seconds and prints them in two report formats.
 */
#include "devices/codecs/DurationText.h"

namespace DurationText {

namespace {

// Parts truncate toward zero, so a negative duration gives negative parts.
struct Parts
{
    qint64 hours;
    qint64 minutes;
    qint64 seconds;
};

Parts split(qint64 v)
{
    const qint64 h = v / 3600;
    // Hours are whole multiples of 60 seconds, so v % 60 needs no subtraction first; -3725 gives
    // -1, -2 and -5.
    return {h, (v - h * 3600) / 60, v % 60};
}

} // namespace

QString formatInterval(const std::optional<qint64> &seconds)
{
    if (!seconds)
        return {};
    const Parts p = split(*seconds);
    return QStringLiteral("%1H %2M %3S").arg(p.hours).arg(p.minutes).arg(p.seconds);
}

QString formatDelay(const std::optional<qint64> &seconds)
{
    if (!seconds)
        return {};
    const Parts p = split(*seconds);
    return QStringLiteral("%1H%2M").arg(p.hours).arg(p.minutes);
}

} // namespace DurationText
