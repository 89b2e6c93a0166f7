#pragma once

#include <QString>

// Names typed for a new user or sign meaning are kept only when they will be shown as typed
// (PlainText::shownName): a character that is not seen, a space other than U+0020, a blank at
// either end or two blanks in a row would let the name pass for another one in the lists, the
// audit trail, the signatures and the reports. Names stored by earlier builds are not checked
// again: they keep working, shown with such characters as their code.
namespace NameRefusals {

enum class Field
{
    UserName,
    FullName,
    SignMeaning,
};

// The translated message refusing `text` as the name `field` holds, naming the character or
// the space at fault; empty when the name is shown as typed.
QString problem(Field field, const QString &text);

} // namespace NameRefusals
