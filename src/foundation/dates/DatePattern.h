#pragma once

#include <QString>

// Date patterns are stored and chosen in the platform's pattern syntax (the letters of
// Unicode TR35: yyyy-MM-dd, hh:mm:ss a, EEE ...), as the "DateFormat" and "TimeFormat"
// option tables hold them. These helpers turn such a pattern into the syntax of
// QDateTime/QLocale formatting.
namespace DatePattern {

// The Qt format for a platform pattern. Quoted literal text is kept; letters Qt has no
// field for (era, week numbers, zone names ...) are dropped.
QString toQtFormat(const QString &platformPattern);

// Whether the pattern shows words (month or weekday names, AM/PM) rather than numbers only.
bool hasTextFields(const QString &platformPattern);

} // namespace DatePattern
