#pragma once

#include <QChar>
#include <QList>
#include <QString>

#include <initializer_list>

// Texts a hand-made data file may hold that no keyboard types: surrogates standing alone or in
// the wrong order, noncharacters, byte-order marks and the replacement character, each at the
// start, inside and at the end of a text, beside the ordinary texts that look most like them
// ("x" + U+10041 beside "x" + U+D800 + "A"). Every text differs from every other; stores,
// comparisons and files must keep each one as it is.
namespace OddTexts {

inline QString ofPoint(char32_t c)
{
    if (!QChar::requiresSurrogates(c))
        return QString(QChar(char16_t(c)));
    return QString(QChar(QChar::highSurrogate(c))) + QChar(QChar::lowSurrogate(c));
}

// The family: each odd character at each place in a text, then the ordinary twins.
inline QList<QString> family()
{
    // Both ends of each half of a surrogate pair; noncharacters of the block set aside
    // (U+FDD0..U+FDEF) and the last two of the first, second and last planes; the byte-order
    // mark and its byte-swapped form; the replacement character a store might put instead.
    const std::initializer_list<char32_t> odd{0xD800,  0xDBFF,  0xDC00,   0xDFFF,   0xFDD0, 0xFDEF,
                                              0xFFFE,  0xFFFF,  0x1FFFE,  0x1FFFF,  0x10FFFE,
                                              0x10FFFF, 0xFEFF, 0xFFFD};
    const QString x = QStringLiteral("x");
    const QString y = QStringLiteral("y");
    QList<QString> texts;
    for (const char32_t c : odd) {
        const QString unit = ofPoint(c);
        texts << unit + x + y << x + unit + y << x + unit;
    }
    const QChar high(0xD800);
    const QChar low(0xDC00);
    texts << QString(low) + high                        // a pair reversed
          << x + low + high + y                         // reversed inside
          << x + high + QStringLiteral("A")             // a high half before a letter
          << x + ofPoint(0x10041)                       // what a store might make of it
          << QString(QChar(0xFEFF)) + QChar(0xFEFF) + x // two marks
          << QString(high) + high + low                 // a pair after a lone half
          << x << x + y << x + ofPoint(0x1F600);
    return texts;
}

} // namespace OddTexts
