#include "frame/compliance/NameRefusals.h"

#include "foundation/PlainText.h"
#include "foundation/Precis.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace NameRefusals {

namespace {

constexpr char16_t kDottedCircle = u'\u25CC';

Precis::Profile profileOf(Field field)
{
    return field == Field::UserName ? Precis::Profile::UsernameCaseMapped : Precis::Profile::Nickname;
}

// One code point as a text (a decoder of UTF-32 would take U+FEFF for a byte-order mark).
QString ofPoint(char32_t c)
{
    return QStringView(QChar::fromUcs4(c)).toString();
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

// Whether the character has a glyph of its own to show in a message: not a control, format or
// private-use character, no code point left unassigned or half of a surrogate pair, nothing
// that draws nothing.
bool drawn(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return false;
    default:
        break;
    }
    return !QChar::isNonCharacter(c) && !PlainText::drawsNothing(c);
}

// The typed character at code point `at` as the user sees it, with its code and its place:
// “ª” (U+00AA, character 3); a mark on a dotted circle, as fonts show one alone; a space or
// a character that draws nothing only by its code.
QString described(const QString &typed, qsizetype at)
{
    const QList<char32_t> points = Precis::codePoints(typed);
    if (at < 0 || at >= points.size())
        return QString();
    const char32_t c = points.at(at);
    const qsizetype number = PlainText::seenCharacterNumber(typed, at);
    const QString code = PlainText::codeName(c);
    if (QChar::category(c) == QChar::Separator_Space)
        return localizedFormat(u"空格%1$@(第%2$d个字符)"_s, {code, number});
    if (!drawn(c)) {
        // It has no place of its own to count: it stands after the characters seen before it.
        const qsizetype before = PlainText::seenCharactersBefore(typed, at);
        if (before == 0)
            return localizedFormat(u"看不见的字符%@(在开头)"_s, {code});
        return localizedFormat(u"看不见的字符%1$@(在第%2$d个字符之后)"_s, {code, before});
    }
    // A bracket that codes are written with would itself show as a code in the message.
    if (PlainText::isShownAsCode(c))
        return localizedFormat(u"字符%1$@(第%2$d个字符)"_s, {code, number});
    const QString seen = isMark(c) ? QChar(kDottedCircle) + ofPoint(c) : ofPoint(c);
    return localizedFormat(u"字符“%1$@”(%2$@,第%3$d个字符)"_s, {seen, code, number});
}

QString notAllowed(Field field, const QString &what)
{
    switch (field) {
    case Field::UserName:
        return localizedFormat(u"用户名不能含有%@"_s, {what});
    case Field::FullName:
        return localizedFormat(u"姓名不能含有%@"_s, {what});
    case Field::SignMeaning:
        break;
    }
    return localizedFormat(u"签注名称不能含有%@"_s, {what});
}

QString otherSpace(Field field, const QString &what)
{
    switch (field) {
    case Field::UserName:
        return localizedFormat(u"用户名只能使用普通空格,不能使用%@"_s, {what});
    case Field::FullName:
        return localizedFormat(u"姓名只能使用普通空格,不能使用%@"_s, {what});
    case Field::SignMeaning:
        break;
    }
    return localizedFormat(u"签注名称只能使用普通空格,不能使用%@"_s, {what});
}

QString spaceAtEdge(Field field)
{
    switch (field) {
    case Field::UserName:
        return localizedString(u"用户名不能以空格开头或结尾"_s);
    case Field::FullName:
        return localizedString(u"姓名不能以空格开头或结尾"_s);
    case Field::SignMeaning:
        break;
    }
    return localizedString(u"签注名称不能以空格开头或结尾"_s);
}

QString spaceRun(Field field)
{
    switch (field) {
    case Field::UserName:
        return localizedString(u"用户名不能含有连续的空格"_s);
    case Field::FullName:
        return localizedString(u"姓名不能含有连续的空格"_s);
    case Field::SignMeaning:
        break;
    }
    return localizedString(u"签注名称不能含有连续的空格"_s);
}

QString misplaced(Field field, const QString &what)
{
    switch (field) {
    case Field::UserName:
        return localizedFormat(u"用户名中的%@不能用在这个位置"_s, {what});
    case Field::FullName:
        return localizedFormat(u"姓名中的%@不能用在这个位置"_s, {what});
    case Field::SignMeaning:
        break;
    }
    return localizedFormat(u"签注名称中的%@不能用在这个位置"_s, {what});
}

QString hiddenMark(Field field, const QString &what)
{
    switch (field) {
    case Field::UserName:
        return localizedFormat(u"用户名不能含有看不出的附加符号:%@"_s, {what});
    case Field::FullName:
        return localizedFormat(u"姓名不能含有看不出的附加符号:%@"_s, {what});
    case Field::SignMeaning:
        break;
    }
    return localizedFormat(u"签注名称不能含有看不出的附加符号:%@"_s, {what});
}

QString mixedScripts(Field field, const QString &what, const QString &word)
{
    switch (field) {
    case Field::UserName:
        return localizedFormat(u"用户名不能混用多种文字:%@与其余字符不是同一种文字"_s, {what});
    case Field::FullName:
        return localizedFormat(u"姓名中的词“%1$@”混用了多种文字:%2$@与这个词的其余字母不是同一种文字"_s, {word, what});
    case Field::SignMeaning:
        break;
    }
    return localizedFormat(u"签注名称中的词“%1$@”混用了多种文字:%2$@与这个词的其余字母不是同一种文字"_s, {word, what});
}

QString profileRefusal(Field field, const QString &typed, const Precis::Fault &fault)
{
    const QString what = described(typed, fault.at);
    switch (fault.kind) {
    case Precis::Fault::Kind::Disallowed: {
        const QList<char32_t> points = Precis::codePoints(typed);
        if (fault.at < points.size() && QChar::category(points.at(fault.at)) == QChar::Separator_Space)
            return otherSpace(field, what);
        return notAllowed(field, what);
    }
    case Precis::Fault::Kind::Context:
        return misplaced(field, what);
    case Precis::Fault::Kind::Direction:
        return localizedFormat(u"含有从右向左书写的文字的用户名中,%@不能出现在这个位置"_s, {what});
    case Precis::Fault::Kind::SpaceAtEdge:
        return spaceAtEdge(field);
    case Precis::Fault::Kind::SpaceRun:
        break;
    }
    return spaceRun(field);
}

} // namespace

