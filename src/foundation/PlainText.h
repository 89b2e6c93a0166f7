#pragma once

#include <QChar>
#include <QString>

// Texts from outside the program (imported files, the cloud, names other users chose) shown
// in lists, reports and proposed file names. Characters that steer how text is shown rather
// than being shown are taken out: a right-to-left override in a signer's name turns the
// "[导入]" written after it around, and in a file name makes "\u202Egpj.exe" show as "exe.jpg";
// zero-width and other invisible characters make two different names look the same.
namespace PlainText {

// Whether the code point `c` is such a character: Unicode's controls (Cc) and format
// characters (Cf: the bidirectional marks, embeddings, overrides and isolates, zero-width
// characters, the byte-order mark, tags), the line and paragraph separators, and halves of
// surrogate pairs that stand alone.
bool steersDisplay(char32_t c);

// `text` as it is shown: tabs and line breaks become a space, the other characters that
// steer display are left out.
QString shown(const QString &text);

// `text` with each character that steers display replaced by `replacement` (file names, where
// a character that disappeared would make two names one).
QString replaced(const QString &text, QChar replacement);

} // namespace PlainText
