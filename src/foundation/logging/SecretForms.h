#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <vector>

// How a secret may be written in a log line, and how a line is read to find it in every one of
// those forms at once:
// - as it stands, inside anything (a path, a cookie of any name, after "bearer", a thrown
//   error's text, an echoed body);
// - percent-encoded, any number of times (twice is common), with either case of hex digits,
//   "+" for a space, and any mix of encoded and plain characters (encodeURIComponent leaves
//   some plain, other encoders do not);
// - escaped as JSON and JavaScript strings escape (\uXXXX, \xXX, a backslash before a
//   punctuation character), or as an HTML character reference (decimal, hex, and &amp;
//   &lt; &gt; &quot; &apos;); these and percent-encoding also nested in one another;
// - in base64 or base64url (btoa, a Basic authorisation, a token inside a longer encoded
//   value), at each of the three alignments it can have there, plain or percent-encoded; the
//   characters at either end that also hold neighbouring bits go with it (up to three on each
//   side, and the padding). Every alignment of every secret is looked for: a secret of at
//   least kMinimumLength characters has at least 4 base64 characters that depend on its bytes
//   alone. For a secret of 4 or 5 bytes those are only 4 to 6 characters, which an unrelated
//   base64 text also holds by chance, about once in 16 million places (64^4): there a few of
//   its characters are masked for nothing, which is the price of finding such a secret at all;
// - a secret of hex digits alone (a digest, a session id) in lower or upper case as well.
//
// A line is read as bytes (UTF-8, escapes decoded to the bytes they stand for), so that a
// secret is found the same way whatever mix of forms it is written in; every byte keeps the
// characters of the line it came from, to mask those. An ASCII letter or digit decoded from
// an escape counts like the plain one, and "+" like a space: a secret's form that no encoder
// makes may be masked too, never the other way round.
//
// Not covered: encodings a page would only use to hide the value on purpose (hex of its
// bytes, a cipher), and a secret cut into pieces. A plain secret that itself contains escape
// characters ("%41", "\u0041", "&amp;") is found as it stands and in the forms encoders
// make of it.
namespace SecretForms {

// Shorter secrets are not looked for: three characters match ordinary words and numbers, and
// masking every "123" would make the log useless without keeping anything hidden.
inline constexpr qsizetype kMinimumLength = 4;

// One byte of a line as it is read, with the characters of the line [from, to) it stands for.
struct Unit
{
    uchar byte;
    qsizetype from;
    qsizetype to;
};
using Units = std::vector<Unit>;

// The text as UTF-8 bytes, each with the UTF-16 positions of its character. A lone surrogate
// is written as its own three bytes, so that one in a secret meets itself in a line.
Units unitsOf(const QString &text);
// Decodes every escape a line may carry (percent, JSON and JavaScript, HTML references),
// again on the result while it still changes, at most kMaxDecodings times. False when there
// was nothing to decode (`units` unchanged).
inline constexpr int kMaxDecodings = 8;
bool decode(Units &units);

// The bytes that find a secret, by how they are looked for.
struct Forms
{
    // The secret as it stands, decoded as a line is, and a hex-only one in either case.
    QList<QByteArray> plain;
    // The characters of each alignment that depend on the secret alone.
    QList<QByteArray> base64;
};
// Nothing for a secret shorter than kMinimumLength.
Forms formsOf(const QString &secret);

// The characters of base64 and base64url: the edges taken with a base64 form.
bool isBase64Character(uchar byte);

} // namespace SecretForms
