#pragma once

#include <QString>

// How a secret may be written in a log line, as a regular-expression pattern that finds it:
// - as it stands, inside anything (a path, a cookie of any name, after "bearer", a thrown
//   error's text, an echoed body);
// - percent-encoded, once or twice, with either case of hex digits, "+" for a space, and any
//   mix of encoded and plain characters (encodeURIComponent leaves some plain, other encoders
//   do not);
// - escaped as JSON and JavaScript strings escape (\uXXXX, \xXX, a backslash before a
//   punctuation character), or as an HTML character reference;
// - in base64 or base64url (btoa, a Basic authorisation, a token inside a longer encoded
//   value), at any of the three alignments it can have there, plain or percent-encoded; the
//   two or three characters at either end that also hold neighbouring bits go with it.
// A secret of hex digits alone (a digest, a session id) is found in either case.
//
// Not covered: encodings a page would only use to hide the value on purpose (hex of its
// bytes, a cipher), and a secret cut into pieces.
namespace SecretForms {

// Shorter secrets are not looked for: three characters match ordinary words and numbers, and
// masking every "123" would make the log useless without keeping anything hidden.
inline constexpr qsizetype kMinimumLength = 4;

// The pattern for `secret`; empty when it is shorter than kMinimumLength.
QString patternFor(const QString &secret);

} // namespace SecretForms
