#pragma once

#include <QByteArray>
#include <QFont>
#include <QHash>
#include <QRawFont>
#include <QSet>
#include <QStringView>

#include <array>
#include <functional>

// The text a reader extracts (search, copy, accessibility) comes from each font's ToUnicode
// map. The drawing library names every glyph by the lowest code point that shows it, and a
// CJK face shares its glyphs between several code points: "长" can read back as the radical
// "⻓" (U+2ED3), "大" as "⼤" (U+2F24), "户" as "⼾" or, in some builds of the face, as the
// traditional "戶". Only the document knows which of them it drew, so the maps are repaired
// from the characters that were drawn.
namespace PdfToUnicode {

// The characters a document drew in one face, and which of them each glyph stands for.
class DrawnCharacters
{
public:
    explicit DrawnCharacters(const QFont &face);

    void add(QStringView text);

    // The character to name for a code point a map gives: the point itself when it was
    // drawn or shares its glyph with no drawn character; otherwise the drawn character
    // shown with the same glyph (the lowest, should several share it).
    char32_t drawnFor(char32_t codePoint) const;

private:
    quint32 glyphOf(char32_t codePoint) const;

    QRawFont m_face;
    QSet<char32_t> m_drawn;
    std::array<bool, 128> m_seenAscii{};
    // Glyph to the drawn character it stands for; rebuilt after characters are added.
    mutable QHash<quint32, char32_t> m_byGlyph;
    mutable bool m_byGlyphStale = false;
};

// The map with every destination code point passed through `drawnFor`; the map unchanged
// (the same bytes) when nothing changes. A counting range with a changed entry is written
// as a range with one destination per code.
QByteArray withDrawnCharacters(const QByteArray &toUnicodeCMap, const std::function<char32_t(char32_t)> &drawnFor);

} // namespace PdfToUnicode
