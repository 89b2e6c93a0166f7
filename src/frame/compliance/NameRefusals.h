#pragma once

#include <QString>
#include <QStringList>

// Names typed for a new user or sign meaning are taken in their composed form (NFC) and kept
// only when they will be shown as typed (PlainText::shownName) and look like no name of their
// kind already stored: a character that is not seen or draws nothing, a mark that does not show
// on its letter, a letter of a script the rest of the name is not written in, a space other
// than U+0020, a blank at either end or two blanks in a row, or a name whose confusable
// skeleton is another's ("adminl" beside "admin1") would let the name pass for another one in
// the lists, the audit trail, the signatures and the reports. Names stored by earlier builds
// are not checked again: they keep working, shown with such characters as their code.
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

// The text as a name is taken: composed (NFC), so that "José" typed either way is one name.
QString entered(const QString &text);

// The translated message refusing `text` as a new user name (`field` UserName) or sign meaning
// (SignMeaning) because it looks like one of `existing` (the same skeleton, Unicode TS #39)
// without being it, naming both as they are shown; empty when it looks like none.
QString lookAlike(Field field, const QString &text, const QStringList &existing);

} // namespace NameRefusals
