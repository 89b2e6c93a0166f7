#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <vector>

// How a secret may be written in a log line, and how a line is read to find it in every one of
// those forms at once:
// - as it stands, inside anything (a path, a cookie of any name, after "bearer", a thrown
//   error's text, an echoed body);
// - percent-encoded, up to kMaxNesting times (twice is common), with either case of hex digits,
//   "+" for a space, and any mix of encoded and plain characters (encodeURIComponent leaves
//   some plain, other encoders do not);
// - escaped as JSON and JavaScript strings escape (\uXXXX, \xXX, a backslash before a
//   punctuation character), or as an HTML character reference (decimal, hex, and &amp;
//   &lt; &gt; &quot; &apos;); these and percent-encoding also nested in one another;
// - in base64 or base64url (btoa, a Basic authorisation, a token inside a longer encoded
//   value), at each of the three alignments it can have there, plain or percent-encoded; the
//   characters at either end that also hold neighbouring bits go with it (up to three on each
//   side, and the padding). Every alignment of every secret is looked for: a secret of at
//   least kMinimumBytes bytes has at least 4 base64 characters that depend on its bytes
//   alone. For a secret of 4 or 5 bytes those are only 4 to 6 characters, which an unrelated
//   base64 text also holds by chance, about once in 16 million places (64^4): there a few of
//   its characters are masked for nothing, which is the price of finding such a secret at all;
// - a secret of hex digits alone (a digest, a session id) in lower or upper case as well.
//
// A line is read as bytes (UTF-8, escapes decoded to the bytes they stand for), so that a
// secret is found the same way whatever characters it holds; every byte keeps the characters
// of the line it came from, to mask those. The line is read as it stands, and then once for
// every way of decoding it: each kind of escape (percent, backslash, HTML) decoded alone from
// the line as written, and each of those again by each kind, up to kMaxNesting deep (a JSON
// body percent-encoded, a URL percent-encoded twice, an HTML attribute holding JSON). Each
// reading is searched on its own: what one decoding makes is never read by another as part
// of an escape of its own, so that a backslash decoded from "%5C" does not swallow the "&"
// after it, and a secret ending in one is still whole where it was encoded. An ASCII letter
// or digit decoded from an escape counts like the plain one, and "+" like a space: a
// secret's form that no encoder makes may be masked too, never the other way round.
//
// Not covered: encodings a page would only use to hide the value on purpose (hex of its
// bytes, a cipher), a secret cut into pieces, and one whose characters are written in two
// kinds of escape at once. A secret that itself contains escape characters ("%41",
// "\u0041", "&amp;") is found as it stands and in the forms encoders make of it.
namespace SecretForms {

// Shorter secrets are not looked for: three ASCII characters match ordinary words and
// numbers, and masking every "123" would make the log useless without keeping anything
// hidden. Counted in UTF-8 bytes, as a line is read: a password of three Chinese characters
// (nine bytes) or "ab€" (five) is looked for.
inline constexpr qsizetype kMinimumBytes = 4;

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
// The kinds of escape a line may carry: percent-encoding ("%XX"); the backslash escapes of
// JSON and JavaScript (\uXXXX, a pair of them for one character beyond the first plane,
// \xXX, a backslash before punctuation or a character beyond ASCII); HTML references
// (decimal, hex, &amp; &lt; &gt; &quot; &apos;).
enum class Escape { Percent, Backslash, Html };
inline constexpr std::array<Escape, 3> kEveryEscape{Escape::Percent, Escape::Backslash, Escape::Html};
// One pass of one kind over `units` as they stand, into `out`: false when there was none.
bool decodeOnce(const Units &units, Escape escape, Units &out);
// How many decodings one reading of a line may have behind it.
inline constexpr int kMaxNesting = 4;
// Calls `read` with the line as it stands, then with every distinct reading of it (above).
// A reading costs one pass over what it decodes from; each is shorter than that.
void forEachReading(const QString &line, const std::function<void(const Units &)> &read);

// The bytes that find a secret, by how they are looked for.
struct Forms
{
    // The secret as it stands, decoded as a line is, and a hex-only one in either case.
    QList<QByteArray> plain;
    // The characters of each alignment that depend on the secret alone.
    QList<QByteArray> base64;
};
// Nothing for a secret shorter than kMinimumBytes.
Forms formsOf(const QString &secret);

// The characters of base64 and base64url: the edges taken with a base64 form.
bool isBase64Character(uchar byte);

} // namespace SecretForms
