#include "foundation/Precis.h"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>

// File-local names inside the namespace: the layer builds as one unit with PlainText.cpp.
namespace Precis {
namespace {

// A code point of a mapped name and the typed code point it comes from.
struct Point
{
    char32_t c;
    qsizetype from;
};
using Points = QList<Point>;

constexpr char32_t kBlank = u' ';
constexpr char32_t kZeroWidthNonJoiner = 0x200C;
constexpr char32_t kMiddleDot = 0x00B7;
constexpr char32_t kGreekKeraia = 0x0375;
constexpr char32_t kHebrewGeresh = 0x05F3;
constexpr char32_t kHebrewGershayim = 0x05F4;
constexpr char32_t kKatakanaMiddleDot = 0x30FB;
constexpr int kVirama = 9; // the canonical combining class of a virama

bool inRange(char32_t c, char32_t first, char32_t last)
{
    return c >= first && c <= last;
}

bool isArabicIndicDigit(char32_t c)
{
    return inRange(c, 0x0660, 0x0669);
}

bool isExtendedArabicIndicDigit(char32_t c)
{
    return inRange(c, 0x06F0, 0x06F9);
}

const icu::Normalizer2 &normalizer(bool compatibility)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2 *made =
        compatibility ? icu::Normalizer2::getNFKCInstance(status) : icu::Normalizer2::getNFCInstance(status);
    Q_ASSERT(U_SUCCESS(status) && made);
    return *made;
}

// A copy of `text` that ICU may change.
icu::UnicodeString unicodeOf(const QString &text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

QString qtOf(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

// HasCompat (RFC 8264, 9.17): the code point is not its own NFKC form.
bool hasCompat(char32_t c)
{
    UErrorCode status = U_ZERO_ERROR;
    return !normalizer(true).isNormalized(icu::UnicodeString(UChar32(c)), status);
}

// The Exceptions (F) of RFC 5892, section 2.6, which RFC 8264 takes over unchanged.
std::optional<Precis::Property> exception(char32_t c)
{
    using Precis::Property;
    switch (c) {
    case 0x00DF: // LATIN SMALL LETTER SHARP S
    case 0x03C2: // GREEK SMALL LETTER FINAL SIGMA
    case 0x06FD: // ARABIC SIGN SINDHI AMPERSAND
    case 0x06FE: // ARABIC SIGN SINDHI POSTPOSITION MEN
    case 0x0F0B: // TIBETAN MARK INTERSYLLABIC TSHEG
    case 0x3007: // IDEOGRAPHIC NUMBER ZERO
        return Property::Valid;
    case kMiddleDot:
    case kGreekKeraia:
    case kHebrewGeresh:
    case kHebrewGershayim:
    case kKatakanaMiddleDot:
        return Property::OtherContext;
    case 0x0640: // ARABIC TATWEEL
    case 0x07FA: // NKO LAJANYALAN
    case 0x302E: // HANGUL SINGLE DOT TONE MARK
    case 0x302F: // HANGUL DOUBLE DOT TONE MARK
    case 0x303B: // VERTICAL IDEOGRAPHIC ITERATION MARK
        return Property::Disallowed;
    default:
        break;
    }
    if (isArabicIndicDigit(c) || isExtendedArabicIndicDigit(c))
        return Property::OtherContext;
    if (inRange(c, 0x3031, 0x3035)) // the vertical kana repeat marks
        return Property::Disallowed;
    return std::nullopt;
}

bool allowedIn(Precis::Profile profile, Precis::Property property)
{
    switch (property) {
    case Precis::Property::Valid:
    case Precis::Property::JoinControl:
    case Precis::Property::OtherContext:
        return true;
    case Precis::Property::FreeformOnly:
        return profile == Precis::Profile::Nickname;
    case Precis::Property::Disallowed:
    case Precis::Property::Unassigned:
        break;
    }
    return false;
}

// Every code point whose decomposition is Wide or Narrow is the ideographic space or in the
// Halfwidth and Fullwidth Forms block: the width mapping need not ask about any other.
bool mayHaveWidth(char32_t c)
{
    return c == 0x3000 || inRange(c, 0xFF01, 0xFFEE);
}

// Fullwidth and halfwidth forms mapped to their decomposition (Decomposition_Type Wide or
// Narrow): the width mapping rule of the user name profiles.
char32_t widthMapped(char32_t c)
{
    const int type = u_getIntPropertyValue(UChar32(c), UCHAR_DECOMPOSITION_TYPE);
    if (type != U_DT_WIDE && type != U_DT_NARROW)
        return c;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2 *nfkd = icu::Normalizer2::getNFKDInstance(status);
    icu::UnicodeString decomposition;
    if (U_FAILURE(status) || !nfkd->getRawDecomposition(UChar32(c), decomposition) || decomposition.countChar32() != 1)
        return c;
    return char32_t(decomposition.char32At(0));
}

Points pointsOf(const QString &text)
{
    Points points;
    const QList<char32_t> codes = Precis::codePoints(text);
    points.reserve(codes.size());
    for (qsizetype i = 0; i < codes.size(); ++i)
        points.append({codes.at(i), i});
    return points;
}

icu::UnicodeString unicodeOf(const Points &points, qsizetype from, qsizetype to)
{
    icu::UnicodeString text;
    for (qsizetype i = from; i < to; ++i)
        text.append(UChar32(points.at(i).c));
    return text;
}

// `points` normalised, each code point of the result keeping the origin of the typed code
// point it is (when it comes through unchanged) or else of its stretch's first: the text is
// normalised stretch by stretch between the normaliser's boundaries, which gives what
// normalising it whole gives.
Points normalized(const Points &points, const icu::Normalizer2 &form)
{
    Points out;
    out.reserve(points.size());
    const qsizetype n = points.size();
    qsizetype from = 0;
    while (from < n) {
        qsizetype to = from + 1;
        while (to < n && !form.hasBoundaryBefore(UChar32(points.at(to).c)))
            ++to;
        UErrorCode status = U_ZERO_ERROR;
        const icu::UnicodeString stretch = unicodeOf(points, from, to);
        const icu::UnicodeString result = form.normalize(stretch, status);
        if (U_FAILURE(status) || result == stretch) {
            for (qsizetype i = from; i < to; ++i)
                out.append(points.at(i));
        } else {
            for (int32_t k = 0; k < result.length(); k += U16_LENGTH(result.char32At(k))) {
                const char32_t c = char32_t(result.char32At(k));
                qsizetype origin = points.at(from).from;
                for (qsizetype i = from; i < to; ++i) {
                    if (points.at(i).c == c) {
                        origin = points.at(i).from;
                        break;
                    }
                }
                out.append({c, origin});
            }
        }
        from = to;
    }
    return out;
}

bool sameCodes(const Points &a, const Points &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a.at(i).c != b.at(i).c)
            return false;
    }
    return true;
}

// The Nickname profile's additional mapping rule: every space (Zs) a blank, none at either
// end, never two in a row.
Points spacesMapped(const Points &points)
{
    Points out;
    out.reserve(points.size());
    for (Point p : points) {
        if (u_charType(UChar32(p.c)) == U_SPACE_SEPARATOR)
            p.c = kBlank;
        if (p.c == kBlank && (out.isEmpty() || out.last().c == kBlank))
            continue;
        out.append(p);
    }
    if (!out.isEmpty() && out.last().c == kBlank)
        out.removeLast();
    return out;
}

// Spaces mapped, then NFKC, until neither changes anything: a compatibility form may bring a
// space of its own ("\u00A8" is a blank and a combining diaeresis).
Points nicknameMapped(Points points)
{
    const icu::Normalizer2 &nfkc = normalizer(true);
    for (int round = 0; round < 4; ++round) {
        const Points next = normalized(spacesMapped(points), nfkc);
        if (sameCodes(next, points))
            break;
        points = next;
    }
    return points;
}

Points widthMappedPoints(Points points)
{
    for (Point &p : points) {
        if (mayHaveWidth(p.c))
            p.c = widthMapped(p.c);
    }
    return points;
}

int joiningType(char32_t c)
{
    return u_getIntPropertyValue(UChar32(c), UCHAR_JOINING_TYPE);
}

UScriptCode scriptOf(char32_t c)
{
    UErrorCode status = U_ZERO_ERROR;
    return uscript_getScript(UChar32(c), &status);
}

// The contextual rules of RFC 5892, appendix A, which RFC 8264 applies to its CONTEXTJ and
// CONTEXTO code points. One is widened for free-form text: the middle dot stands between any
// two letters, as it does between the given name and the family name of a name written in
// Chinese ("迈克尔·杰克逊"), not only in the Catalan "l·l".
bool contextHolds(const Points &points, qsizetype i, Precis::Profile profile)
{
    const char32_t c = points.at(i).c;
    const qsizetype n = points.size();
    const bool hasBefore = i > 0;
    const bool hasAfter = i + 1 < n;
    const char32_t before = hasBefore ? points.at(i - 1).c : 0;
    const char32_t after = hasAfter ? points.at(i + 1).c : 0;
    if (u_hasBinaryProperty(UChar32(c), UCHAR_JOIN_CONTROL)) {
        if (hasBefore && u_getCombiningClass(UChar32(before)) == kVirama)
            return true;
        if (c != kZeroWidthNonJoiner)
            return false;
        qsizetype b = i - 1;
        while (b >= 0 && joiningType(points.at(b).c) == U_JT_TRANSPARENT)
            --b;
        qsizetype a = i + 1;
        while (a < n && joiningType(points.at(a).c) == U_JT_TRANSPARENT)
            ++a;
        if (b < 0 || a >= n)
            return false;
        const int left = joiningType(points.at(b).c);
        const int right = joiningType(points.at(a).c);
        return (left == U_JT_LEFT_JOINING || left == U_JT_DUAL_JOINING)
               && (right == U_JT_RIGHT_JOINING || right == U_JT_DUAL_JOINING);
    }
    switch (c) {
    case kMiddleDot:
        if (hasBefore && hasAfter && before == U'l' && after == U'l')
            return true;
        return profile == Precis::Profile::Nickname && hasBefore && hasAfter && u_isalpha(UChar32(before))
               && u_isalpha(UChar32(after));
    case kGreekKeraia:
        return hasAfter && scriptOf(after) == USCRIPT_GREEK;
    case kHebrewGeresh:
    case kHebrewGershayim:
        return hasBefore && scriptOf(before) == USCRIPT_HEBREW;
    case kKatakanaMiddleDot:
        for (const Point &p : points) {
            const UScriptCode script = scriptOf(p.c);
            if (script == USCRIPT_HIRAGANA || script == USCRIPT_KATAKANA || script == USCRIPT_HAN)
                return true;
        }
        return false;
    default:
        break;
    }
    if (isArabicIndicDigit(c) || isExtendedArabicIndicDigit(c)) {
        const bool arabic = isArabicIndicDigit(c);
        for (const Point &p : points) {
            if (arabic ? isExtendedArabicIndicDigit(p.c) : isArabicIndicDigit(p.c))
                return false;
        }
        return true;
    }
    return true;
}

bool isRightToLeft(char32_t c)
{
    const int direction = u_charDirection(UChar32(c));
    return direction == U_RIGHT_TO_LEFT || direction == U_RIGHT_TO_LEFT_ARABIC || direction == U_ARABIC_NUMBER;
}

// The first code point of a user name's part [from, to) that breaks the Bidi Rule (RFC 5893,
// section 2), which applies to every part once any part holds a right-to-left code point.
std::optional<qsizetype> directionFault(const Points &points, qsizetype from, qsizetype to)
{
    const auto direction = [&](qsizetype i) { return u_charDirection(UChar32(points.at(i).c)); };
    const int first = direction(from);
    if (first != U_LEFT_TO_RIGHT && first != U_RIGHT_TO_LEFT && first != U_RIGHT_TO_LEFT_ARABIC)
        return from;
    const bool rightToLeft = first != U_LEFT_TO_RIGHT;
    bool european = false;
    bool arabic = false;
    for (qsizetype i = from; i < to; ++i) {
        switch (direction(i)) {
        case U_LEFT_TO_RIGHT:
            if (rightToLeft)
                return i;
            break;
        case U_RIGHT_TO_LEFT:
        case U_RIGHT_TO_LEFT_ARABIC:
            if (!rightToLeft)
                return i;
            break;
        case U_ARABIC_NUMBER:
            if (!rightToLeft || european)
                return i;
            arabic = true;
            break;
        case U_EUROPEAN_NUMBER:
            if (arabic)
                return i;
            european = true;
            break;
        case U_EUROPEAN_NUMBER_SEPARATOR:
        case U_COMMON_NUMBER_SEPARATOR:
        case U_EUROPEAN_NUMBER_TERMINATOR:
        case U_OTHER_NEUTRAL:
        case U_BOUNDARY_NEUTRAL:
        case U_DIR_NON_SPACING_MARK:
            break;
        default:
            return i;
        }
    }
    qsizetype last = to - 1;
    while (last > from && direction(last) == U_DIR_NON_SPACING_MARK)
        --last;
    const int end = direction(last);
    const bool endHolds = rightToLeft ? (end == U_RIGHT_TO_LEFT || end == U_RIGHT_TO_LEFT_ARABIC
                                         || end == U_EUROPEAN_NUMBER || end == U_ARABIC_NUMBER)
                                      : (end == U_LEFT_TO_RIGHT || end == U_EUROPEAN_NUMBER);
    if (!endHolds)
        return last;
    return std::nullopt;
}

std::optional<Precis::Fault> userNameSpaces(const Points &points)
{
    using Kind = Precis::Fault::Kind;
    if (points.isEmpty())
        return std::nullopt;
    if (points.first().c == kBlank)
        return Precis::Fault{Kind::SpaceAtEdge, points.first().from};
    if (points.last().c == kBlank)
        return Precis::Fault{Kind::SpaceAtEdge, points.last().from};
    return std::nullopt;
}

std::optional<Precis::Fault> userNameDirection(const Points &points)
{
    bool rightToLeft = false;
    for (const Point &p : points)
        rightToLeft = rightToLeft || isRightToLeft(p.c);
    if (!rightToLeft)
        return std::nullopt;
    qsizetype from = 0;
    const qsizetype n = points.size();
    while (from < n) {
        qsizetype to = from;
        while (to < n && points.at(to).c != kBlank)
            ++to;
        if (to > from) {
            if (const std::optional<qsizetype> at = directionFault(points, from, to))
                return Precis::Fault{Precis::Fault::Kind::Direction, points.at(*at).from};
        }
        from = to + 1;
    }
    return std::nullopt;
}

// Each code point in its lower case (the full mapping, ICU's root locale), keeping its origin:
// the case mapping rule of UsernameCaseMapped, asked before the string class.
Points lowerCased(const Points &points)
{
    Points out;
    out.reserve(points.size());
    for (const Point &p : points) {
        if (p.c < 0x80) {
            out.append({char32_t(p.c >= u'A' && p.c <= u'Z' ? p.c + 0x20 : p.c), p.from});
            continue;
        }
        icu::UnicodeString lower(UChar32(p.c));
        lower.toLower(icu::Locale::getRoot());
        for (int32_t k = 0; k < lower.length(); k += U16_LENGTH(lower.char32At(k)))
            out.append({char32_t(lower.char32At(k)), p.from});
    }
    return out;
}

// A user name keeps its letter case, but a capital that is only a compatibility form of a
// letter (U+03F4 "ϴ", the capital theta symbol) is stored as that letter's own capital ("Θ"):
// the standard takes it by its lower case, and the name shows the letter people read.
Points capitalsOfLetters(Points points)
{
    for (Point &p : points) {
        if (p.c < 0x80 || allowedIn(Precis::Profile::UsernameCaseMapped, Precis::derivedProperty(p.c)))
            continue;
        const UChar32 lower = u_tolower(UChar32(p.c));
        const UChar32 capital = u_toupper(lower);
        if (lower != UChar32(p.c) && capital != UChar32(p.c) && u_tolower(capital) == lower
            && allowedIn(Precis::Profile::UsernameCaseMapped, Precis::derivedProperty(char32_t(capital))))
            p.c = char32_t(capital);
    }
    return points;
}

QString textOf(const Points &points)
{
    QString text;
    text.reserve(points.size());
    for (const Point &p : points) {
        if (QChar::requiresSurrogates(p.c)) {
            text.append(QChar(QChar::highSurrogate(p.c)));
            text.append(QChar(QChar::lowSurrogate(p.c)));
        } else {
            text.append(QChar(char16_t(p.c)));
        }
    }
    return text;
}

} // namespace

