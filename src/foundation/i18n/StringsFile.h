#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

// One translation table: the program's source text to its translation.
using StringsTable = QHash<QString, QString>;

// Reads a strings table in the platform's text format:
//
//     /* comment */   // comment
//     "源文本" = "translation";
//     "键";                        (a lone key maps to itself)
//
// Quoted texts take the escapes \" \\ \n \t \r \a \b \f \v, \Uxxxx (one to four hex digits,
// UTF-16 code units, so a pair of them spells a character beyond the BMP) and octal \ooo;
// any other escaped character stands for itself. Keys and values may also be written
// unquoted when they consist of letters, digits and _$+/:.- only. The file is UTF-8, or
// UTF-16 / UTF-32 when it starts with a byte-order mark.
//
// Any error rejects the whole file, so a typo can never silently drop the entries after it;
// *error then names the line and the fault. A later duplicate of a key wins.
std::optional<StringsTable> parseStringsFile(const QByteArray &data, QString *error = nullptr);
