#pragma once

#include <QString>

#include <optional>

// Texts shown to people who must tell them apart: names of users and signers, sign meanings,
// audit details, trip numbers, and file names made from them. A character that is not seen,
// or that steers how the text around it is shown, would let two different names look the
// same ("\u202Eopall1" shows as "opall1"; with a right-to-left override the rest of a line
// reads backwards, "\u202Egpj.exe" shows as "exe.jpg"). Such a character is neither shown
// as it is nor left out: it is shown as its code, "〈U+202E〉", the same way everywhere,
// so the difference stays in sight. The store keeps every text as it was written.
//
// The code is written between the CJK angle brackets U+3008 and U+3009, which the report
// font has and which are safe in file names. A "〈" that is part of a text is itself shown as
// its code, and so are the two brackets that look like it (U+2329, U+27E8): every "〈" of a
// shown text opens a code, so no text can be typed to look like another text's code, and two
// different texts are never shown alike.
//
// The zero-width joiner and non-joiner (U+200D, U+200C) are written inside words of the
// scripts that need them (a ZWNJ in Persian "\u0645\u06CC\u200C\u062E...", a ZWJ in the
// Devanagari conjunct "\u0915\u094D\u200D\u0937") and inside emoji sequences (woman, ZWJ,
// laptop); there they are kept. Where they join nothing that changes its form (between Latin,
// Greek, Cyrillic or CJK letters, between letters of two scripts, at the start or end of a
// word, next to a blank or punctuation) they are shown as their code, since there they only
// make two names differ unseen. The one joiner kept at a word's end is a ZWJ after a virama,
// which asks for the final form of the consonant before it (Malayalam's chillu written the
// older way).
namespace PlainText {

// "U+202E": four hexadecimal digits in upper case, more for code points above U+FFFF.
QString codeName(char32_t c);
// "〈U+202E〉", the code as a shown text holds it.
QString codeOf(char32_t c);

// Whether shown() writes `c` as its code: controls (Cc), format characters (Cf: bidirectional
// marks, embeddings, overrides and isolates, zero-width characters, the byte-order mark,
// tags), line and paragraph separators, halves of surrogate pairs that stand alone,
// noncharacters (U+FDD0..U+FDEF, U+FFFE, U+FFFF and the last two of every plane), the
// characters that take a place without being seen (the Hangul fillers, the combining grapheme
// joiner, the Khmer inherent vowels) and the brackets a code is written with. ZWJ and ZWNJ are
// among them, but shown() keeps them where they join (see above).
bool isShownAsCode(char32_t c);

// `text` as it is shown on one line: each character that isShownAsCode names becomes its code,
// line breaks and tabs included; the joiners only where they join nothing.
QString shown(const QString &text);

// The same for a text shown over several lines (a trip description, a message): line breaks
// ("\n", "\r\n") stay line breaks; the rest is as shown().
QString shownLines(const QString &text);

// The first character of `text` that shown() turns into its code; nothing when it shows every
// character as it is. (A typed name is checked more strictly, with nameFault.)
std::optional<char32_t> firstShownAsCode(const QString &text);

// A name as it is shown wherever it tells one person or statement from another: user names
// and full names (lists, the login's list, the signing dialog, the audit view's user column,
// the reports' signature and audit tables) and sign meanings. Besides what shown() writes as
// its code, a space is shown as its code where it would not be told apart from another one or
// from none: every space other than U+0020 (the no-break, fixed-width and ideographic spaces of
// category Zs look like a blank, some like nothing), and a U+0020 at either end of the name,
// beside another U+0020 or beside a code ("opall1 " would look like "opall1"; in the
// proportional fonts of the lists and reports two blanks differ from one by a sliver, and a
// blank before a code's wide bracket hardly at all). A single blank between two characters
// shown as they are stays a blank.
//
// Running text (descriptions, positions, messages, audit details) is shown with shown() and
// keeps its spaces: there a no-break space is ordinary typography, and the numbers some locales
// write hold narrow ones (French "1\u202F234").
QString shownName(const QString &name);

// What keeps a typed name from being shown as it was typed (shownName), told the way a
// refusal tells it: a space at either end first, then the first character shown as its code
// (a space other than U+0020, or any other), then a blank beside another blank.
struct NameFault
{
    enum class Kind
    {
        SpaceAtEdge,
        OtherSpace,
        Character,
        SpaceRun,
    };
    Kind kind;
    char32_t character; // the space at the edge, the character shown as its code, or U+0020
};
// Nothing when shownName(name) is `name`.
std::optional<NameFault> nameFault(const QString &name);

// A shown text cut to at most `maxUtf8Bytes` bytes of UTF-8 (file names), between whole
// characters as they are seen: never inside a code, a surrogate pair or an emoji sequence,
// and without a joiner left at its end.
QString cutToUtf8(const QString &shownText, qsizetype maxUtf8Bytes);

} // namespace PlainText
