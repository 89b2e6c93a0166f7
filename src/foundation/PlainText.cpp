#include "foundation/PlainText.h"

#include "foundation/Precis.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QTextBoundaryFinder>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/uniset.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>
#include <unicode/uspoof.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

namespace {

constexpr char32_t kZeroWidthNonJoiner = 0x200C;
constexpr char32_t kZeroWidthJoiner = 0x200D;
constexpr char16_t kCodeOpen = u'\u3008';
constexpr char16_t kCodeClose = u'\u3009';

using Precis::codePoints;

void append(QString &out, char32_t code)
{
    if (QChar::requiresSurrogates(code)) {
        out.append(QChar(QChar::highSurrogate(code)));
        out.append(QChar(QChar::lowSurrogate(code)));
    } else {
        out.append(QChar(char16_t(code)));
    }
}

bool isMark(char32_t c)
{
    return (U_GET_GC_MASK(c) & U_GC_M_MASK) != 0;
}

// Emoji and the other pictographs an emoji sequence joins.
bool isPictograph(char32_t c)
{
    return u_charType(c) == U_OTHER_SYMBOL;
}

bool isEmojiModifier(char32_t c)
{
    return c >= 0x1F3FB && c <= 0x1F3FF;
}

int joiningType(char32_t c)
{
    return u_getIntPropertyValue(c, UCHAR_JOINING_TYPE);
}

constexpr int kVirama = 9; // the canonical combining class of a virama

bool afterVirama(const QList<char32_t> &points, qsizetype i)
{
    return i > 0 && u_getCombiningClass(points.at(i - 1)) == kVirama;
}

// Whether the joiner at `i` joins something whose form it changes: the contexts in which IDNA
// admits a joiner (the CONTEXTJ rules): either joiner right after a virama, and a ZWNJ
// between a letter that joins the next one (Joining_Type L or D) and a letter that joins the
// one before (R or D), marks that let the joining through (T) aside. A ZWNJ after a letter
// that never joins forward (the Arabic reh, Joining_Type R) changes nothing. Emoji sequences
// are the one other place a ZWJ joins: between two pictographs, past the modifiers and
// marks on the first.
bool joins(const QList<char32_t> &points, qsizetype i)
{
    if (afterVirama(points, i))
        return true;
    const char32_t joiner = points.at(i);
    const qsizetype n = points.size();
    if (joiner == kZeroWidthJoiner) {
        if (i == 0 || i + 1 >= n || !isPictograph(points.at(i + 1)))
            return false;
        qsizetype b = i - 1;
        while (b > 0 && (isMark(points.at(b)) || isEmojiModifier(points.at(b)) || u_hasBinaryProperty(points.at(b), UCHAR_VARIATION_SELECTOR)))
            --b;
        return isPictograph(points.at(b));
    }
    qsizetype b = i - 1;
    while (b >= 0 && joiningType(points.at(b)) == U_JT_TRANSPARENT)
        --b;
    qsizetype a = i + 1;
    while (a < n && joiningType(points.at(a)) == U_JT_TRANSPARENT)
        ++a;
    if (b < 0 || a >= n)
        return false;
    const int before = joiningType(points.at(b));
    const int after = joiningType(points.at(a));
    return (before == U_JT_LEFT_JOINING || before == U_JT_DUAL_JOINING)
           && (after == U_JT_RIGHT_JOINING || after == U_JT_DUAL_JOINING);
}

bool isLineBreak(const QList<char32_t> &points, qsizetype i)
{
    const char32_t c = points.at(i);
    return c == u'\n' || (c == u'\r' && i + 1 < points.size() && points.at(i + 1) == u'\n');
}

bool shownAsCode(const QList<char32_t> &points, qsizetype i)
{
    const char32_t c = points.at(i);
    if (!PlainText::isShownAsCode(c))
        return false;
    if (c == kZeroWidthJoiner || c == kZeroWidthNonJoiner)
        return !joins(points, i);
    return true;
}

// Whether every character of `text` is shown as it is, told from its UTF-16 units alone: the
// common case, which lists and reports of many rows meet for nearly every text.
bool plainUnits(const QString &text)
{
    for (const QChar c : text) {
        if (c.isSurrogate() || PlainText::isShownAsCode(c.unicode()))
            return false;
    }
    return true;
}

constexpr char32_t kBlank = u' ';
constexpr char32_t kCombiningDotAbove = 0x0307;
constexpr int kAbove = 230; // the canonical combining class of a mark set above the letter

bool isSpace(char32_t c)
{
    return u_charType(c) == U_SPACE_SEPARATOR;
}

bool isOtherSpace(char32_t c)
{
    return c != kBlank && isSpace(c);
}

// Below U+0300 every character is Latin or common to all scripts, and none combines with the
// one before it: a name of such characters alone is in its composed form and of one script.
constexpr char16_t kFirstCombining = 0x0300;

// Whether every character of `name` is shown as it is in a name, told from its UTF-16 units
// alone (see plainUnits). A blank beside a character shown as its code is left to that
// character, which fails on its own.
bool plainNameUnits(const QString &name)
{
    const qsizetype last = name.size() - 1;
    for (qsizetype i = 0; i <= last; ++i) {
        const QChar c = name.at(i);
        if (c.unicode() >= kFirstCombining || PlainText::isShownAsCode(c.unicode()))
            return false;
        if (c == QChar(kBlank)) {
            if (i == 0 || i == last || name.at(i - 1) == QChar(kBlank))
                return false;
        } else if (c.category() == QChar::Separator_Space) {
            return false;
        }
    }
    return true;
}

// Why a character of a name is shown as its code.
enum class Reason
{
    None,
    Code,       // shown as its code in any text, or a character only a name shows so
    OtherSpace, // a space other than U+0020
    Blank,      // a U+0020 that could not be told from another one or from none
    HiddenMark, // a mark that does not show on its letter
    Script,     // a letter of a script the rest of the name is not written in
};

icu::UnicodeString unicodeOf(const QList<char32_t> &points, qsizetype from, qsizetype to)
{
    icu::UnicodeString text;
    for (qsizetype i = from; i < to; ++i)
        text.append(UChar32(points.at(i)));
    return text;
}

const icu::Normalizer2 &composition()
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2 *nfc = icu::Normalizer2::getNFCInstance(status);
    Q_ASSERT(U_SUCCESS(status) && nfc);
    return *nfc;
}