QList<char32_t> codePoints(const QString &text)
{
    QList<char32_t> points;
    points.reserve(text.size());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
            points.append(QChar::surrogateToUcs4(c, text.at(i + 1)));
            ++i;
        } else {
            points.append(char32_t(c.unicode()));
        }
    }
    return points;
}

Property derivedProperty(char32_t c)
{
    if (const std::optional<Property> fixed = exception(c))
        return *fixed;
    const UChar32 u = UChar32(c);
    const int category = u_charType(u);
    if (category == U_UNASSIGNED && !u_hasBinaryProperty(u, UCHAR_NONCHARACTER_CODE_POINT))
        return Property::Unassigned;
    if (inRange(c, 0x21, 0x7E))
        return Property::Valid;
    if (u_hasBinaryProperty(u, UCHAR_JOIN_CONTROL))
        return Property::JoinControl;
    switch (u_getIntPropertyValue(u, UCHAR_HANGUL_SYLLABLE_TYPE)) {
    case U_HST_LEADING_JAMO:
    case U_HST_VOWEL_JAMO:
    case U_HST_TRAILING_JAMO:
        return Property::Disallowed;
    default:
        break;
    }
    if (u_hasBinaryProperty(u, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) || u_hasBinaryProperty(u, UCHAR_NONCHARACTER_CODE_POINT))
        return Property::Disallowed;
    if (category == U_CONTROL_CHAR)
        return Property::Disallowed;
    if (hasCompat(c))
        return Property::FreeformOnly;
    const uint32_t mask = U_MASK(category);
    constexpr uint32_t kLetterDigits =
        U_GC_LL_MASK | U_GC_LU_MASK | U_GC_LO_MASK | U_GC_ND_MASK | U_GC_LM_MASK | U_GC_MN_MASK | U_GC_MC_MASK;
    constexpr uint32_t kOtherLetterDigits = U_GC_LT_MASK | U_GC_NL_MASK | U_GC_NO_MASK | U_GC_ME_MASK;
    constexpr uint32_t kSymbols = U_GC_SM_MASK | U_GC_SC_MASK | U_GC_SK_MASK | U_GC_SO_MASK;
    constexpr uint32_t kPunctuation = U_GC_PC_MASK | U_GC_PD_MASK | U_GC_PS_MASK | U_GC_PE_MASK | U_GC_PI_MASK
                                      | U_GC_PF_MASK | U_GC_PO_MASK;
    if (mask & kLetterDigits)
        return Property::Valid;
    if (mask & (kOtherLetterDigits | U_GC_ZS_MASK | kSymbols | kPunctuation))
        return Property::FreeformOnly;
    return Property::Disallowed;
}

