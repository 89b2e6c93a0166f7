#include "foundation/logging/SecretForms.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace {

int hexValue(uchar byte)
{
    if (byte >= '0' && byte <= '9')
        return byte - '0';
    if (byte >= 'a' && byte <= 'f')
        return byte - 'a' + 10;
    if (byte >= 'A' && byte <= 'F')
        return byte - 'A' + 10;
    return -1;
}

// The code point of `count` hex digits at units[at], or -1.
qint64 hexAt(const SecretForms::Units &units, size_t at, size_t count)
{
    if (at + count > units.size())
        return -1;
    qint64 value = 0;
    for (size_t i = 0; i < count; ++i) {
        const int digit = hexValue(units[at + i].byte);
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

// UTF-8 of a code point; a surrogate gets its own three bytes (as a lone one in a QString does
// in unitsOf), which valid text never holds.
int utf8Of(char32_t codePoint, std::array<uchar, 4> &bytes)
{
    if (codePoint < 0x80) {
        bytes[0] = uchar(codePoint);
        return 1;
    }
    if (codePoint < 0x800) {
        bytes[0] = uchar(0xC0 | (codePoint >> 6));
        bytes[1] = uchar(0x80 | (codePoint & 0x3F));
        return 2;
    }
    if (codePoint < 0x10000) {
        bytes[0] = uchar(0xE0 | (codePoint >> 12));
        bytes[1] = uchar(0x80 | ((codePoint >> 6) & 0x3F));
        bytes[2] = uchar(0x80 | (codePoint & 0x3F));
        return 3;
    }
    bytes[0] = uchar(0xF0 | (codePoint >> 18));
    bytes[1] = uchar(0x80 | ((codePoint >> 12) & 0x3F));
    bytes[2] = uchar(0x80 | ((codePoint >> 6) & 0x3F));
    bytes[3] = uchar(0x80 | (codePoint & 0x3F));
    return 4;
}

void appendCodePoint(SecretForms::Units &out, char32_t codePoint, qsizetype from, qsizetype to)
{
    std::array<uchar, 4> bytes{};
    const int count = utf8Of(codePoint, bytes);
    for (int i = 0; i < count; ++i)
        out.push_back({bytes[size_t(i)], from, to});
}

bool isAsciiLetterOrDigit(uchar byte)
{
    return (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
}

bool startsWith(const SecretForms::Units &units, size_t at, const char *text)
{
    const size_t length = std::strlen(text);
    if (at + length > units.size())
        return false;
    for (size_t i = 0; i < length; ++i) {
        if (units[at + i].byte != uchar(text[i]))
            return false;
    }
    return true;
}

// "&#…;" or "&#x…;" at units[at]: the code point and the units it takes, or nothing.
bool numericReference(const SecretForms::Units &units, size_t at, char32_t *codePoint, size_t *length)
{
    size_t i = at + 2;
    const bool hex = i < units.size() && (units[i].byte == 'x' || units[i].byte == 'X');
    if (hex)
        ++i;
    const size_t digitsFrom = i;
    qint64 value = 0;
    int significant = 0;
    for (; i < units.size(); ++i) {
        const int digit = hexValue(units[i].byte);
        if (digit < 0 || (!hex && digit > 9))
            break;
        if (value != 0 || digit != 0)
            ++significant;
        // Leading zeros are allowed in any number; past eight digits it is no character.
        if (significant > 8)
            return false;
        value = value * (hex ? 16 : 10) + digit;
    }
    if (i == digitsFrom || i >= units.size() || units[i].byte != ';' || value > 0x10FFFF)
        return false;
    *codePoint = char32_t(value);
    *length = i + 1 - at;
    return true;
}

struct NamedReference
{
    const char *text;
    uchar character;
};
constexpr std::array<NamedReference, 5> kNamedReferences{
    {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}}};

// One pass of one kind of escape over the units as they stand; true when something was
// decoded. Escapes of the other kinds are left as written.
bool decodeOnce(const SecretForms::Units &in, SecretForms::Escape escape, SecretForms::Units &out)
{
    using SecretForms::Escape;
    // Nothing is copied until the first escape: most lines hold none of a given kind.
    bool changed = false;
    size_t i = 0;
    const auto begin = [&] {
        if (changed)
            return;
        out.clear();
        out.reserve(in.size());
        out.insert(out.end(), in.begin(), in.begin() + qsizetype(i));
        changed = true;
    };
    while (i < in.size()) {
        const uchar byte = in[i].byte;
        if (byte == '%' && escape == Escape::Percent) {
            const qint64 value = hexAt(in, i + 1, 2);
            if (value >= 0) {
                begin();
                out.push_back({uchar(value), in[i].from, in[i + 2].to});
                i += 3;
                changed = true;
                continue;
            }
        } else if (byte == '\\' && escape == Escape::Backslash && i + 1 < in.size()) {
            const uchar next = in[i + 1].byte;
            if (next == 'u') {
                const qint64 unit = hexAt(in, i + 2, 4);
                if (unit >= 0) {
                    // A pair of escaped surrogates is one character, as the JSON reader takes it.
                    begin();
                    const qint64 low = unit >= 0xD800 && unit < 0xDC00 && startsWith(in, i + 6, "\\u") ? hexAt(in, i + 8, 4) : -1;
                    if (low >= 0xDC00 && low < 0xE000) {
                        appendCodePoint(out, char32_t(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00)), in[i].from, in[i + 11].to);
                        i += 12;
                    } else {
                        appendCodePoint(out, char32_t(unit), in[i].from, in[i + 5].to);
                        i += 6;
                    }
                    changed = true;
                    continue;
                }
            } else if (next == 'x') {
                const qint64 value = hexAt(in, i + 2, 2);
                if (value >= 0) {
                    begin();
                    appendCodePoint(out, char32_t(value), in[i].from, in[i + 3].to);
                    i += 4;
                    changed = true;
                    continue;
                }
            } else if (!isAsciiLetterOrDigit(next)) {
                // A backslash before any other character (punctuation, or a character beyond
                // ASCII) stands for that character.
                begin();
                out.push_back({next, in[i].from, in[i + 1].to});
                i += 2;
                changed = true;
                continue;
            }
        } else if (byte == '&' && escape == Escape::Html && i + 1 < in.size()) {
            char32_t codePoint = 0;
            size_t length = 0;
            if (in[i + 1].byte == '#' && numericReference(in, i, &codePoint, &length)) {
                begin();
                appendCodePoint(out, codePoint, in[i].from, in[i + length - 1].to);
                i += length;
                changed = true;
                continue;
            }
            const auto named = std::find_if(kNamedReferences.cbegin(), kNamedReferences.cend(),
                                            [&](const NamedReference &reference) { return startsWith(in, i, reference.text); });
            if (named != kNamedReferences.cend()) {
                const size_t nameLength = std::strlen(named->text);
                begin();
                out.push_back({named->character, in[i].from, in[i + nameLength - 1].to});
                i += nameLength;
                changed = true;
                continue;
            }
        }
        if (changed)
            out.push_back(in[i]);
        ++i;
    }
    return changed;
}

uchar escapeCharacter(SecretForms::Escape escape)
{
    switch (escape) {
    case SecretForms::Escape::Percent:
        return '%';
    case SecretForms::Escape::Backslash:
        return '\\';
    case SecretForms::Escape::Html:
        return '&';
    }
    return 0;
}

bool mayHold(const SecretForms::Units &units, SecretForms::Escape escape)
{
    const uchar introducer = escapeCharacter(escape);
    return std::any_of(units.cbegin(), units.cend(), [introducer](const SecretForms::Unit &unit) { return unit.byte == introducer; });
}

// Two readings that agree byte for byte and character for character are read once. A 64-bit
// fingerprint tells them apart; two different ones share it about once in 10^19 pairs.
quint64 fingerprintOf(const SecretForms::Units &units)
{
    quint64 hash = 14695981039346656037ULL;
    const auto mix = [&hash](quint64 value) {
        hash ^= value;
        hash *= 1099511628211ULL;
    };
    for (const SecretForms::Unit &unit : units) {
        mix(unit.byte);
        mix(quint64(unit.from));
        mix(quint64(unit.to));
    }
    return hash;
}

QByteArray bytesOf(const SecretForms::Units &units)
{
    QByteArray bytes;
    bytes.reserve(qsizetype(units.size()));
    for (const SecretForms::Unit &unit : units)
        bytes.append(char(unit.byte));
    return bytes;
}

bool isHexOnly(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.unicode() < 0x80 && hexValue(uchar(c.unicode())) >= 0;
    });
}