const icu::Normalizer2 &decomposition()
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2 *nfd = icu::Normalizer2::getNFDInstance(status);
    Q_ASSERT(U_SUCCESS(status) && nfd);
    return *nfd;
}

// The spoof checker that tells whether a name's scripts go together and what a name looks
// like. Only read once made, which ICU allows from several threads at once.
const USpoofChecker *spoofChecker()
{
    static const USpoofChecker *const checker = [] {
        UErrorCode status = U_ZERO_ERROR;
        USpoofChecker *made = uspoof_open(&status);
        uspoof_setChecks(made, USPOOF_RESTRICTION_LEVEL, &status);
        // Moderately restrictive: one script, or Latin with Han and kana, Han and Bopomofo, Han
        // and Hangul, or Latin with one other script that is recommended for identifiers other
        // than Greek and Cyrillic, whose letters are the ones that pass for Latin ones. A
        // full name or meaning may so mix a Latin word into Chinese, Hindi or Arabic text
        // ("QA 批准"), but no Latin name takes a Cyrillic "о". Digits, spaces and punctuation
        // belong to every script.
        uspoof_setRestrictionLevel(made, USPOOF_MODERATELY_RESTRICTIVE);
        Q_ASSERT(U_SUCCESS(status));
        return made;
    }();
    return checker;
}

bool scriptsGoTogether(const icu::UnicodeString &text)
{
    UErrorCode status = U_ZERO_ERROR;
    return uspoof_checkUnicodeString(spoofChecker(), text, nullptr, &status) == 0 && U_SUCCESS(status);
}

// Characters written in their composed form (NFC) pass; in a stretch that is not, the marks
// and the characters that composition would replace are shown as their code, so that a name
// stored decomposed by an earlier build ("Jose" + U+0301) is told from the composed one.
void markUncomposed(const QList<char32_t> &points, QList<Reason> &why)
{
    const icu::Normalizer2 &nfc = composition();
    UErrorCode whole = U_ZERO_ERROR;
    if (nfc.isNormalized(unicodeOf(points, 0, points.size()), whole))
        return;
    const qsizetype n = points.size();
    qsizetype from = 0;
    while (from < n) {
        qsizetype to = from + 1;
        while (to < n && !nfc.hasBoundaryBefore(UChar32(points.at(to))))
            ++to;
        UErrorCode status = U_ZERO_ERROR;
        if (!nfc.isNormalized(unicodeOf(points, from, to), status)) {
            for (qsizetype i = from; i < to; ++i) {
                const char32_t c = points.at(i);
                if (why.at(i) == Reason::None
                    && (u_getCombiningClass(c) != 0 || u_getIntPropertyValue(c, UCHAR_NFC_QUICK_CHECK) != UNORM_YES))
                    why[i] = Reason::Code;
            }
        }
        from = to;
    }
}