Taken take(Profile profile, const QString &typed)
{
    const bool userName = profile == Profile::UsernameCaseMapped;
    // What is stored: the typed text with its fullwidth and halfwidth forms mapped and composed
    // (NFC); a nickname's spaces made single blanks and trimmed too. A nickname keeps its
    // compatibility characters ("µg", "m³", "№"), which the string class admits: mapped, the
    // micro sign would become a Greek letter inside a Latin word, and a superscript a digit.
    const icu::Normalizer2 &nfc = normalizer(false);
    Points stored = normalized(widthMappedPoints(normalized(pointsOf(typed), nfc)), nfc);
    if (userName)
        stored = normalized(capitalsOfLetters(stored), nfc);
    else
        stored = normalized(spacesMapped(stored), nfc);
    // Then the mappings the standard asks before its string class, in its order (RFC 8264,
    // section 7): a user name's letter case (RFC 8265: "ΑΘΗΝᾼ" is "αθηνᾳ", whose letters the
    // class admits), a nickname's compatibility form (RFC 8266), normalised. A name typed
    // decomposed (Hangul jamo, "e" and an accent) is the name typed composed.
    const Points points = userName ? normalized(lowerCased(stored), nfc) : nicknameMapped(stored);
    std::optional<Fault> fault = userName ? userNameSpaces(stored) : std::nullopt;
    for (qsizetype i = 0; !fault && i < points.size(); ++i) {
        const char32_t c = points.at(i).c;
        if (userName && c == kBlank) {
            if (i > 0 && points.at(i - 1).c == kBlank)
                fault = Fault{Fault::Kind::SpaceRun, points.at(i).from};
            continue; // the blank between the parts of a user name
        }
        const Property property = derivedProperty(c);
        if (!allowedIn(profile, property))
            fault = Fault{Fault::Kind::Disallowed, points.at(i).from};
        else if ((property == Property::JoinControl || property == Property::OtherContext)
                 && !contextHolds(points, i, profile))
            fault = Fault{Fault::Kind::Context, points.at(i).from};
    }
    if (!fault && userName)
        fault = userNameDirection(points);
    Taken taken;
    taken.text = textOf(stored);
    taken.origin.reserve(stored.size());
    for (const Point &p : stored)
        taken.origin.append(p.from);
    taken.fault = fault;
    return taken;
}

