#pragma once

#include <QString>

// The text fields of a USB logger's settings block as the basic form checks them.
namespace UsbTextRules {

// At most 7 characters, and no more than the 13 bytes of UTF-8 the settings block keeps, so
// that a number the logger would have to cut is refused rather than shortened.
bool fitsTripNumber(const QString &text);
// At most 99 characters and no more than the block's 101 bytes of UTF-8.
bool fitsTripDescription(const QString &text);
// Whether the description holds one of the characters (or "——") the loggers cannot show.
bool hasForbiddenText(const QString &text);
// Exactly 6 characters that take 6 bytes (the block keeps the password in 6 bytes).
bool isDevicePassword(const QString &text);

} // namespace UsbTextRules