// Marks that a reader does not see on the letter they are written on: a dot above a letter
// whose own dot it replaces (Soft_Dotted "i", "j" and their kin: "i" + U+0307 looks like
// "i"), and a nonspacing mark written twice on one letter, which is drawn twice in the same
// place (the two checks Unicode TS #39 gives for marks that do not show).
void markHiddenMarks(const QList<char32_t> &points, QList<Reason> &why)
{
    const icu::Normalizer2 &nfd = decomposition();
    for (qsizetype i = 1; i < points.size(); ++i) {
        const char32_t c = points.at(i);
        if (u_charType(c) != U_NON_SPACING_MARK || why.at(i) != Reason::None)
            continue;
        qsizetype base = i - 1;
        while (base > 0 && isMark(points.at(base)))
            --base;
        if (c == kCombiningDotAbove) {
            qsizetype b = i - 1;
            while (b > base && u_getCombiningClass(points.at(b)) != kAbove)
                --b;
            if (b == base && u_hasBinaryProperty(points.at(base), UCHAR_SOFT_DOTTED)) {
                why[i] = Reason::HiddenMark;
                continue;
            }
        }
        UErrorCode status = U_ZERO_ERROR;
        const icu::UnicodeString before = nfd.normalize(unicodeOf(points, base, i), status);
        const icu::UnicodeString mark = nfd.normalize(icu::UnicodeString(UChar32(c)), status);
        if (U_SUCCESS(status) && before.indexOf(mark) >= 0)
            why[i] = Reason::HiddenMark;
    }
}

UScriptCode letterScript(char32_t c)
{
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(UChar32(c), &status);
    if (script == USCRIPT_INHERITED || script == USCRIPT_UNKNOWN)
        return USCRIPT_COMMON;
    return script;
}

// In the stretch [from, to) of a name whose scripts do not go together (see spoofChecker), the
// letters of the scripts it has fewest letters of, one script after another until the rest
// goes together: "Аpprove" with a Cyrillic "А" shows as "〈U+0410〉pprove".
void markMixedIn(const QList<char32_t> &points, qsizetype from, qsizetype to, QList<Reason> &why)
{
    QList<UScriptCode> order; // by letters, fewest first; of equal ones, the later first
    QList<int> counts;
    for (qsizetype i = from; i < to; ++i) {
        const UScriptCode script = letterScript(points.at(i));
        if (script == USCRIPT_COMMON)
            continue;
        const qsizetype at = order.indexOf(script);
        if (at < 0) {
            order.append(script);
            counts.append(1);
        } else {
            ++counts[at];
        }
    }
    if (order.size() < 2 || scriptsGoTogether(unicodeOf(points, from, to)))
        return;
    QList<qsizetype> byCount;
    for (qsizetype k = order.size() - 1; k >= 0; --k)
        byCount.append(k);
    std::stable_sort(byCount.begin(), byCount.end(), [&](qsizetype a, qsizetype b) { return counts.at(a) < counts.at(b); });
    QList<bool> dropped(to - from, false);
    for (qsizetype k = 0; k + 1 < byCount.size(); ++k) {
        const UScriptCode script = order.at(byCount.at(k));
        icu::UnicodeString rest;
        for (qsizetype i = from; i < to; ++i) {
            dropped[i - from] = dropped.at(i - from) || letterScript(points.at(i)) == script;
            if (!dropped.at(i - from))
                rest.append(UChar32(points.at(i)));
        }
        if (scriptsGoTogether(rest))
            break;
    }
    for (qsizetype i = from; i < to; ++i) {
        if (dropped.at(i - from) && why.at(i) == Reason::None)
            why[i] = Reason::Script;
    }
}