QString comparisonForm(Profile profile, const QString &text)
{
    if (profile == Profile::UsernameCaseMapped) {
        // Asked for every stored name at a login that matches none exactly or in letter case:
        // one copy and ICU's case mapping, the normalisation only where it changes something.
        QString mapped = text;
        bool plain = true;
        for (QChar &c : mapped) {
            const char16_t unit = c.unicode();
            if (unit < 0x80)
                continue;
            plain = false;
            if (mayHaveWidth(unit)) {
                const char32_t narrow = widthMapped(unit);
                if (!QChar::requiresSurrogates(narrow))
                    c = QChar(char16_t(narrow));
            }
        }
        if (plain)
            return mapped.toLower();
        icu::UnicodeString lower = unicodeOf(mapped);
        lower.toLower(icu::Locale::getRoot());
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2 &nfc = normalizer(false);
        if (nfc.isNormalized(lower, status) || U_FAILURE(status))
            return qtOf(lower);
        status = U_ZERO_ERROR;
        const icu::UnicodeString out = nfc.normalize(lower, status);
        return U_SUCCESS(status) ? qtOf(out) : qtOf(lower);
    }
    // The comparison of nicknames: on the enforced form, the lower case and the normalisation
    // again, until nothing changes.
    Points points = nicknameMapped(pointsOf(text));
    for (int round = 0; round < 4; ++round) {
        icu::UnicodeString lower = unicodeOf(textOf(spacesMapped(points)));
        lower.toLower(icu::Locale::getRoot());
        const Points next = nicknameMapped(pointsOf(qtOf(lower)));
        if (sameCodes(next, points))
            break;
        points = next;
    }
    return textOf(points);
}

} // namespace Precis
