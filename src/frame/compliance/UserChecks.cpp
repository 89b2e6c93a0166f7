/*
 * Judges the entries of the user forms by plain tests run in sequence, so the order of the tests
 * decides which message comes back. Whether a name is taken comes in as an argument. Adding,
 * editing and changing a password share one password rule, reached through passwordRuleProblem.
 * The character checks on names are not part of addUserProblem, so a caller has to run
 * nameCharacterProblem as well.
 */
#include "frame/compliance/UserChecks.h"

#include "foundation/Precis.h"
#include "frame/compliance/NameRefusals.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace UserChecks {

namespace {

// Serves user names, passwords and confirmations alike; the messages spell out the 6, so they must
// change with it.
constexpr int kMinimumLength = 6;
constexpr int kLongestUserName = 12;

QString passwordRuleProblem(const QString &password)
{
    return validatePassword(password) ? QString() : u"密码不能是纯数字或者纯英文"_s;
}

QString confirmationProblem(const QString &password, const QString &confirmation)
{
    if (confirmation.isEmpty())
        return u"请输入密码确认"_s;
    // Callers have already passed the password through the rule, so a confirmation this short
    // cannot match; it only gets a more precise message than a mismatch.
    if (confirmation.size() < kMinimumLength)
        return u"密码确认长度不能小于6位"_s;
    if (password != confirmation)
        return u"两次输入密码不一致"_s;
    return QString();
}

} // namespace

bool validatePassword(const QString &password)
{
    // The two lookaheads demand a letter and a digit, the class bars everything else: "abc123"
    // passes, "abcdef" and "abc12_" fail. \z, unlike $, also rejects a trailing line break.
    static const QRegularExpression rule(u"\\A(?=.*[a-zA-Z])(?=.*[0-9])[a-zA-Z0-9]+\\z"_s);
    return password.size() >= kMinimumLength && rule.match(password).hasMatch();
}

bool isReservedUserName(const QString &username)
{
    // In any letter case and width: "ＳＹＳＴＥＭ" is taken as "SYSTEM".
    return username.compare(QLatin1String(kSystemUserName), Qt::CaseInsensitive) == 0
           || Precis::comparisonForm(Precis::Profile::UsernameCaseMapped, username)
                  == Precis::comparisonForm(Precis::Profile::UsernameCaseMapped, QLatin1String(kSystemUserName));
}

QString addUserProblem(const NewUser &user, bool nameTaken)
{
    if (user.username.isEmpty())
        return u"请输入用户名"_s;
    if (nameTaken || isReservedUserName(user.username))
        return u"该用户名已经存在"_s;
    if (QString problem = passwordRuleProblem(user.password); !problem.isEmpty())
        return problem;
    if (user.username.size() < kMinimumLength)
        return u"用户名长度不能小于6位"_s;
    if (user.username.size() > kLongestUserName)
        return u"用户名长度不能大于12位"_s;
    if (user.name.isEmpty())
        return u"请输入姓名"_s;
    if (QString problem = confirmationProblem(user.password, user.confirmation); !problem.isEmpty())
        return problem;
    if (user.position.isEmpty())
        return u"请输入职位"_s;
    return QString();
}

QString nameCharacterProblem(const QString &username, const QString &name)
{
    if (QString problem = NameRefusals::problem(NameRefusals::Field::UserName, username); !problem.isEmpty())
        return problem;
    return NameRefusals::problem(NameRefusals::Field::FullName, name);
}

QString editUserProblem(const EditedUser &user)
{
    if (user.name.isEmpty())
        return u"请输入姓名"_s;
    // Both fields blank means the password is not being changed. A confirmation alone still enters
    // here and fails, because an empty password breaks the rule.
    if (!user.password.isEmpty() || !user.confirmation.isEmpty()) {
        if (QString problem = passwordRuleProblem(user.password); !problem.isEmpty())
            return problem;
        if (QString problem = confirmationProblem(user.password, user.confirmation); !problem.isEmpty())
            return problem;
    }
    if (user.position.isEmpty())
        return u"请输入职位"_s;
    return QString();
}

// Runs before changePasswordProblem calls oldMatches. Its last test makes the confirmation equal
// the new password, which lets the template compare the old password with the confirmation.
QString detail::changePasswordShape(const PasswordChange &change)
{
    if (change.oldPassword.isEmpty())
        return u"请输入原密码"_s;
    if (change.newPassword.isEmpty())
        return u"请输入新密码"_s;
    if (change.newPassword.size() < kMinimumLength)
        return u"新密码长度至少6位"_s;
    // Every password a user sets follows the same rule as the one an administrator sets.
    if (QString problem = passwordRuleProblem(change.newPassword); !problem.isEmpty())
        return problem;
    if (change.confirmation.isEmpty())
        return u"请输入新密码确认"_s;
    if (change.newPassword != change.confirmation)
        return u"两次输入新密码不一致"_s;
    return QString();
}

} // namespace UserChecks