QString problem(Field field, const QString &typed)
{
    const Precis::Taken taken = Precis::take(profileOf(field), typed);
    if (taken.fault)
        return profileRefusal(field, typed, *taken.fault);
    if (taken.text.isEmpty())
        return QString();
    // What the profile takes must also show as it stands wherever the name is shown.
    const PlainText::ScriptScope scope =
        field == Field::UserName ? PlainText::ScriptScope::WholeName : PlainText::ScriptScope::Words;
    const std::optional<PlainText::NameFault> fault = PlainText::nameFault(taken.text, scope);
    if (!fault)
        return QString();
    const qsizetype at = taken.origin.value(fault->at, 0);
    const QString what = described(typed, at);
    switch (fault->kind) {
    case PlainText::NameFault::Kind::SpaceAtEdge:
        return spaceAtEdge(field);
    case PlainText::NameFault::Kind::OtherSpace:
        return otherSpace(field, what);
    case PlainText::NameFault::Kind::Character:
        return notAllowed(field, what);
    case PlainText::NameFault::Kind::HiddenMark:
        return hiddenMark(field, what);
    case PlainText::NameFault::Kind::MixedScripts:
        return mixedScripts(field, what, PlainText::wordAt(typed, at));
    case PlainText::NameFault::Kind::SpaceRun:
        break;
    }
    return spaceRun(field);
}

QString entered(Field field, const QString &typed)
{
    return Precis::take(profileOf(field), typed).text;
}

QString lookAlike(Field field, const QString &typed, const QStringList &existing)
{
    const QString name = entered(field, typed);
    // Asked of what is stored and of what was typed: a width form the profile maps may have
    // looked like the letter the mapped character no longer does (U+FFE8, a halfwidth bar, is
    // drawn like "l"; its mapping U+2502 is a box-drawing line ICU's data keeps apart).
    std::optional<QString> other = PlainText::lookAlike(name, existing, profileOf(field));
    if (!other && typed != name)
        other = PlainText::lookAlike(typed, existing, profileOf(field));
    if (!other)
        return QString();
    const QVariantList names{PlainText::shownName(typed), PlainText::shownName(*other)};
    if (field == Field::SignMeaning)
        return localizedFormat(u"签注名称%1$@与已有的签注%2$@看起来相同"_s, names);
    return localizedFormat(u"用户名%1$@与已有的用户名%2$@看起来相同"_s, names);
}

QString sameUserName(const QString &typed, const QString &stored)
{
    if (typed.normalized(QString::NormalizationForm_C) == stored)
        return QString();
    const QVariantList names{PlainText::shownName(typed), PlainText::shownName(stored)};
    if (entered(Field::UserName, typed) == stored)
        return localizedFormat(u"用户名%1$@与已有的用户名%2$@是同一个用户名,只是全角半角不同"_s, names);
    return localizedFormat(u"用户名%@已被用户%@使用,用户名不区分大小写和全角半角"_s, names);
}

} // namespace NameRefusals