// The word boundaries of Unicode's text segmentation (UAX #29) as ICU finds them, one
// iterator per thread (an iterator holds the text it walks).
icu::BreakIterator &wordBoundaries()
{
    static const std::unique_ptr<icu::BreakIterator> made = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> iterator(icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
        Q_ASSERT(U_SUCCESS(status) && iterator);
        return iterator;
    }();
    thread_local const std::unique_ptr<icu::BreakIterator> own(made->clone());
    return *own;
}

// Where a name mixes scripts beyond what goes together, in the whole name (a user name) or in
// each of its words (a full name or a meaning, which may be written in two languages:
// "Dimitra Γεωργίου", "Approved / Одобрено", "Anna Smith-Иванова"): see markMixedIn.
void markMixedScripts(const QList<char32_t> &points, QList<Reason> &why, PlainText::ScriptScope scope)
{
    const qsizetype n = points.size();
    UScriptCode seen = USCRIPT_COMMON;
    bool several = false;
    for (qsizetype i = 0; i < n && !several; ++i) {
        const UScriptCode script = letterScript(points.at(i));
        if (script == USCRIPT_COMMON)
            continue;
        several = seen != USCRIPT_COMMON && script != seen;
        seen = script;
    }
    if (!several || scriptsGoTogether(unicodeOf(points, 0, n)))
        return;
    if (scope == PlainText::ScriptScope::WholeName) {
        markMixedIn(points, 0, n, why);
        return;
    }
    const icu::UnicodeString text = unicodeOf(points, 0, n);
    icu::BreakIterator &words = wordBoundaries();
    words.setText(text);
    // The code point index of each UTF-16 boundary the iterator answers.
    qsizetype point = 0;
    int32_t unit = 0;
    qsizetype wordStart = 0;
    for (int32_t end = words.next(); end != icu::BreakIterator::DONE; end = words.next()) {
        while (unit < end && point < n) {
            unit += U16_LENGTH(text.char32At(unit));
            ++point;
        }
        markMixedIn(points, wordStart, point, why);
        wordStart = point;
    }
    static const icu::UnicodeString nothing;
    words.setText(nothing); // holds no reference to the name past this call
}

// Why each character of a name is shown as its code (see PlainText::shownName).
QList<Reason> codedInName(const QList<char32_t> &points, PlainText::ScriptScope scope)
{
    const qsizetype n = points.size();
    QList<Reason> why(n, Reason::None);
    for (qsizetype i = 0; i < n; ++i) {
        const char32_t c = points.at(i);
        if (c == kBlank)
            continue;
        if (shownAsCode(points, i) || PlainText::isShownAsCodeInName(c))
            why[i] = Reason::Code;
        else if (isOtherSpace(c))
            why[i] = Reason::OtherSpace;
    }
    markUncomposed(points, why);
    markHiddenMarks(points, why);
    markMixedScripts(points, why, scope);
    const auto seenBeside = [&](qsizetype j) {
        return j >= 0 && j < n && points.at(j) != kBlank && why.at(j) == Reason::None;
    };
    for (qsizetype i = 0; i < n; ++i) {
        if (points.at(i) == kBlank && !(seenBeside(i - 1) && seenBeside(i + 1)))
            why[i] = Reason::Blank;
    }
    return why;
}

// Characters that take a place and draw nothing although Unicode gives them no property that
// says so (they are neither White_Space nor Default_Ignorable): those whose Unicode name calls
// them a blank or a filler, the braille pattern without a dot (U+2800), the Egyptian
// hieroglyph blanks, the Khitan filler and the Hangul fillers. Gap and line fillers are
// punctuation that draws a line, and the ideographs' names are their code: neither is asked.
// Walked once, on first use.
const icu::UnicodeSet &blankByName()
{
    static const icu::UnicodeSet blanks = [] {
        icu::UnicodeSet set;
        constexpr uint32_t kAsked = U_GC_LO_MASK | U_GC_SO_MASK | U_GC_MN_MASK;
        for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
            if ((U_GET_GC_MASK(c) & kAsked) == 0 || u_hasBinaryProperty(c, UCHAR_UNIFIED_IDEOGRAPH))
                continue;
            char name[128];
            UErrorCode status = U_ZERO_ERROR;
            const int32_t length = u_charName(c, U_UNICODE_CHAR_NAME, name, sizeof name, &status);
            if (U_FAILURE(status) || length <= 0 || length >= int32_t(sizeof name))
                continue;
            constexpr char kBlankWord[] = " BLANK";
            constexpr int32_t kBlankLength = sizeof kBlankWord - 1;
            if ((length > kBlankLength && std::strcmp(name + length - kBlankLength, kBlankWord) == 0)
                || std::strstr(name, "FILLER") != nullptr)
                set.add(c);
        }
        set.freeze();
        return set;
    }();
    return blanks;
}

