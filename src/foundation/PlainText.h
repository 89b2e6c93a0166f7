#pragma once

#include "foundation/Precis.h"

#include <QString>
#include <QStringList>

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
// laptop); there they are kept. Where they are kept is what IDNA admits them for (its CONTEXTJ
// rules, told by the Joining_Type and combining class ICU gives): either joiner right after a
// virama (which also keeps the ZWJ at a word's end that asks for Malayalam's chillu written
// the older way), a ZWNJ between a letter that joins the one after it and one that joins the
// one before it, marks that let joining through aside, and a ZWJ between emoji. Anywhere else
// (between Latin or CJK letters, after a letter that never joins forward such as the Arabic
// reh, at a word's edge) a joiner changes nothing seen and is shown as its code.
namespace PlainText {

// "U+202E": four hexadecimal digits in upper case, more for code points above U+FFFF.
QString codeName(char32_t c);
// "〈U+202E〉", the code as a shown text holds it.
QString codeOf(char32_t c);

// Whether `c` takes a place without drawing anything: White_Space, Default_Ignorable_Code_Point
// (the joiners, the variation selectors, the Hangul fillers, the combining grapheme joiner,
// the Khmer inherent vowels ...), and the few characters Unicode gives neither property
// although they draw nothing, found by their Unicode name, which calls them a blank or a
// filler (U+2800 BRAILLE PATTERN BLANK, the Egyptian hieroglyph blanks, the Khitan filler).
bool drawsNothing(char32_t c);

// Whether shown() writes `c` as its code: controls (Cc), format characters (Cf: bidirectional
// marks, embeddings, overrides and isolates, zero-width characters, the byte-order mark,
// tags), line and paragraph separators, halves of surrogate pairs that stand alone, code
// points not assigned (nothing says what they look like), noncharacters (U+FDD0..U+FDEF,
// U+FFFE, U+FFFF and the last two of every plane), every character that draws nothing
// (drawsNothing) but the spaces of category Zs and the variation selectors, which choose how
// the character before them is drawn (an emoji's colour form, a CJK ideograph's variant), and
// the brackets a code is written with. ZWJ and ZWNJ are among them, but shown() keeps them
// where they join (see above).
bool isShownAsCode(char32_t c);

// What a name shows as its code besides (see shownName): the variation selectors, by which
// two names would differ unseen, and private-use characters, whose look is only the font's.
bool isShownAsCodeInName(char32_t c);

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
// its code, a name shows as their code the characters by which it could pass for another name:
// - what isShownAsCodeInName names;
// - in a stretch not in its composed form (NFC), the marks and the characters composition
//   replaces: "Jose" + U+0301, stored by an earlier build, shows as "Jose〈U+0301〉" beside
//   the composed "José";
// - a mark that does not show on its letter: a dot above a Soft_Dotted letter ("i" + U+0307),
//   or a nonspacing mark repeated on one letter;
// - where a word of the name mixes scripts beyond what the moderately restrictive level of
//   Unicode TS #39 allows (Latin with Cyrillic or Greek, or with two other scripts), the
//   letters of the scripts the word has fewest letters of: "Аpprove" with a Cyrillic "А"
//   shows as "〈U+0410〉pprove". Words are Unicode's (UAX #29): a name written in two
//   languages, "Dimitra Γεωργίου" or "Approved / Одобрено", shows as it is;
// - a space where it would not be told apart from another one or from none: every space
//   other than U+0020 (the no-break, fixed-width and ideographic spaces of category Zs look
//   like a blank, some like nothing), and a U+0020 at either end of the name, beside another
//   U+0020 or beside a code ("opall1 " would look like "opall1"; in the proportional fonts of
//   the lists and reports two blanks differ from one by a sliver, and a blank before a code's
//   wide bracket hardly at all). A single blank between two characters shown as they are
//   stays a blank.
// Names that look alike although every character is seen as it is ("рое" in Cyrillic and
// "poe" in Latin, "rn" and "m", "ａｄｍｉｎ１" and "admin1") are kept apart at entry by their
// skeleton (lookAlike), and new names are taken as their profile takes them (Precis).
//
// Running text (descriptions, positions, messages, audit details) is shown with shown() and
// keeps its spaces: there a no-break space is ordinary typography, and the numbers some locales
// write hold narrow ones (French "1\u202F234").
QString shownName(const QString &name);

// Where the limit on mixed scripts applies: in each word of the name (as shownName shows it:
// full names and meanings), or across the whole name (a user name, one identifier).
enum class ScriptScope
{
    Words,
    WholeName,
};

// What keeps a typed name from being shown as it was typed (shownName), told the way a
// refusal tells it: a space at either end first, then the first character shown as its code
// (and why), then a blank beside another blank.
struct NameFault
{
    enum class Kind
    {
        SpaceAtEdge,
        OtherSpace,
        Character,
        HiddenMark,
        MixedScripts,
        SpaceRun,
    };
    Kind kind;
    char32_t character; // the space at the edge, the character shown as its code, or U+0020
    qsizetype at;       // its index among the code points of the name
};
// Nothing when shownName(name) is `name` (with `scope` Words).
std::optional<NameFault> nameFault(const QString &name, ScriptScope scope = ScriptScope::Words);

// What `name` looks like with its compatibility forms, letter case and spaces set aside: the
// confusable skeleton (Unicode TS #39) of its comparison form (Precis: spaces mapped, NFKC)
// case-folded ("ｏｐａｌｌ１" and "opall1", "ªdmin1" and "admin1", "José" composed and
// decomposed). One of the forms skeletons() compares.
QString skeleton(const QString &name);

// The skeletons two names are compared by, one per form, each asked of both names alike (never
// one name's form against another form of the other): the name as it stands, in small
// letters, in capitals (ICU's full case mappings), and skeleton(); for a user name
// (`profile` UsernameCaseMapped) also the user name profile's comparison form (width, lower
// case, NFC). Two names look alike when any one form gives both the same skeleton: "opaII1"
// and "opall1" as they stand, "APPROVE" and "Approve" in small letters, "Ј_ЅМІТН1" and
// "j_smith1" in capitals, "СОСО12" and "coco12". Letters that ICU's confusable data keeps
// apart although a font draws them alike (U+04CF beside "l") are the standard's own limit.
QStringList skeletons(const QString &name, Precis::Profile profile = Precis::Profile::Nickname);
// Whether two names' skeletons() agree in any one form.
bool looksLike(const QStringList &skeletons, const QStringList &otherSkeletons);

// The first of `others` that looks like `name` (looksLike) without being `name`.
std::optional<QString> lookAlike(const QString &name, const QStringList &others,
                                 Precis::Profile profile = Precis::Profile::Nickname);

// Names listed together (the meanings a signer may choose, a data set's signatures, the
// meanings tab), each as shownName shows it, except that a name that looks like another of
// the list (looksLike: stored by an earlier build or another program, since new ones are
// refused) also shows as its code every character that is not the prototype of its own
// confusable class or not its own compatibility form ("I" drawn as "l", "0" as "O", a
// Cyrillic "О", "ｏ"): "Invalid" and "InvaIid" show as "〈U+0049〉nvalid" and
// "〈U+0049〉nva〈U+0049〉id", never twice as "Invalid". Distinct names so never show alike: the
// characters left as they are look like no other character. `profile` as for skeletons().
QStringList shownNamesApart(const QStringList &names, Precis::Profile profile = Precis::Profile::Nickname);

// The number, from 1, of the character as it is seen (a grapheme cluster, UAX #29) of `text`
// that holds its code point number `codePoint` (from 0): where a refusal says the character
// stands.
qsizetype seenCharacterNumber(const QString &text, qsizetype codePoint);
// How many characters as they are seen begin before the code point number `codePoint`: where
// a character that is not seen stands (after the third, or at the start when none).
qsizetype seenCharactersBefore(const QString &text, qsizetype codePoint);

// The word (Unicode's word boundaries, UAX #29, as the limit on mixed scripts finds them) of
// `text` that holds its code point number `codePoint`: where a word of a full name or meaning
// mixes scripts, the refusal names it.
QString wordAt(const QString &text, qsizetype codePoint);

// A shown text cut to at most `maxUtf8Bytes` bytes of UTF-8 (file names), between whole
// characters as they are seen: never inside a code, a surrogate pair or an emoji sequence,
// and without a joiner left at its end.
QString cutToUtf8(const QString &shownText, qsizetype maxUtf8Bytes);

} // namespace PlainText
