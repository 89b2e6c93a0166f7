#include "frame/compliance/NameRefusals.h"

#include "foundation/PlainText.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace NameRefusals {

namespace {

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

QString otherSpace(Field field, const QString &code)
{
    switch (field) {
    case Field::UserName:
        return localizedFormat(u"用户名只能使用普通空格,不能使用%@"_s, {code});
    case Field::FullName:
        return localizedFormat(u"姓名只能使用普通空格,不能使用%@"_s, {code});
    case Field::SignMeaning:
        break;
    }
    return localizedFormat(u"签注名称只能使用普通空格,不能使用%@"_s, {code});
}

QString character(Field field, const QString &code)
{
    switch (field) {
    case Field::UserName:
        return localizedFormat(u"用户名不能含有字符%@"_s, {code});
    case Field::FullName:
        return localizedFormat(u"姓名不能含有字符%@"_s, {code});
    case Field::SignMeaning:
        break;
    }
    return localizedFormat(u"签注名称不能含有字符%@"_s, {code});
}

QString hiddenMark(Field field, const QString &code)
{
    switch (field) {
    case Field::UserName:
        return localizedFormat(u"用户名不能含有看不出的附加符号%@"_s, {code});
    case Field::FullName:
        return localizedFormat(u"姓名不能含有看不出的附加符号%@"_s, {code});
    case Field::SignMeaning:
        break;
    }
    return localizedFormat(u"签注名称不能含有看不出的附加符号%@"_s, {code});
}

QString mixedScripts(Field field, const QString &code)
{
    switch (field) {
    case Field::UserName:
        return localizedFormat(u"用户名不能混用多种文字:%@与其余字符不是同一种文字"_s, {code});
    case Field::FullName:
        return localizedFormat(u"姓名不能混用多种文字:%@与其余字符不是同一种文字"_s, {code});
    case Field::SignMeaning:
        break;
    }
    return localizedFormat(u"签注名称不能混用多种文字:%@与其余字符不是同一种文字"_s, {code});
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

} // namespace

QString problem(Field field, const QString &text)
{
    const std::optional<PlainText::NameFault> fault = PlainText::nameFault(text);
    if (!fault)
        return QString();
    const QString code = PlainText::codeName(fault->character);
    switch (fault->kind) {
    case PlainText::NameFault::Kind::SpaceAtEdge:
        return spaceAtEdge(field);
    case PlainText::NameFault::Kind::OtherSpace:
        return otherSpace(field, code);
    case PlainText::NameFault::Kind::Character:
        return character(field, code);
    case PlainText::NameFault::Kind::HiddenMark:
        return hiddenMark(field, code);
    case PlainText::NameFault::Kind::MixedScripts:
        return mixedScripts(field, code);
    case PlainText::NameFault::Kind::SpaceRun:
        break;
    }
    return spaceRun(field);
}

QString entered(const QString &text)
{
    return PlainText::composed(text);
}

QString lookAlike(Field field, const QString &text, const QStringList &existing)
{
    const std::optional<QString> other = PlainText::lookAlike(text, existing);
    if (!other)
        return QString();
    const QVariantList names{PlainText::shownName(text), PlainText::shownName(*other)};
    if (field == Field::SignMeaning)
        return localizedFormat(u"签注名称%1$@与已有的签注%2$@看起来相同"_s, names);
    return localizedFormat(u"用户名%1$@与已有的用户名%2$@看起来相同"_s, names);
}

} // namespace NameRefusals