// The base64 characters that depend on the secret's bytes alone, when it starts `offset`
// bytes into a 3-byte group.
QByteArray base64Core(const QByteArray &bytes, int offset, QByteArray::Base64Options options)
{
    const QByteArray encoded = (QByteArray(offset, '\0') + bytes).toBase64(options | QByteArray::OmitTrailingEquals);
    const qsizetype first = (8 * offset + 5) / 6;
    const qsizetype end = (8 * (offset + bytes.size())) / 6;
    return end > first ? encoded.mid(first, end - first) : QByteArray();
}

} // namespace

namespace SecretForms {

Units unitsOf(const QString &text)
{
    Units units;
    units.reserve(size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            appendCodePoint(units, QChar::surrogateToUcs4(unit, text.at(i + 1).unicode()), i, i + 2);
            ++i;
        } else {
            appendCodePoint(units, unit, i, i + 1);
        }
    }
    return units;
}

bool decodeOnce(const Units &units, Escape escape, Units &out)
{
    if (!mayHold(units, escape))
        return false;
    return ::decodeOnce(units, escape, out);
}

void forEachReading(const QString &line, const std::function<void(const Units &)> &read)
{
    // Breadth first: every reading of one more decoding is made from one already read, and
    // each is read whole before any is made from it.
    std::vector<std::pair<Units, int>> pending;
    pending.emplace_back(unitsOf(line), 0);
    // A handful at most on an ordinary line; never more than every path up to kMaxNesting.
    std::vector<quint64> seen;
    for (size_t next = 0; next < pending.size(); ++next) {
        read(pending[next].first);
        const int depth = pending[next].second;
        if (depth >= kMaxNesting)
            continue;
        for (const Escape escape : kEveryEscape) {
            Units decoded;
            if (!decodeOnce(pending[next].first, escape, decoded))
                continue;
            const quint64 fingerprint = fingerprintOf(decoded);
            if (std::find(seen.cbegin(), seen.cend(), fingerprint) != seen.cend())
                continue;
            seen.push_back(fingerprint);
            pending.emplace_back(std::move(decoded), depth + 1);
        }
        // What was read is not read again; only its place in the list stays.
        Units().swap(pending[next].first);
    }
}

Forms formsOf(const QString &secret)
{
    Forms forms;
    const QByteArray asItStands = bytesOf(unitsOf(secret));
    if (asItStands.size() < kMinimumBytes)
        return forms;
    QList<QByteArray> plain{asItStands};
    if (isHexOnly(secret))
        plain << asItStands.toLower() << asItStands.toUpper();
    for (const QByteArray &form : std::as_const(plain)) {
        if (!forms.plain.contains(form))
            forms.plain << form;
    }
    const QByteArray bytes = secret.toUtf8();
    for (const QByteArray::Base64Options options : {QByteArray::Base64Encoding, QByteArray::Base64UrlEncoding}) {
        for (int offset = 0; offset < 3; ++offset) {
            const QByteArray core = base64Core(bytes, offset, options);
            if (!core.isEmpty() && !forms.base64.contains(core))
                forms.base64 << core;
        }
    }
    return forms;
}

bool isBase64Character(uchar byte)
{
    return isAsciiLetterOrDigit(byte) || byte == '+' || byte == '/' || byte == '-' || byte == '_';
}

} // namespace SecretForms
