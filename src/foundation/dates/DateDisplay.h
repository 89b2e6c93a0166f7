#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <functional>

// How dates are shown and written as text. Everything is in the computer's current time
// zone. The display forms use the date pattern the user chose in the preferences (the
// setting "dateFormat", an index into the "DateFormat" option table), read on every call.

// The "DateFormat" option table belongs to the device layer, which installs its look-up at
// start-up (an empty text for an unknown choice). Without it every choice reads as
// "yyyy-MM-dd".
using DatePatternLookup = std::function<QString(int choice)>;
void setDatePatternLookup(DatePatternLookup lookup);

// The chosen date pattern; the table's first pattern when the setting names no entry.
QString userDatePattern();

// Date and time for display: the chosen date pattern + " HH:mm:ss".
QString format(const QDateTime &date);
// The same text as format(); the zone is not used.
QString formatWithTimeZone(const QDateTime &date, const QTimeZone &timeZone);
// The date alone in the chosen pattern.
QString formatDate(const QDateTime &date);
// The time of day, "HH:mm:ss".
QString formatTime(const QDateTime &date);
// The date in the given pattern (platform syntax); the preferences show examples with it.
QString formatDate(const QDateTime &date, const QString &pattern);
QString formatTime(const QDateTime &date, const QString &pattern);
// "yyyy.MM.dd HH:mm:ss".
QString formatyyyyMMdd_HH_mm_ss(const QDateTime &date);
// "yyyy-MM-dd'T'HH:mm:ss", no zone: the machine form of data files and cloud records.
QString formatGeneralData(const QDateTime &date);
// The computer's offset from UTC at that date: "UTC +08:00", "UTC -03:30", "UTC +00:00".
QString getTimeZoneString(const QDateTime &date);
