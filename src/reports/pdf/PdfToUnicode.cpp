/*
 * Rewrites a PDF ToUnicode map so that text copied from the document gives the characters that
 * were drawn, not others that share their glyphs. DrawnCharacters gathers the code points of the
 * drawn texts, and its drawnFor finds the drawn one behind a glyph. withDrawnCharacters walks the
 * map line by line and passes each destination it recognizes through a callback of that shape.
 * Texts should be added before the map is rewritten, since an answer covers only what has been
 * added so far.
 */
#include "reports/pdf/PdfToUnicode.h"

#include <QList>
#include <QRegularExpression>
#include <QString>

#include <optional>

namespace PdfToUnicode {

DrawnCharacters::DrawnCharacters(const QFont &face)
    : m_face(QRawFont::fromFont(face))
{
}

void DrawnCharacters::add(QStringView text)
{
    // Called for every text of every record row: the digits and letters that fill most of
    // them are settled without hashing.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit < m_seenAscii.size()) {
            if (m_seenAscii[unit])
                continue;
            m_seenAscii[unit] = true;
        }
        char32_t c = unit;
        // A surrogate pair becomes one code point and its second half is skipped: D83D DE00 is
        // stored as 1F600. A surrogate without its partner is kept as it stands.
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(unit, text[++i].unicode());
        if (!m_drawn.contains(c)) {
            m_drawn.insert(c);
            // Only a new character makes the glyph map stale, so repeated text never costs a
            // rebuild.
            m_byGlyphStale = true;
        }
    }
}

// Returns 0 when there is no single glyph to compare: an unusable face, or a character that gives
// none or several. Glyph 0 is also the font's missing-glyph entry, so callers treat both cases
// alike.
quint32 DrawnCharacters::glyphOf(char32_t codePoint) const
{
    if (!m_face.isValid())
        return 0;
    const QList<quint32> glyphs = m_face.glyphIndexesForString(QString::fromUcs4(&codePoint, 1));
    return glyphs.size() == 1 ? glyphs.constFirst() : 0;
}

char32_t DrawnCharacters::drawnFor(char32_t codePoint) const
{
    // A character that was itself drawn stays, even when another drawn one shares its glyph.
    if (m_drawn.contains(codePoint))
        return codePoint;
    // The reverse map is rebuilt only on the first query after a new character, which changes
    // members although the method is const. If several drawn characters share a glyph, the lowest
    // code point wins, whatever order the set is walked in. Example: if only U+2126 was drawn and
    // U+03A9 has the same glyph, asking for U+03A9 gives U+2126.
    if (m_byGlyphStale) {
        m_byGlyph.clear();
        for (char32_t c : m_drawn) {
            const quint32 glyph = glyphOf(c);
            if (glyph == 0)
                continue;
            auto it = m_byGlyph.find(glyph);
            if (it == m_byGlyph.end())
                m_byGlyph.insert(glyph, c);
            else if (c < *it)
                *it = c;
        }
        m_byGlyphStale = false;
    }
    const quint32 glyph = glyphOf(codePoint);
    return glyph == 0 ? codePoint : m_byGlyph.value(glyph, codePoint);
}

