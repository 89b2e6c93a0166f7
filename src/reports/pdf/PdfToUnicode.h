#pragma once

#include <QByteArray>

// The text a reader extracts (search, accessibility) comes from each font's ToUnicode map.
// The drawing library maps every glyph to the lowest code point that shows it, and the CJK
// faces share their glyphs between the ideographs and the Kangxi radicals: "大" would read
// back as the radical "⼤" (U+2F24). The reports never print radicals, so each radical in
// the map is replaced by the ideograph it stands for.
namespace PdfToUnicode {

// The map with radicals replaced; the map unchanged when it holds none.
QByteArray withIdeographs(const QByteArray &toUnicodeCMap);

} // namespace PdfToUnicode
