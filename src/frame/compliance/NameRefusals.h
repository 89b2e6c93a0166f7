#pragma once

#include <QString>
#include <QStringList>

// Names typed for a new user or sign meaning are taken as the PRECIS profiles take them
// (foundation/Precis): a user name by UsernameCaseMapped (fullwidth and halfwidth forms mapped,
// the string class asked of its lower case, letter case kept for showing; compatibility
// characters, symbols and spaces other than one blank between parts refused), a full name or
// sign meaning by Nickname (spaces mapped to one blank and trimmed, the string class asked of
// its NFKC form, stored with the compatibility characters typed: "µg/m³"). The limit on mixed
// scripts is asked of the name as typed. What is taken is then kept only when it will be
// shown as it stands (PlainText::shownName) and looks like no name of its kind already stored:
// a character that is not seen or draws nothing, a mark that does not show on its letter, a
// word mixing scripts (the whole user name), or a name whose skeleton is another's
// ("adminl" beside "admin1", "opaII1" beside "opall1", "ａｄｍｉｎ１" beside "admin1") would let
// the name pass for another one in the lists, the audit trail, the signatures and the
// reports. A refusal names
// the character as it was typed and as it is seen, with its code and its place. Names stored
// by earlier builds are not checked again: they keep working, shown with such characters as
// their code.
namespace NameRefusals {

enum class Field
{
    UserName,
    FullName,
    SignMeaning,
};

// The translated message refusing `typed` as the name `field` holds, naming the character or
// the space at fault; empty when the field takes it (also when nothing is left of it: the
// caller asks for the name).
QString problem(Field field, const QString &typed);

// The text as the field takes and stores it (Precis::take of the field's profile).
QString entered(Field field, const QString &typed);

// The translated message refusing `typed` as a new user name (`field` UserName) or sign
// meaning (SignMeaning) because it looks like one of `existing` (PlainText::looksLike: the same
// skeleton, Unicode TS #39, in one form asked of both alike: as it stands, in small letters,
// in capitals, the comparison form case-folded, a user name's profile form), asked of what is
// stored and of what was typed, without being it, naming both as they are shown; empty when
// it looks like none.
QString lookAlike(Field field, const QString &typed, const QStringList &existing);

// The translated message refusing `typed` as a new user name because the login would take it
// for the stored user name `stored` (the same name by the user name profile's comparison):
// the same name written in another width ("ａｄｍｉｎ１" beside "admin1"), or in another letter
// case (and width); empty when `typed` is `stored` as it stands (composed), which the user
// dialog tells as a name that already exists.
QString sameUserName(const QString &typed, const QString &stored);

} // namespace NameRefusals
