#pragma once

#include <QDateTime>

// Calendar units as the platform's calendar numbers them.
enum DateUnit : quint64 {
    DateUnitYear = 4,
    DateUnitMonth = 8,
    DateUnitDay = 16,
    DateUnitHour = 32,
    DateUnitMinute = 64,
    DateUnitSecond = 128,
};

// The date plus value units in the current calendar and time zone, or on the date's own
// clock when it carries one (RecordingClock). Years, months and days keep the wall-clock
// time (a month back from 31 March is 29 February in a leap year); hours, minutes and
// seconds are elapsed time. Any other unit gives the date unchanged.
QDateTime dateByAdd(const QDateTime &date, qint64 value, quint64 unit);

// The date minus hours (and minutes) of elapsed time.
QDateTime subtractHours(qint64 hours, const QDateTime &date);
QDateTime subtractHours(qint64 hours, qint64 minutes, const QDateTime &date);
