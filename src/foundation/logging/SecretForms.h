#pragma once

#include <QString>
#include <QStringList>

// How a secret may be written in a log line, as a regular-expression pattern that finds it:
// - as it stands, inside anything (a path, a cookie of any name, after "bearer", a thrown
//   error's text, an echoed body);
// - percent-encoded, once or twice, with either case of hex digits, "+" for a space, and any
//   mix of encoded and plain characters (encodeURIComponent leaves some plain, other encoders
//   do not);
// - escaped as JSON and JavaScript strings escape (\uXXXX, \xXX, a backslash before a
//   punctuation character), or as an HTML character reference;
//   encoded forms are looked for where encoders make them: every character but the ASCII
//   letters and digits, which stand as they are;
// - in base64 or base64url (btoa, a Basic authorisation, a token inside a longer encoded
//   value), at any of the three alignments it can have there, plain or percent-encoded; the
//   two or three characters at either end that also hold neighbouring bits go with it.
// A secret of hex digits alone (a digest, a session id) is found in either case.
//
// Not covered: encodings a page would only use to hide the value on purpose (hex of its
// bytes, letters and digits percent-encoded, a cipher), and a secret cut into pieces.
namespace SecretForms {

// Shorter secrets are not looked for: three characters match ordinary words and numbers, and
// masking every "123" would make the log useless without keeping anything hidden.
inline constexpr qsizetype kMinimumLength = 4;

// The pattern for `secret`; empty when it is shorter than kMinimumLength.
QString patternFor(const QString &secret);
// The same secret's forms as plain texts, for when the pattern of a very long secret is more
// than the expression engine takes: as it stands, percent-encoded (upper-case hex, "%20" and
// "+" for a space), JSON with escaped slashes, and base64 at its own alignment.
QStringList plainFormsOf(const QString &secret);

} // namespace SecretForms
