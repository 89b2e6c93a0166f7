/*
 * Tests the checks behind the forms for adding a user, editing one and changing a password. Each
 * check takes the entered values and answers with the message for the first rule broken, or an
 * empty text when all is well. Many rows therefore break two rules at once, to fix which one is
 * reported. No store is involved: whether a name is taken is passed in as a flag, and the old
 * password is verified through a callback.
 */
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "frame/compliance/UserChecks.h"
#include "support/SuiteMain.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace UserChecks;

// Lets QTest carry these types as data columns. The declarations must stand outside any namespace
// and before the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(UserChecks::NewUser)
Q_DECLARE_METATYPE(UserChecks::EditedUser)
Q_DECLARE_METATYPE(UserChecks::PasswordChange)

class TestUserChecks : public QObject
{
    Q_OBJECT

private slots:
    // The rule these rows describe: at least 6 characters, ASCII letters and digits only, with at
    // least one of each.
    void passwordRule_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("valid");
        QTest::newRow("letters and digits") << u"abc123"_s << true;
        QTest::newRow("five characters") << u"abc12"_s << false;
        QTest::newRow("letters only") << u"abcdef"_s << false;
        QTest::newRow("digits only") << u"123456"_s << false;
        QTest::newRow("other characters") << u"abc 123"_s << false;
        // Seven characters with letters and digits, so the é alone makes it fail.
        QTest::newRow("non-ASCII letter") << u"abcé123"_s << false;
        // In a regular expression a closing $ also matches before a final line break, so a check
        // built that way would let this one pass.
        QTest::newRow("line break after") << u"abc123\n"_s << false;
    }
    void passwordRule()
    {
        QFETCH(QString, password);
        QFETCH(bool, valid);
        QCOMPARE(validatePassword(password), valid);
    }

    // The add checks in their order: each row breaks one rule of an otherwise valid entry
    // (and a later one too, to show which comes first).
    void addUser_data()
    {
        QTest::addColumn<NewUser>("user");
        // What the caller found out about the name; the check does no lookup itself.
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("message");
        // Order of the values: user name, full name, position, password, confirmation. The name
        // has 9 characters, inside the limits of 6 and 12.
        const NewUser ok{u"operator1"_s, u"Bo"_s, u"Ops"_s, u"abc123"_s, u"abc123"_s};
        // Changes a copy, so each row starts again from the valid entry and breaks only what its
        // lambda touches.
        auto with = [&ok](auto change) {
            NewUser u = ok;
            change(u);
            return u;
        };
        QTest::newRow("valid") << ok << false << QString();
        // The password is empty as well, but the user name is reported first.
        QTest::newRow("name empty") << with([](NewUser &u) { u.username.clear(); u.password.clear(); }) << false
                                    << u"请输入用户名"_s;
        QTest::newRow("name taken") << with([](NewUser &u) { u.password = u"x"_s; }) << true << u"该用户名已经存在"_s;
        // The flag is false here: a reserved name is refused as taken even when no user has it.
        QTest::newRow("reserved name") << with([](NewUser &u) { u.username = u"system"_s; }) << false
                                       << u"该用户名已经存在"_s;
        // Width and letter case are both set aside before the name is compared with the reserved
        // one.
        QTest::newRow("reserved name in fullwidth") << with([](NewUser &u) { u.username = u"ＳＹＳＴＥＭ"_s; }) << false
                                                    << u"该用户名已经存在"_s;
        // The name has 3 characters and would fail too, so its length is looked at only after the
        // password rule.
        QTest::newRow("password rule before name length")
            << with([](NewUser &u) { u.username = u"op1"_s; u.password = u"abcdef"_s; }) << false
            << u"密码不能是纯数字或者纯英文"_s;
        QTest::newRow("name of 5") << with([](NewUser &u) { u.username = u"oper1"_s; }) << false
                                   << u"用户名长度不能小于6位"_s;
        // 8 letters and 5 digits make 13, one over the limit.
        QTest::newRow("name of 13") << with([](NewUser &u) { u.username = u"operator12345"_s; }) << false
                                    << u"用户名长度不能大于12位"_s;
        QTest::newRow("full name empty") << with([](NewUser &u) { u.name.clear(); u.position.clear(); }) << false
                                         << u"请输入姓名"_s;
        QTest::newRow("confirmation empty") << with([](NewUser &u) { u.confirmation.clear(); }) << false
                                            << u"请输入密码确认"_s;
        // This confirmation also differs from the password; its length is reported before the
        // mismatch.
        QTest::newRow("confirmation short") << with([](NewUser &u) { u.confirmation = u"abc12"_s; }) << false
                                            << u"密码确认长度不能小于6位"_s;
        // The position is empty too, which shows that it is checked last.
        QTest::newRow("confirmation differs") << with([](NewUser &u) { u.confirmation = u"abc124"_s; u.position.clear(); })
                                              << false << u"两次输入密码不一致"_s;
        QTest::newRow("position empty") << with([](NewUser &u) { u.position.clear(); }) << false << u"请输入职位"_s;
    }
    void addUser()
    {
        QFETCH(NewUser, user);
        QFETCH(bool, taken);
        QFETCH(QString, message);
        QCOMPARE(addUserProblem(user, taken), message);
    }

    // A character the profile does not take, or that would not be seen, is named as typed with
    // its code and place, the user name's before the full name's; joiners inside a Persian
    // word are no such character. A full name's spaces are mapped and trimmed, a user name's
    // are not.
    void nameCharacters_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        // Builds the expected wording for a character that cannot be seen. The number counts the
        // characters before it, and 0 gets a wording of its own, "at the start".
        const auto invisibleAfter = [](const QString &code, int after) {
            return after == 0 ? localizedFormat(u"看不见的字符%@(在开头)"_s, {code})
                              : localizedFormat(u"看不见的字符%1$@(在第%2$d个字符之后)"_s, {code, after});
        };
        // For a character that can be shown. The number is its own place, counted from 1, unlike
        // the count of characters before it above.
        const auto seen = [](const QString &c, const QString &code, int number) {
            return localizedFormat(u"字符“%1$@”(%2$@,第%3$d个字符)"_s, {c, code, number});
        };
        QTest::newRow("plain") << u"operator1"_s << u"Bo Ma"_s << QString();
        // Both names hold an invisible character, and only the one in the user name is reported.
        QTest::newRow("override in the user name")
            << u"\u202Eopall1"_s << u"\u200BBo"_s << localizedFormat(u"用户名不能含有%@"_s, {invisibleAfter(u"U+202E"_s, 0)});
        QTest::newRow("zero width in the full name")
            << u"operator1"_s << u"Bo\u200B"_s << localizedFormat(u"姓名不能含有%@"_s, {invisibleAfter(u"U+200B"_s, 2)});
        // A character outside the basic plane is named by its one code, not by the two surrogates
        // that store it.
        QTest::newRow("tag in the full name") << u"operator1"_s << u"Bo\U000E0041"_s
                                              << localizedFormat(u"姓名不能含有%@"_s, {invisibleAfter(u"U+E0041"_s, 2)});
        // The non-joiner stands between two letters that would otherwise connect, so it has a
        // visible effect and is accepted in both names.
        QTest::newRow("Persian") << u"\u0645\u06CC\u200C\u062E\u0648\u0627"_s << u"\u0645\u06CC\u200C\u062E Bo"_s
                                 << QString();
        // An emoji sequence's joiner joins nothing the standard's contextual rules know.
        QTest::newRow("emoji sequence in the full name")
            << u"operator1"_s << u"\U0001F469\u200D\U0001F52C Bo"_s
            << localizedFormat(u"姓名中的%@不能用在这个位置"_s, {invisibleAfter(u"U+200D"_s, 1)});
        // The eight letters of "operator" come first, so the symbol is character 9.
        QTest::newRow("symbol in the user name") << u"operator\u2714"_s << u"Bo"_s
                                                 << localizedFormat(u"用户名不能含有%@"_s, {seen(u"\u2714"_s, u"U+2714"_s, 9)});
        // Spaces: a user name's blank at the ends, other than U+0020, or two in a row; a full
        // name's are mapped to one blank and trimmed.
        QTest::newRow("blank after the user name") << u"opall1 "_s << u"Bo  Ma"_s
                                                   << localizedString(u"用户名不能以空格开头或结尾"_s);
        QTest::newRow("no-break space before the full name") << u"operator1"_s << u"\u00A0Bo Ma"_s << QString();
        // A user name's spaces are not mapped, so the no-break space is refused and named with its
        // place: three letters, then number 4.
        QTest::newRow("no-break space in the user name")
            << u"opa\u00A0ll1"_s << u"Bo Ma"_s
            << localizedFormat(u"用户名只能使用普通空格,不能使用%@"_s, {localizedFormat(u"空格%1$@(第%2$d个字符)"_s, {u"U+00A0"_s, 4})});
        QTest::newRow("ideographic space in the full name") << u"operator1"_s << u"张\u3000三"_s << QString();
        QTest::newRow("two blanks in the user name") << u"opa  ll1"_s << u"Bo Ma"_s
                                                     << localizedString(u"用户名不能含有连续的空格"_s);
        QTest::newRow("two blanks in the full name") << u"operator1"_s << u"Bo  Ma"_s << QString();
        // Characters by which a name would pass for another, though Unicode gives some of them
        // no category of their own.
        QTest::newRow("braille blank in the user name")
            << u"admin1\u2800"_s << u"Bo"_s << localizedFormat(u"用户名不能含有%@"_s, {invisibleAfter(u"U+2800"_s, 6)});
        QTest::newRow("selector in the full name")
            << u"operator1"_s << u"\u845B\U000E0100"_s << localizedFormat(u"姓名不能含有%@"_s, {invisibleAfter(u"U+E0100"_s, 1)});
        // The mark is the fifth code point but is reported under 4, the number of the i it sits
        // on. The message shows it on a dotted circle, since a mark has no shape of its own to
        // stand on.
        QTest::newRow("i with a dot") << u"admi\u0307n1"_s << u"Bo"_s
                                      << localizedFormat(u"用户名不能含有看不出的附加符号:%@"_s,
                                                         {seen(u"\u25CC\u0307"_s, u"U+0307"_s, 4)});
        // A user name is held to one script as a whole, and the letter that departs from the rest
        // is named.
        QTest::newRow("Cyrillic o") << u"\u043Epall1"_s << u"Bo"_s
                                    << localizedFormat(u"用户名不能混用多种文字:%@与其余字符不是同一种文字"_s,
                                                       {seen(u"\u043E"_s, u"U+043E"_s, 1)});
        // The same sequence that is refused in a signature meaning: a reh does not connect
        // forward, so the non-joiner changes nothing here.
        QTest::newRow("ZWNJ after a reh in the full name")
            << u"operator1"_s << u"\u0645\u0631\u200C\u062F"_s
            << localizedFormat(u"姓名中的%@不能用在这个位置"_s, {invisibleAfter(u"U+200C"_s, 2)});
        // Digits belong to no single script, so they may follow Chinese characters without
        // counting as a mixture.
        QTest::newRow("Chinese with Latin digits") << u"张三2024"_s << u"张三"_s << QString();
        // A full name may use two scripts when each word keeps to one, which suits people who
        // write their name both ways.
        QTest::newRow("Latin and Devanagari full name") << u"ravi0001"_s << u"Ravi रवि"_s << QString();
        QTest::newRow("Latin and Greek full name") << u"dimitra1"_s << u"Dimitra Γεωργίου"_s << QString();
    }
    void nameCharacters()
    {
        QFETCH(QString, username);
        QFETCH(QString, name);
        QFETCH(QString, message);
        QCOMPARE(nameCharacterProblem(username, name), message);
    }

    // Values in order: full name, position, new password, confirmation. The user name is not part
    // of an edit.
    void editUser_data()
    {
        QTest::addColumn<EditedUser>("user");
        QTest::addColumn<QString>("message");
        // With both password fields empty the password rules are skipped altogether.
        QTest::newRow("no password keeps it") << EditedUser{u"Bo"_s, u"Ops"_s, {}, {}} << QString();
        QTest::newRow("new password") << EditedUser{u"Bo"_s, u"Ops"_s, u"abc123"_s, u"abc123"_s} << QString();
        // One filled field is enough to start the password checks. The empty password then fails
        // the rule, so its message appears and not the one for a mismatch.
        QTest::newRow("only the confirmation") << EditedUser{u"Bo"_s, u"Ops"_s, {}, u"abc123"_s}
                                               << u"密码不能是纯数字或者纯英文"_s;
        // A full name is required on every edit, even if the user was stored without one.
        QTest::newRow("stored without full name") << EditedUser{{}, u"Ops"_s, {}, {}} << u"请输入姓名"_s;
        QTest::newRow("differs") << EditedUser{u"Bo"_s, u"Ops"_s, u"abc123"_s, u"abc321"_s} << u"两次输入密码不一致"_s;
        QTest::newRow("position") << EditedUser{u"Bo"_s, {}, {}, {}} << u"请输入职位"_s;
    }
    void editUser()
    {
        QFETCH(EditedUser, user);
        QFETCH(QString, message);
        QCOMPARE(editUserProblem(user), message);
    }

    // The old password is checked only after the new one and its confirmation passed.
    void changePassword_data()
    {
        // Values in order: old password, new password, confirmation.
        QTest::addColumn<PasswordChange>("change");
        QTest::addColumn<QString>("message");
        // Whether the callback that verifies the old password is expected to run.
        QTest::addColumn<bool>("oldAsked");
        QTest::newRow("valid") << PasswordChange{u"abc123"_s, u"def456"_s, u"def456"_s} << QString() << true;
        // An empty old password is refused at once, without running the callback.
        QTest::newRow("old empty") << PasswordChange{{}, u"def456"_s, u"def456"_s} << u"请输入原密码"_s << false;
        QTest::newRow("new empty") << PasswordChange{u"abc123"_s, {}, {}} << u"请输入新密码"_s << false;
        // Too short has its own message here; the general rule gives its message only from 6
        // characters on, as the next row shows.
        QTest::newRow("new of 5") << PasswordChange{u"abc123"_s, u"def45"_s, u"def45"_s} << u"新密码长度至少6位"_s << false;
        QTest::newRow("new letters only") << PasswordChange{u"abc123"_s, u"defghi"_s, u"defghi"_s}
                                          << u"密码不能是纯数字或者纯英文"_s << false;
        QTest::newRow("confirmation empty") << PasswordChange{u"abc123"_s, u"def456"_s, {}} << u"请输入新密码确认"_s
                                            << false;
        // The old password is wrong as well, but the mismatch is reported and the old one is never
        // verified.
        QTest::newRow("confirmation differs") << PasswordChange{u"wrong1"_s, u"def456"_s, u"def457"_s}
                                              << u"两次输入新密码不一致"_s << false;
        QTest::newRow("old wrong") << PasswordChange{u"wrong1"_s, u"def456"_s, u"def456"_s} << u"原密码错误"_s << true;
        // Compared with the old password only after that one was verified, so the callback has
        // run.
        QTest::newRow("same as old") << PasswordChange{u"abc123"_s, u"abc123"_s, u"abc123"_s}
                                     << u"新密码不能与原密码相同"_s << true;
    }
    void changePassword()
    {
        QFETCH(PasswordChange, change);
        QFETCH(QString, message);
        QFETCH(bool, oldAsked);
        // Set inside the callback through the reference it captures, and read once the check has
        // returned.
        bool asked = false;
        QCOMPARE(changePasswordProblem(change,
                                       [&asked](const QString &old) {
                                           asked = true;
                                           // Takes the place of the real verification: abc123 is
                                           // the one old password accepted.
                                           return old == u"abc123"_s;
                                       }),
                 message);
        // Reached only if the message matched, because a failed QCOMPARE leaves the function.
        QCOMPARE(asked, oldAsked);
    }
};

// These checks work on plain values, so they run without a GUI application. The moc output below
// is needed because the class with Q_OBJECT is defined in this source file.
CORVANE_TEST_GUILESS_MAIN(TestUserChecks)
#include "tst_userchecks.moc"
