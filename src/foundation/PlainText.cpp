#include "foundation/PlainText.h"

#include <QList>
#include <QTextBoundaryFinder>

#include <optional>

namespace {

constexpr char32_t kZeroWidthNonJoiner = 0x200C;
constexpr char32_t kZeroWidthJoiner = 0x200D;
constexpr char16_t kCodeOpen = u'\u3008';
constexpr char16_t kCodeClose = u'\u3009';

// The text as code points; a surrogate without its partner stands for itself.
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
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

bool isLetterOrMark(char32_t c)
{
    return QChar::isLetter(c) || isMark(c);
}

// Emoji and the other pictographs an emoji sequence joins.
bool isPictograph(char32_t c)
{
    return QChar::category(c) == QChar::Symbol_Other;
}

bool isEmojiModifier(char32_t c)
{
    return c >= 0x1F3FB && c <= 0x1F3FF;
}

// Whether letters of the script of `c` take another form next to a joiner. Letters of these
// scripts look the same with or without one; any other script might not, and keeps it.
bool shapes(char32_t c)
{
    switch (QChar::script(c)) {
    case QChar::Script_Unknown:
    case QChar::Script_Inherited:
    case QChar::Script_Common:
    case QChar::Script_Latin:
    case QChar::Script_Greek:
    case QChar::Script_Cyrillic:
    case QChar::Script_Armenian:
    case QChar::Script_Georgian:
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Hangul:
    case QChar::Script_Bopomofo:
        return false;
    default:
        return true;
    }
}

// Whether the joiner at `i` joins something whose form it changes.
bool joins(const QList<char32_t> &points, qsizetype i)
{
    if (i == 0)
        return false;
    const char32_t joiner = points.at(i);
    const char32_t before = points.at(i - 1);
    // The character the joiner follows: the base under the marks and modifiers on it.
    qsizetype b = i - 1;
    while (b > 0 && (isMark(points.at(b)) || isEmojiModifier(points.at(b))))
        --b;
    const char32_t base = points.at(b);
    const std::optional<char32_t> after = i + 1 < points.size() ? std::optional(points.at(i + 1)) : std::nullopt;
    if (joiner == kZeroWidthJoiner && isPictograph(base) && after && isPictograph(*after))
        return true;
    if (!isLetterOrMark(base) || !shapes(base))
        return false;
    if (after && isLetterOrMark(*after))
        return QChar::script(*after) == QChar::script(base);
    return joiner == kZeroWidthJoiner && isMark(before) && shapes(before);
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

bool isSpace(char32_t c)
{
    return QChar::category(c) == QChar::Separator_Space;
}

bool isOtherSpace(char32_t c)
{
    return c != kBlank && isSpace(c);
}

// Whether every character of `name` is shown as it is in a name, told from its UTF-16 units
// alone (see plainUnits). A blank beside a character shown as its code is left to that
// character, which fails on its own.
bool plainNameUnits(const QString &name)
{
    const qsizetype last = name.size() - 1;
    for (qsizetype i = 0; i <= last; ++i) {
        const QChar c = name.at(i);
        if (c.isSurrogate() || PlainText::isShownAsCode(c.unicode()))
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

// Which characters of a name are shown as their code (see PlainText::shownName).
QList<bool> codedInName(const QList<char32_t> &points)
{
    const qsizetype n = points.size();
    QList<bool> coded(n, false);
    for (qsizetype i = 0; i < n; ++i) {
        if (points.at(i) != kBlank)
            coded[i] = shownAsCode(points, i) || isOtherSpace(points.at(i));
    }
    const auto seenBeside = [&](qsizetype j) {
        return j >= 0 && j < n && points.at(j) != kBlank && !coded.at(j);
    };
    for (qsizetype i = 0; i < n; ++i) {
        if (points.at(i) == kBlank)
            coded[i] = !(seenBeside(i - 1) && seenBeside(i + 1));
    }
    return coded;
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

bool isShownAsCode(char32_t c)
{
    switch (c) {
    case kCodeOpen:
    case 0x2329: // LEFT-POINTING ANGLE BRACKET, the same glyph
    case 0x27E8: // MATHEMATICAL LEFT ANGLE BRACKET
    case 0x034F: // COMBINING GRAPHEME JOINER
    case 0x115F: // HANGUL CHOSEONG FILLER
    case 0x1160: // HANGUL JUNGSEONG FILLER
    case 0x17B4: // KHMER VOWEL INHERENT AQ
    case 0x17B5: // KHMER VOWEL INHERENT AA
    case 0x3164: // HANGUL FILLER
    case 0xFFA0: // HALFWIDTH HANGUL FILLER
        return true;
    default:
        break;
    }
    // Noncharacters (U+FDD0..U+FDEF and the last two code points of every plane, a set Unicode
    // promises never to change) have no glyph: U+FFFE and U+FFFF would look alike, or like
    // nothing.
    if ((c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE)
        return true;
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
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
    const QList<bool> coded = codedInName(points);
    QString out;
    out.reserve(name.size());
    for (qsizetype i = 0; i < points.size(); ++i) {
        if (coded.at(i))
            out.append(codeOf(points.at(i)));
        else
            append(out, points.at(i));
    }
    return out;
}

std::optional<NameFault> nameFault(const QString &name)
{
    if (plainNameUnits(name))
        return std::nullopt;
    const QList<char32_t> points = codePoints(name);
    for (const char32_t edge : {points.first(), points.last()}) {
        if (isSpace(edge))
            return NameFault{NameFault::Kind::SpaceAtEdge, edge};
    }
    const QList<bool> coded = codedInName(points);
    for (qsizetype i = 0; i < points.size(); ++i) {
        const char32_t c = points.at(i);
        if (coded.at(i) && c != kBlank)
            return NameFault{isOtherSpace(c) ? NameFault::Kind::OtherSpace : NameFault::Kind::Character, c};
    }
    // What is left is a blank between characters that are seen: beside another blank.
    if (coded.contains(true))
        return NameFault{NameFault::Kind::SpaceRun, kBlank};
    return std::nullopt;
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
