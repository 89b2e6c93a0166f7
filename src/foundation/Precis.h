#pragma once

#include <QList>
#include <QString>

#include <optional>

// Names as the PRECIS framework takes them (RFC 8264), on the Unicode properties ICU gives:
// user names by the UsernameCaseMapped profile (RFC 8265), full names and sign meanings by
// the Nickname profile (RFC 8266). A profile maps what was typed to the form that is stored
// (width, spaces, normalisation) and refuses the characters its string class does not allow:
// "ａｄｍｉｎ１" is the user name "admin1", "ª" or "①" are no part of a user name, and
// "Ａｐｐｒｏｖｅ" is the meaning "Approve". Two names are the same name when their
// comparison forms are equal (letter case apart).
//
// The derived property of each code point is computed from ICU's properties by the
// standard's own algorithm and categories, so it follows the Unicode version ICU carries.
namespace Precis {

// The derived property value of a code point (RFC 8264, section 8).
enum class Property
{
    Valid,              // PVALID: in every string class
    FreeformOnly,       // ID_DIS / FREE_PVAL: compatibility forms, symbols, punctuation, spaces
    JoinControl,        // CONTEXTJ: the zero-width joiner and non-joiner
    OtherContext,       // CONTEXTO: the middle dots, Greek keraia, Hebrew geresh, Arabic digits
    Disallowed,         // DISALLOWED
    Unassigned,         // UNASSIGNED
};
Property derivedProperty(char32_t c);

enum class Profile
{
    UsernameCaseMapped, // IdentifierClass
    Nickname,           // FreeformClass
};

// Why a typed name is not one the profile takes.
struct Fault
{
    enum class Kind
    {
        Disallowed,  // a code point the string class does not allow
        Context,     // a joiner or other contextual code point where its rule does not hold
        Direction,   // a user name breaking the Bidi Rule (RFC 5893)
        SpaceAtEdge, // a user name's blank at either end
        SpaceRun,    // a user name's two blanks in a row
    };
    Kind kind;
    qsizetype at; // the index of the code point in the typed text
};

// A typed name as the profile takes it.
struct Taken
{
    // What is stored: the typed text with its fullwidth and halfwidth forms mapped and composed
    // (NFC); a user name in its own letter case (a capital that is only a compatibility form
    // of a letter, "ϴ", as that letter's capital), a nickname with its spaces mapped to U+0020,
    // trimmed and single, its compatibility characters kept ("µg", "m³"; its comparison form
    // maps them). Empty when nothing is left. The string class is asked after the profile's
    // mappings (RFC 8264, section 7): a user name's lower case, a nickname's NFKC.
    QString text;
    // For each code point of `text`, the index of the typed code point it comes from.
    QList<qsizetype> origin;
    std::optional<Fault> fault;
};
Taken take(Profile profile, const QString &typed);

// The form two names are compared in: the profile's mappings and the lower case, without
// refusing anything, so that a name stored by an earlier build that the profile would not
// take still has one. Equal forms are one name.
QString comparisonForm(Profile profile, const QString &text);

// The text as code points; a surrogate without its partner stands for itself.
QList<char32_t> codePoints(const QString &text);

} // namespace Precis
