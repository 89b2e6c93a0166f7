#pragma once

#include <QString>

// The checks of the user dialog and the change-password dialog, in the order the user meets
// them. Each answers the untranslated message of the first check that fails, or an empty
// string when the entry passes.
namespace UserChecks {

// The user name under which the program writes audit entries of its own; nobody may take it
// (in any letter case), so that an entry of the system can never be mistaken for a user's.
inline constexpr char kSystemUserName[] = "System";

// At least 6 characters, only ASCII letters and digits, at least one of each.
bool validatePassword(const QString &password);
bool isReservedUserName(const QString &username);

struct NewUser
{
    QString username;
    QString name;
    QString position;
    QString password;
    QString confirmation;
};
// `nameTaken`: a stored user has exactly this user name.
QString addUserProblem(const NewUser &user, bool nameTaken);

// The translated refusal of a user name or full name as typed that its profile does not take
// or that would not be shown as it is taken (NameRefusals: a compatibility form, symbol or
// space in a user name, a direction override, a character that draws nothing, a joiner
// outside a word, a mark that does not show, a word mixing scripts, a blank at either end or
// two in a row of a user name), the user name's before the full name's, naming the character
// as typed, its code and its place; empty when both are taken. Checked before every other
// check of a new user, and again when the user is stored: two users must never look alike
// wherever their names are shown.
QString nameCharacterProblem(const QString &username, const QString &name);

struct EditedUser
{
    QString name; // the stored full name (the field cannot be edited)
    QString position;
    QString password;
    QString confirmation;
};
QString editUserProblem(const EditedUser &user);

struct PasswordChange
{
    QString oldPassword;
    QString newPassword;
    QString confirmation;
};
// `oldMatches`: the old password verifies against the stored digest (asked only once the
// entries before it have passed).
template<class OldMatches>
QString changePasswordProblem(const PasswordChange &change, OldMatches oldMatches);

} // namespace UserChecks

namespace UserChecks::detail {
QString changePasswordShape(const PasswordChange &change);
}

template<class OldMatches>
QString UserChecks::changePasswordProblem(const PasswordChange &change, OldMatches oldMatches)
{
    if (QString shape = detail::changePasswordShape(change); !shape.isEmpty())
        return shape;
    if (!oldMatches(change.oldPassword))
        return QStringLiteral("原密码错误");
    if (change.oldPassword == change.confirmation)
        return QStringLiteral("新密码不能与原密码相同");
    return QString();
}