namespace {

// A destination of the map: UTF-16BE code units in hexadecimal.
std::optional<QString> decodeDestination(QByteArrayView hex)
{
    // Each UTF-16 unit takes four digits, so any other length cannot be split into units.
    if (hex.isEmpty() || hex.size() % 4 != 0)
        return std::nullopt;
    QString text;
    for (qsizetype i = 0; i < hex.size(); i += 4) {
        bool ok = false;
        const ushort unit = hex.sliced(i, 4).toByteArray().toUShort(&ok, 16);
        if (!ok)
            return std::nullopt;
        text.append(QChar(unit));
    }
    return text;
}

QByteArray encodeDestination(const QString &text)
{
    QByteArray hex;
    for (QChar unit : text)
        hex += QByteArray::number(unit.unicode(), 16).rightJustified(4, '0').toUpper();
    return hex;
}

// The destination with each code point passed through drawnFor; the same bytes when none
// changes or the destination is not well formed.
QByteArray mapDestination(const QByteArray &hex, const std::function<char32_t(char32_t)> &drawnFor)
{
    const std::optional<QString> text = decodeDestination(hex);
    if (!text)
        return hex;
    // Without a change the original bytes are returned, so re-encoding cannot alter the case of
    // their digits.
    bool changed = false;
    QString mapped;
    for (const uint point : text->toUcs4()) {
        const char32_t drawn = drawnFor(char32_t(point));
        changed = changed || drawn != point;
        mapped += QString::fromUcs4(&drawn, 1);
    }
    return changed ? encodeDestination(mapped) : hex;
}

QByteArray mapTokens(const QByteArray &destinations, const std::function<char32_t(char32_t)> &drawnFor)
{
    static const QRegularExpression token(QStringLiteral("<([0-9A-Fa-f]+)>"));
    // Latin-1 turns each byte into one character, so match positions in the text are also valid
    // offsets into destinations.
    const QString text = QString::fromLatin1(destinations);
    QByteArray out;
    qsizetype from = 0;
    for (auto it = token.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out += destinations.mid(from, m.capturedStart() - from);
        out += '<' + mapDestination(m.captured(1).toLatin1(), drawnFor) + '>';
        from = m.capturedEnd();
    }
    out += destinations.mid(from);
    return out;
}

// "<first> <last> <dst>" names first → dst, first+1 → dst+1 and so on. When any of those
// changes, the range is written with one destination per code instead; a range whose
// destination is more than one code unit is left as it is.
QByteArray mapCountingRange(uint first, uint last, const QByteArray &destination,
                            const std::function<char32_t(char32_t)> &drawnFor)
{
    const std::optional<QString> start = decodeDestination(destination);
    // An empty result tells the caller to keep the line. Testing last < first before subtracting
    // matters because the unsigned difference would wrap.
    if (!start || start->size() != 1 || last < first || last - first > 0xFFFF)
        return {};
    const char16_t base = start->at(0).unicode();
    QList<QByteArray> each;
    bool changed = false;
    for (uint code = first; code <= last; ++code) {
        // For codes 3 to 5 and destination 0041 the units are 0041, 0042 and 0043. If drawnFor
        // turns 0042 into 0392, the result is [<0041> <0392> <0043>]; the codes stay implied by
        // position, so unchanged units must be listed too.
        const char16_t unit = char16_t(base + (code - first));
        const char32_t drawn = drawnFor(unit);
        changed = changed || drawn != unit;
        each.append('<' + encodeDestination(QString::fromUcs4(&drawn, 1)) + '>');
    }
    if (!changed)
        return {};
    return '[' + each.join(' ') + ']';
}

} // namespace

QByteArray withDrawnCharacters(const QByteArray &cmap, const std::function<char32_t(char32_t)> &drawnFor)
{
    // Lines of a range section: "<first> <last> [<dst> ...]" or "<first> <last> <dst>"; of a
    // character section: "<code> <dst>". Only destinations change.
    static const QRegularExpression range(
        QStringLiteral(R"re(^(\s*<([0-9A-Fa-f]+)>\s*<([0-9A-Fa-f]+)>\s*)(.*?)(\s*)$)re"));
    static const QRegularExpression counting(QStringLiteral(R"re(^<([0-9A-Fa-f]+)>$)re"));
    static const QRegularExpression single(QStringLiteral(R"re(^(\s*<[0-9A-Fa-f]+>\s*)(<[0-9A-Fa-f]+>.*)$)re"));
    enum class Section { None, Ranges, Chars } section = Section::None;
    QList<QByteArray> lines = cmap.split('\n');
    bool changed = false;
    for (QByteArray &line : lines) {
        const QByteArray trimmed = line.trimmed();
        // The section's entry count stands before the keyword, as in "2 beginbfrange", so only the
        // end of the line is compared.
        if (trimmed.endsWith("beginbfrange")) {
            section = Section::Ranges;
            continue;
        }
        if (trimmed.endsWith("beginbfchar")) {
            section = Section::Chars;
            continue;
        }
        if (trimmed == "endbfrange" || trimmed == "endbfchar") {
            section = Section::None;
            continue;
        }
        QByteArray mapped = line;
        if (section == Section::Ranges) {
            const auto m = range.match(QString::fromLatin1(line));
            if (!m.hasMatch())
                continue;
            const QByteArray rest = m.captured(4).toLatin1();
            if (rest.startsWith('[')) {
                // The source codes and the trailing white space, a carriage return included, are
                // put back as they were.
                mapped = m.captured(1).toLatin1() + mapTokens(rest, drawnFor) + m.captured(5).toLatin1();
            } else if (const auto c = counting.match(QString::fromLatin1(rest)); c.hasMatch()) {
                const QByteArray each = mapCountingRange(m.captured(2).toUInt(nullptr, 16),
                                                         m.captured(3).toUInt(nullptr, 16), c.captured(1).toLatin1(),
                                                         drawnFor);
                if (!each.isEmpty())
                    mapped = m.captured(1).toLatin1() + each + m.captured(5).toLatin1();
            }
        } else if (section == Section::Chars) {
            const auto m = single.match(QString::fromLatin1(line));
            if (m.hasMatch())
                mapped = m.captured(1).toLatin1() + mapTokens(m.captured(2).toLatin1(), drawnFor);
        }
        if (mapped != line) {
            line = mapped;
            changed = true;
        }
    }
    // An unchanged map is returned as it came in.
    return changed ? lines.join('\n') : cmap;
}

} // namespace PdfToUnicode