QString shownText(const QString &text, bool keepLineBreaks)
{
    if (plainUnits(text))
        return text;
    const QList<char32_t> points = codePoints(text);
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < points.size(); ++i) {
        if (keepLineBreaks && isLineBreak(points, i)) {
            if (points.at(i) == u'\r')
                ++i;
            out.append(QLatin1Char('\n'));
        } else if (shownAsCode(points, i)) {
            out.append(PlainText::codeOf(points.at(i)));
        } else {
            append(out, points.at(i));
        }
    }
    return out;
}

} // namespace

namespace PlainText {

QString codeName(char32_t c)
{
    return QStringLiteral("U+") + QStringLiteral("%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
}

QString codeOf(char32_t c)
{
    return QChar(kCodeOpen) + codeName(c) + QChar(kCodeClose);
}

bool drawsNothing(char32_t c)
{
    return u_hasBinaryProperty(UChar32(c), UCHAR_WHITE_SPACE) || u_hasBinaryProperty(UChar32(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT)
           || blankByName().contains(UChar32(c));
}

bool isShownAsCode(char32_t c)
{
    switch (c) {
    case kCodeOpen:
    case 0x2329: // LEFT-POINTING ANGLE BRACKET, the same glyph
    case 0x27E8: // MATHEMATICAL LEFT ANGLE BRACKET
        return true;
    default:
        break;
    }
    // Noncharacters (U+FDD0..U+FDEF and the last two code points of every plane, a set Unicode
    // promises never to change) have no glyph: U+FFFE and U+FFFF would look alike, or like
    // nothing.
    if (u_hasBinaryProperty(UChar32(c), UCHAR_NONCHARACTER_CODE_POINT))
        return true;
    switch (u_charType(UChar32(c))) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_UNASSIGNED:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
        return true;
    case U_SPACE_SEPARATOR:
        return false;
    default:
        break;
    }
    if (u_hasBinaryProperty(UChar32(c), UCHAR_VARIATION_SELECTOR))
        return false;
    return drawsNothing(c);
}

bool isShownAsCodeInName(char32_t c)
{
    return u_hasBinaryProperty(UChar32(c), UCHAR_VARIATION_SELECTOR) || u_charType(UChar32(c)) == U_PRIVATE_USE_CHAR;
}

QString shown(const QString &text)
{
    return shownText(text, false);
}

QString shownLines(const QString &text)
{
    return shownText(text, true);
}

std::optional<char32_t> firstShownAsCode(const QString &text)
{
    if (plainUnits(text))
        return std::nullopt;
    const QList<char32_t> points = codePoints(text);
    for (qsizetype i = 0; i < points.size(); ++i) {
        if (shownAsCode(points, i))
            return points.at(i);
    }
    return std::nullopt;
}

QString shownName(const QString &name)
{
    if (plainNameUnits(name))
        return name;
    const QList<char32_t> points = codePoints(name);
    const QList<Reason> why = codedInName(points, ScriptScope::Words);
    QString out;
    out.reserve(name.size());
    for (qsizetype i = 0; i < points.size(); ++i) {
        if (why.at(i) != Reason::None)
            out.append(codeOf(points.at(i)));
        else
            append(out, points.at(i));
    }
    return out;
}

std::optional<NameFault> nameFault(const QString &name, ScriptScope scope)
{
    if (plainNameUnits(name))
        return std::nullopt;
    const QList<char32_t> points = codePoints(name);
    for (const qsizetype edge : {qsizetype(0), points.size() - 1}) {
        if (isSpace(points.at(edge)))
            return NameFault{NameFault::Kind::SpaceAtEdge, points.at(edge), edge};
    }
    const QList<Reason> why = codedInName(points, scope);
    std::optional<qsizetype> blankRun;
    for (qsizetype i = 0; i < points.size(); ++i) {
        const char32_t c = points.at(i);
        switch (why.at(i)) {
        case Reason::None:
            break;
        case Reason::Code:
            return NameFault{NameFault::Kind::Character, c, i};
        case Reason::OtherSpace:
            return NameFault{NameFault::Kind::OtherSpace, c, i};
        case Reason::HiddenMark:
            return NameFault{NameFault::Kind::HiddenMark, c, i};
        case Reason::Script:
            return NameFault{NameFault::Kind::MixedScripts, c, i};
        case Reason::Blank:
            if (!blankRun)
                blankRun = i;
            break;
        }
    }
    // What is left is a blank between characters that are seen: beside another blank.
    if (blankRun)
        return NameFault{NameFault::Kind::SpaceRun, kBlank, *blankRun + 1};
    return std::nullopt;
}

namespace {

QString qtOf(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

// The confusable skeleton (Unicode TS #39) of `text` as it stands.
QString skeletonOf(const icu::UnicodeString &text)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString out;
    uspoof_getSkeletonUnicodeString(spoofChecker(), 0, text, out, &status);
    return U_SUCCESS(status) ? qtOf(out) : qtOf(text);
}

} // namespace

QString skeleton(const QString &name)
{
    // Compared on the form names are compared in, case-folded: the compatibility and width
    // forms ("ａｄｍｉｎ１", "ªdmin1") and the spaces a name holds are no difference.
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2 *folded = icu::Normalizer2::getNFKCCasefoldInstance(status);
    const QString form = Precis::comparisonForm(Precis::Profile::Nickname, name);
    const icu::UnicodeString source(false, reinterpret_cast<const UChar *>(form.utf16()), int32_t(form.size()));
    if (U_FAILURE(status))
        return form;
    const icu::UnicodeString normalized = folded->normalize(source, status);
    return U_SUCCESS(status) ? skeletonOf(normalized) : form;
}

QStringList skeletons(const QString &name, Precis::Profile profile)
{
    // What people see: the name as it stands, in small letters, in capitals. Each is a form of
    // its own, asked of both names alike: "opaII1" beside "opall1" as typed (a capital I is
    // drawn like a small l, and case-folded the two differ), "APPROVE" beside "Approve" in
    // small letters, "Ј_ЅМІТН1" beside "j_smith1" in capitals.
    const icu::UnicodeString typed(false, reinterpret_cast<const UChar *>(name.utf16()), int32_t(name.size()));
    icu::UnicodeString lower = typed;
    lower.toLower(icu::Locale::getRoot());
    icu::UnicodeString upper = typed;
    upper.toUpper(icu::Locale::getRoot());
    QStringList keys{skeletonOf(typed), skeletonOf(lower), skeletonOf(upper), skeleton(name)};
    // A user name is also what its profile makes of it (width, lower case, NFC): the account a
    // login finds.
    if (profile == Precis::Profile::UsernameCaseMapped) {
        const QString form = Precis::comparisonForm(profile, name);
        keys.append(skeletonOf(icu::UnicodeString(false, reinterpret_cast<const UChar *>(form.utf16()), int32_t(form.size()))));
    }
    return keys;
}

bool looksLike(const QStringList &a, const QStringList &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype k = 0; k < n; ++k) {
        if (a.at(k) == b.at(k))
            return true;
    }
    return false;
}

std::optional<QString> lookAlike(const QString &name, const QStringList &others, Precis::Profile profile)
{
    const QStringList own = skeletons(name, profile);
    for (const QString &other : others) {
        if (other != name && looksLike(own, skeletons(other, profile)))
            return other;
    }
    return std::nullopt;
}

namespace {

// Whether `c` is the character its confusable class is told by and its own compatibility
// form: what a name that passes for another may show as it is.
bool standsForItself(char32_t c)
{
    const icu::UnicodeString point{UChar32(c)};
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2 *nfkc = icu::Normalizer2::getNFKCInstance(status);
    if (U_FAILURE(status) || !nfkc->isNormalized(point, status))
        return false;
    return skeletonOf(point) == qtOf(point);
}

} // namespace

QStringList shownNamesApart(const QStringList &names, Precis::Profile profile)
{
    // Each distinct text is weighed once, and two look alike where one of their skeletons,
    // taken the same way, is the same: a skeleton shared by two distinct texts marks both. A
    // workbook of 90,000 signatures holds a handful of meanings, and no text is compared with
    // every other.
    QHash<QString, QString> shownOf;
    QStringList distinct;
    for (const QString &name : names) {
        if (!shownOf.contains(name)) {
            shownOf.insert(name, QString());
            distinct.append(name);
        }
    }
    QList<QStringList> keys;
    keys.reserve(distinct.size());
    QHash<QString, qsizetype> firstWithKey;
    QSet<QString> shared;
    for (qsizetype i = 0; i < distinct.size(); ++i) {
        keys.append(skeletons(distinct.at(i), profile));
        for (qsizetype k = 0; k < keys.last().size(); ++k) {
            const QString key = QString::number(k) + u'\x1f' + keys.last().at(k);
            const auto found = firstWithKey.constFind(key);
            if (found == firstWithKey.constEnd())
                firstWithKey.insert(key, i);
            else if (*found != i)
                shared.insert(key);
        }
    }
    for (qsizetype i = 0; i < distinct.size(); ++i) {
        const QString &name = distinct.at(i);
        bool alike = false;
        for (qsizetype k = 0; k < keys.at(i).size() && !alike; ++k)
            alike = shared.contains(QString::number(k) + u'\x1f' + keys.at(i).at(k));
        if (!alike) {
            shownOf[name] = shownName(name);
            continue;
        }
        const QList<char32_t> points = codePoints(name);
        const QList<Reason> why = codedInName(points, ScriptScope::Words);
        QString out;
        for (qsizetype k = 0; k < points.size(); ++k) {
            const char32_t c = points.at(k);
            if (why.at(k) != Reason::None || (c != kBlank && !standsForItself(c)))
                out.append(codeOf(c));
            else
                append(out, c);
        }
        shownOf[name] = out;
    }
    QStringList shown;
    shown.reserve(names.size());
    for (const QString &name : names)
        shown.append(shownOf.value(name));
    return shown;
}

qsizetype seenCharacterNumber(const QString &text, qsizetype codePoint)
{
    return qMax<qsizetype>(1, seenCharactersBefore(text, codePoint + 1));
}

qsizetype seenCharactersBefore(const QString &text, qsizetype codePoint)
{
    // The UTF-16 index of the code point.
    qsizetype unit = 0;
    for (qsizetype k = 0; k < codePoint && unit < text.size(); ++k)
        unit += text.at(unit).isHighSurrogate() && unit + 1 < text.size() && text.at(unit + 1).isLowSurrogate() ? 2 : 1;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    qsizetype begun = 0;
    for (qsizetype at = 0; at >= 0 && at < unit; at = characters.toNextBoundary())
        ++begun;
    return begun;
}

QString wordAt(const QString &text, qsizetype codePoint)
{
    qsizetype unit = 0;
    for (qsizetype k = 0; k < codePoint && unit < text.size(); ++k)
        unit += text.at(unit).isHighSurrogate() && unit + 1 < text.size() && text.at(unit + 1).isLowSurrogate() ? 2 : 1;
    if (unit >= text.size())
        return QString();
    const icu::UnicodeString source(false, reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
    icu::BreakIterator &words = wordBoundaries();
    words.setText(source);
    const int32_t end = words.following(int32_t(unit));
    const int32_t start = words.preceding(end);
    static const icu::UnicodeString nothing;
    words.setText(nothing);
    if (start == icu::BreakIterator::DONE || end == icu::BreakIterator::DONE)
        return QString();
    return text.mid(start, end - start);
}

QString cutToUtf8(const QString &shownText, qsizetype maxUtf8Bytes)
{
    if (shownText.toUtf8().size() <= maxUtf8Bytes)
        return shownText;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, shownText);
    qsizetype cut = 0;
    qsizetype bytes = 0;
    for (qsizetype at = characters.toNextBoundary(); at > 0; at = characters.toNextBoundary()) {
        bytes += shownText.mid(cut, at - cut).toUtf8().size();
        if (bytes > maxUtf8Bytes)
            break;
        cut = at;
    }
    QString kept = shownText.left(cut);
    // A code cut in two would read as some other character.
    const qsizetype open = kept.lastIndexOf(QChar(kCodeOpen));
    if (open >= 0 && kept.indexOf(QChar(kCodeClose), open) < 0)
        kept.truncate(open);
    while (kept.endsWith(QChar(char16_t(kZeroWidthJoiner))) || kept.endsWith(QChar(char16_t(kZeroWidthNonJoiner))))
        kept.chop(1);
    return kept;
}

} // namespace PlainText
