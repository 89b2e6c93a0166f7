#pragma once

#include "foundation/collections/TRWSafeMethod.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The substring for a valid range that fits the text (in UTF-16 units), else nothing.
std::optional<QString> trw_substringWithRange(const QString &text, TRWRange range);

// The text's UTF-8 bytes with every byte outside `allowed` written as %XX. Gives nothing
// (never the unencoded text) when the text cannot be encoded: an unpaired surrogate.
std::optional<QString> trw_stringByAddingPercentEncodingWithAllowedCharacters(const QString &text,
                                                                              const QByteArray &allowed);

// The characters a URL query may hold as they are: letters, digits and -._~!$&'()*+,;=:@/?
QByteArray trw_URLQueryAllowedCharacters();

// Non-empty and, apart from surrounding white space and line breaks, only decimal digits
// of any script (no sign, no decimal point).
bool trw_isNumber(const QString &text);
// Non-empty and, apart from surrounding white space and line breaks, one decimal integer
// with an optional sign.
bool trw_isInteger(const QString &text);
// The value of a trw_isNumber text, else nothing.
std::optional<double> trw_numberValue(const QString &text);
