#pragma once

#include <QString>

// The whole number a parameter field of the second picker holds, as confirmation reads it:
// a text with a full stop is a decimal number (sign, digits, point, digits, an optional
// exponent) whose fraction is cut off toward zero, any other text an optionally signed
// integer. ASCII digits only and no spaces anywhere; whatever is not such a number counts
// as 0, and so does a number beyond the 64-bit range.
qint64 presetFieldNumber(const QString &text);
