#include "foundation/Digests.h"
#include "foundation/store/LocalStore.h"
#include "frame/compliance/ComplianceAccounts.h"
#include "frame/compliance/PasswordDigest.h"
#include "support/ComplianceTestSupport.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QSqlQuery>
#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;
using namespace ComplianceAccounts;

namespace {

const QDateTime t0(QDate(2026, 3, 1), QTime(9, 0));

// A user stored as an earlier installation kept it: an MD5 digest, no counters.
void storeLegacyUser(const QString &name, const QString &password, qint16 type)
{
    SystemUser user;
    user.username = name;
    user.password = MD5(password);
    user.type = type;
    user.status = 0;
    user.initFlag = 1;
    user.createTime = t0;
    QVERIFY(LocalStore::shared().save(user));
}

// Writes a column as another program sharing the store may: any value in any storage class.
void setRaw(const QString &username, const QString &column, const QVariant &value)
{
    QVERIFY(LocalStore::shared().saveAndWait([&](StoreContext &ctx) {
        QSqlQuery query(ctx.database());
        query.prepare(u"UPDATE \"SystemUser\" SET \"%1\" = ? WHERE \"username\" = ?"_s.arg(column));
        query.addBindValue(value);
        query.addBindValue(username);
        return query.exec() && query.numRowsAffected() == 1;
    }));
}

// The user's row as SQLite holds it: each column's storage class and value, read past the
// program's own conversions.
QMap<QString, QString> rawRow(const QString &username)
{
    QMap<QString, QString> row;
    [&] {
        QVERIFY(LocalStore::shared().read([&](StoreContext &ctx) {
            QSqlQuery columns(ctx.database());
            QVERIFY(columns.exec(u"SELECT name FROM pragma_table_info('SystemUser')"_s));
            QStringList names;
            while (columns.next())
                names.append(columns.value(0).toString());
            for (const QString &name : std::as_const(names)) {
                QSqlQuery q(ctx.database());
                q.prepare(u"SELECT typeof(\"%1\") || ':' || quote(\"%1\") FROM \"SystemUser\" WHERE \"username\" = ?"_s.arg(name));
                q.addBindValue(username);
                QVERIFY(q.exec() && q.next());
                row.insert(name, q.value(0).toString());
            }
        }));
    }();
    return row;
}

// `row` without the columns named.
QMap<QString, QString> without(QMap<QString, QString> row, const QStringList &columns)
{
    for (const QString &column : columns)
        row.remove(column);
    return row;
}

const QStringList kAttemptFields{u"failedLogins"_s, u"lastFailedLogin"_s};

} // namespace

Q_DECLARE_METATYPE(ComplianceAccounts::LoginOutcome)

class TestComplianceAccounts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void digests()
    {
        const QString digest = PasswordDigest::hash(u"abc123"_s);
        QVERIFY(digest.startsWith(u"$argon2id$"_s));
        QVERIFY(PasswordDigest::verify(digest, u"abc123"_s));
        QVERIFY(!PasswordDigest::verify(digest, u"abc124"_s));
        QVERIFY(!PasswordDigest::needsRehash(digest));
        // Salted: the same password never gives the same string twice.
        QVERIFY(PasswordDigest::hash(u"abc123"_s) != digest);
        // An earlier installation's digest (the well-known MD5 of "abc123") verifies, in
        // upper-case hex too, and asks to be replaced.
        const QString legacy = u"e99a18c428cb38d5f260853678922e03"_s;
        QVERIFY(PasswordDigest::verify(legacy, u"abc123"_s));
        QVERIFY(PasswordDigest::verify(legacy.toUpper(), u"abc123"_s));
        QVERIFY(!PasswordDigest::verify(legacy, u"abc12"_s));
        QVERIFY(PasswordDigest::needsRehash(legacy));
        QVERIFY(!PasswordDigest::verify(QString(), QString()));
        QVERIFY(!PasswordDigest::verify(u""_s, u""_s));
    }

    // A legacy digest is replaced by an Argon2id string at the first successful login, and
    // the login goes on working with it.
    void legacyDigestReplacedAtLogin()
    {
        StoreTestProfile profile;
        storeLegacyUser(u"oldhand01"_s, u"abc123"_s, 1);
        QCOMPARE(attemptLogin(u"oldhand01"_s, u"abc123"_s, 3, t0).outcome, LoginOutcome::Success);
        const SystemUser after = storedUser(u"oldhand01"_s);
        QVERIFY(after.password.startsWith(u"$argon2id$"_s));
        QCOMPARE(after.loginTime, std::optional<QDateTime>(t0));
        QCOMPARE(attemptLogin(u"oldhand01"_s, u"abc123"_s, 3, t0).outcome, LoginOutcome::Success);
        QCOMPARE(attemptLogin(u"oldhand01"_s, u"abc124"_s, 3, t0).outcome, LoginOutcome::WrongPassword);
    }

    // Failures count per user in the store, survive closing and reopening it, lock an
    // ordinary user at the limit and are reset by a success.
    void ordinaryUserLocksAtLimitAcrossRestarts()
    {
        StoreTestProfile profile;
        storeLegacyUser(u"operator1"_s, u"abc123"_s, 1);
        QCOMPARE(attemptLogin(u"operator1"_s, u"wrong1"_s, 3, t0).outcome, LoginOutcome::WrongPassword);
        QCOMPARE(attemptLogin(u"operator1"_s, u"abc123"_s, 3, t0).outcome, LoginOutcome::Success);
        QCOMPARE(storedUser(u"operator1"_s).failedLogins, QVariant(0));

        QCOMPARE(attemptLogin(u"operator1"_s, u"wrong1"_s, 3, t0).outcome, LoginOutcome::WrongPassword);
        QCOMPARE(attemptLogin(u"operator1"_s, u"wrong2"_s, 3, t0).outcome, LoginOutcome::WrongPassword);
        LocalStore::shared().close();
        QVERIFY(LocalStore::shared().open(profile.storePath()));
        QCOMPARE(storedUser(u"operator1"_s).failedLogins, QVariant(2));
        const LoginResult third = attemptLogin(u"operator1"_s, u"wrong3"_s, 3, t0);
        QCOMPARE(third.outcome, LoginOutcome::WrongPassword);
        QVERIFY(third.lockedNow);
        QCOMPARE(storedUser(u"operator1"_s).status, QVariant(1));
        // Locked: even the right password is refused, and it does not unlock.
        QCOMPARE(attemptLogin(u"operator1"_s, u"abc123"_s, 3, t0).outcome, LoginOutcome::Locked);
        QCOMPARE(storedUser(u"operator1"_s).status, QVariant(1));
    }

    // Only a normal account logs in, proves who it is or changes its password: one whose state
    // is exactly the integer 0. Another program sharing the store may leave any state, in any
    // form SQLite keeps: locked, disabled, one nobody here knows, wider than 16 bits, a text, a
    // real or none at all. The right password is refused and records nothing; wrong ones are
    // counted but never overwrite the state, and neither does a lock; an unlock lifts only a
    // lock. Every column but those the program means to write stays exactly as stored.
    void statesOtherThanNormal_data()
    {
        QTest::addColumn<QVariant>("status");
        QTest::addColumn<LoginOutcome>("outcome");
        QTest::newRow("locked") << QVariant(1) << LoginOutcome::Locked;
        QTest::newRow("disabled") << QVariant(2) << LoginOutcome::Disabled;
        QTest::newRow("a state nobody here knows") << QVariant(-7) << LoginOutcome::Disabled;
        QTest::newRow("the largest 16-bit state") << QVariant(32767) << LoginOutcome::Disabled;
        QTest::newRow("65536, 0 in 16 bits") << QVariant(qlonglong(65536)) << LoginOutcome::Disabled;
        QTest::newRow("65537, 1 in 16 bits") << QVariant(qlonglong(65537)) << LoginOutcome::Disabled;
        QTest::newRow("the largest state") << QVariant(std::numeric_limits<qlonglong>::max()) << LoginOutcome::Disabled;
        QTest::newRow("a text") << QVariant(u"disabled"_s) << LoginOutcome::Disabled;
        QTest::newRow("a real") << QVariant(0.5) << LoginOutcome::Disabled;
    }
    void statesOtherThanNormal()
    {
        QFETCH(QVariant, status);
        QFETCH(LoginOutcome, outcome);
        StoreTestProfile profile;
        storeLegacyUser(u"operator1"_s, u"abc123"_s, 1);
        setRaw(u"operator1"_s, u"status"_s, status);
        const QMap<QString, QString> stored = rawRow(u"operator1"_s);
        for (const auto check : {&attemptLogin, &checkSignerPassword}) {
            const LoginResult refused = check(u"operator1"_s, u"abc123"_s, 3, t0);
            QCOMPARE(refused.outcome, outcome);
            QCOMPARE(refused.user->status, status);
        }
        QCOMPARE(rawRow(u"operator1"_s), stored);
        const StoreFetch<SystemUser> changed = changeOwnPassword(u"operator1"_s, u"def456"_s, t0);
        QVERIFY(!changed);
        QCOMPARE(changed.error, outcome == LoginOutcome::Locked ? u"用户被锁定"_s : u"用户已被停用"_s);
        QCOMPARE(rawRow(u"operator1"_s), stored);
        for (int i = 0; i < 3; ++i) {
            const LoginResult wrong = attemptLogin(u"operator1"_s, u"wrong1"_s, 3, t0);
            QCOMPARE(wrong.outcome, LoginOutcome::WrongPassword);
            QCOMPARE(wrong.lockedNow, false);
        }
        QCOMPARE(storedUser(u"operator1"_s).failedLogins, QVariant(3));
        const StoreFetch<StateChange> locked = lockOrdinaryUser(u"operator1"_s);
        QVERIFY(locked);
        QCOMPARE(locked.value, outcome == LoginOutcome::Locked ? StateChange::Unchanged : StateChange::Disabled);
        QCOMPARE(without(rawRow(u"operator1"_s), kAttemptFields), without(stored, kAttemptFields));
        if (outcome == LoginOutcome::Locked) {
            QCOMPARE(unlockUser(u"operator1"_s).value, StateChange::Done);
            QCOMPARE(storedUser(u"operator1"_s).status, QVariant(0));
        } else {
            const StoreFetch<StateChange> unlocked = unlockUser(u"operator1"_s);
            QVERIFY(unlocked);
            QCOMPARE(unlocked.value, StateChange::Disabled);
            QCOMPARE(without(rawRow(u"operator1"_s), kAttemptFields), without(stored, kAttemptFields));
        }
    }

    // A login, a failed one, a password change, a lock and an unlock write the fields they
    // change and nothing else: columns another program wrote in forms this one does not write
    // (wider numbers, texts where numbers are kept) stay exactly as stored.
    void onlyTheChangedFieldsAreWritten()
    {
        StoreTestProfile profile;
        storeLegacyUser(u"operator1"_s, u"abc123"_s, 1);
        setRaw(u"operator1"_s, u"authority"_s, qlonglong(70000));
        setRaw(u"operator1"_s, u"type"_s, u"1"_s); // INTEGER affinity keeps it the integer 1
        setRaw(u"operator1"_s, u"remark"_s, QByteArray("\x00\xff", 2));
        setRaw(u"operator1"_s, u"position"_s, qlonglong(12));
        const QMap<QString, QString> stored = rawRow(u"operator1"_s);
        const QStringList login{u"failedLogins"_s, u"lastFailedLogin"_s, u"loginTime"_s, u"password"_s};
        QCOMPARE(attemptLogin(u"operator1"_s, u"wrong1"_s, 3, t0).outcome, LoginOutcome::WrongPassword);
        QCOMPARE(without(rawRow(u"operator1"_s), kAttemptFields), without(stored, kAttemptFields));
        QCOMPARE(attemptLogin(u"operator1"_s, u"abc123"_s, 3, t0).outcome, LoginOutcome::Success);
        QCOMPARE(without(rawRow(u"operator1"_s), login), without(stored, login));
        const QStringList passwordChange{u"password"_s, u"initFlag"_s, u"updatePassTime"_s};
        const QMap<QString, QString> loggedIn = rawRow(u"operator1"_s);
        QVERIFY(changeOwnPassword(u"operator1"_s, u"def456"_s, t0));
        QCOMPARE(without(rawRow(u"operator1"_s), passwordChange), without(loggedIn, passwordChange));
        const QMap<QString, QString> changed = rawRow(u"operator1"_s);
        QCOMPARE(lockOrdinaryUser(u"operator1"_s).value, StateChange::Done);
        QCOMPARE(without(rawRow(u"operator1"_s), {u"status"_s}), without(changed, {u"status"_s}));
        QCOMPARE(unlockUser(u"operator1"_s).value, StateChange::Done);
        const QStringList unlock{u"status"_s, u"initFlag"_s, u"failedLogins"_s, u"lastFailedLogin"_s};
        QCOMPARE(without(rawRow(u"operator1"_s), unlock), without(changed, unlock));
        QCOMPARE(rawRow(u"operator1"_s).value(u"status"_s), u"integer:0"_s);
    }

    // A change decided on a row read earlier is not written over what another program wrote
    // since: the row is left as that program left it.
    void aRowChangedSinceItWasReadIsNotOverwritten()
    {
        StoreTestProfile profile;
        storeLegacyUser(u"operator1"_s, u"abc123"_s, 1);
        const SystemUser read = storedUser(u"operator1"_s);
        setRaw(u"operator1"_s, u"status"_s, 2);
        SystemUser changed = read;
        changed.failedLogins = 1;
        StoreContext::Change outcome = StoreContext::Change::Failed;
        QVERIFY(LocalStore::shared().saveAndWait([&](StoreContext &ctx) {
            outcome = ctx.saveChanges(read, changed, {u"status"_s});
            return true;
        }));
        QCOMPARE(int(outcome), int(StoreContext::Change::RowChanged));
        QCOMPARE(storedUser(u"operator1"_s).failedLogins, QVariant());
        QCOMPARE(storedUser(u"operator1"_s).status, QVariant(2));
    }

    // Administrators are never locked; past the limit each attempt waits longer, and the
    // password is not even checked while the wait runs.
    void administratorBacksOff()
    {
        StoreTestProfile profile;
        storeLegacyUser(u"admin001"_s, u"abc123"_s, 0);
        QDateTime now = t0;
        for (int i = 0; i < 3; ++i)
            QCOMPARE(attemptLogin(u"admin001"_s, u"wrong1"_s, 3, now).outcome, LoginOutcome::WrongPassword);
        QCOMPARE(storedUser(u"admin001"_s).status, QVariant(0));

        LoginResult waiting = attemptLogin(u"admin001"_s, u"abc123"_s, 3, now.addSecs(29));
        QCOMPARE(waiting.outcome, LoginOutcome::Waiting);
        QCOMPARE(waiting.waitSeconds, 1);
        now = now.addSecs(30);
        QCOMPARE(attemptLogin(u"admin001"_s, u"wrong1"_s, 3, now).outcome, LoginOutcome::WrongPassword);
        QCOMPARE(attemptLogin(u"admin001"_s, u"abc123"_s, 3, now.addSecs(59)).outcome, LoginOutcome::Waiting);
        QCOMPARE(attemptLogin(u"admin001"_s, u"abc123"_s, 3, now.addSecs(60)).outcome, LoginOutcome::Success);
        QCOMPARE(storedUser(u"admin001"_s).failedLogins, QVariant(0));
        QCOMPARE(storedUser(u"admin001"_s).status, QVariant(0));
    }

    void delays_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("seconds");
        QTest::newRow("below the limit") << 2 << 0;
        QTest::newRow("at the limit") << 3 << 30;
        QTest::newRow("one more") << 4 << 60;
        QTest::newRow("capped") << 40 << 900;
    }
    void delays()
    {
        QFETCH(int, failures);
        QFETCH(int, seconds);
        QCOMPARE(adminDelaySeconds(failures, 3), seconds);
    }

    void loginLimitDefaults()
    {
        QCOMPARE(loginLimit(0), 3);
        QCOMPARE(loginLimit(-2), 3);
        QCOMPARE(loginLimit(5), 5);
    }

    // A name finds its account in any letter case. A store of an earlier version may hold
    // names that differ in case alone: each exact name finds its own, and a name that is
    // none of them exactly finds none rather than a guess.
    void unknownNameAndCase()
    {
        StoreTestProfile profile;
        storeLegacyUser(u"Operator1"_s, u"abc123"_s, 1);
        const LoginResult found = attemptLogin(u"operator1"_s, u"abc123"_s, 3, t0);
        QCOMPARE(found.outcome, LoginOutcome::Success);
        QCOMPARE(found.user->username, u"Operator1"_s);
        storeLegacyUser(u"OPERATOR1"_s, u"def456"_s, 1);
        QCOMPARE(attemptLogin(u"operator1"_s, u"abc123"_s, 3, t0).outcome, LoginOutcome::NoSuchUser);
        QCOMPARE(attemptLogin(u"OPERATOR1"_s, u"def456"_s, 3, t0).outcome, LoginOutcome::Success);
        QCOMPARE(attemptLogin(u"Operator1"_s, u"abc123"_s, 3, t0).outcome, LoginOutcome::Success);
        QCOMPARE(lockOrdinaryUser(u"nobody99"_s).value, StateChange::NoSuchUser);
    }

    void expiry_data()
    {
        QTest::addColumn<int>("expireDays");
        QTest::addColumn<int>("ageDays");
        QTest::addColumn<bool>("expired");
        QTest::newRow("never when 0") << 0 << 4000 << false;
        QTest::newRow("on the last day") << 30 << 30 << false;
        QTest::newRow("a day past") << 30 << 31 << true;
    }
    void expiry()
    {
        QFETCH(int, expireDays);
        QFETCH(int, ageDays);
        QFETCH(bool, expired);
        SystemUser user;
        user.initFlag = 1;
        user.createTime = t0.addDays(-1000);
        user.updatePassTime = t0.addDays(-ageDays);
        QCOMPARE(isPasswordExpired(user, expireDays, t0), expired);
        QCOMPARE(mustChangePassword(user, expireDays, t0), expired);
        user.initFlag = 0;
        QVERIFY(mustChangePassword(user, expireDays, t0));
    }

    // New users: the first administrator with every right and a password of their own; an
    // ordinary user without rights who must change the password. Editing keeps the creation
    // time; a password set by someone else must be changed again; an own change clears that.
    void addEditAndChange()
    {
        StoreTestProfile profile;
        const StoreFetch<SystemUser> admin = addUser({u"admin001"_s, u"Ada"_s, u"QA"_s, u"abc123"_s}, 0, t0);
        QVERIFY(admin);
        QCOMPARE(admin.value.authority, std::optional<qint16>(31));
        QCOMPARE(admin.value.initFlag, std::optional<qint16>(1));
        QVERIFY(hasAdministrator().value);
        const StoreFetch<SystemUser> user = addUser({u"operator1"_s, u"Bo"_s, u"Ops"_s, u"abc123"_s}, 1, t0);
        QVERIFY(user);
        QCOMPARE(user.value.authority, std::optional<qint16>(0));
        QCOMPARE(user.value.initFlag, std::optional<qint16>(0));
        QVERIFY(!user.value.password.contains(u"abc123"_s));
        QVERIFY(!addUser({u"operator1"_s, u"X"_s, u"Y"_s, u"abc123"_s}, 1, t0));
        QVERIFY(userNameTaken(u"operator1"_s).value);
        // One name, one account, whatever the letter case.
        QVERIFY(userNameTaken(u"OPERATOR1"_s).value);
        QVERIFY(!addUser({u"OPERATOR1"_s, u"X"_s, u"Y"_s, u"abc123"_s}, 1, t0));
        // Nor can a name be stored that another would look like: whoever adds users, a
        // character that is not seen is refused, named by its code.
        const StoreFetch<SystemUser> unseen = addUser({u"\u202Eoperator"_s, u"X"_s, u"Y"_s, u"abc123"_s}, 1, t0);
        QVERIFY(!unseen);
        QVERIFY2(unseen.error.contains(u"U+202E"_s), qPrintable(unseen.error));
        QVERIFY(!addUser({u"operator2"_s, u"X\u2066"_s, u"Y"_s, u"abc123"_s}, 1, t0));
        // Nor a space that would hide in a user name: at an end, other than a blank, or two
        // blanks in a row.
        QVERIFY(!addUser({u"operator1 "_s, u"X"_s, u"Y"_s, u"abc123"_s}, 1, t0));
        QVERIFY(!addUser({u"opera\u00A0tor2"_s, u"X"_s, u"Y"_s, u"abc123"_s}, 1, t0));
        QVERIFY(!addUser({u"opera  tor2"_s, u"X"_s, u"Y"_s, u"abc123"_s}, 1, t0));
        QCOMPARE(LocalStore::shared().findAll<SystemUser>().value.size(), 2);

        const QString digest = storedUser(u"operator1"_s).password;
        QVERIFY(changeOwnPassword(u"operator1"_s, u"def456"_s, t0.addDays(1)));
        SystemUser after = storedUser(u"operator1"_s);
        QCOMPARE(after.initFlag, std::optional<qint16>(1));
        QCOMPARE(after.updatePassTime, std::optional<QDateTime>(t0.addDays(1)));

        QVERIFY(updateUser(u"operator1"_s, u"Lead"_s, std::nullopt, false, t0.addDays(2)));
        after = storedUser(u"operator1"_s);
        QCOMPARE(after.position, u"Lead"_s);
        QCOMPARE(after.createTime, std::optional<QDateTime>(t0));
        QCOMPARE(after.initFlag, std::optional<qint16>(1));
        QVERIFY(PasswordDigest::verify(after.password, u"def456"_s));

        QVERIFY(updateUser(u"operator1"_s, u"Lead"_s, u"ghi789"_s, false, t0.addDays(3)));
        after = storedUser(u"operator1"_s);
        QCOMPARE(after.initFlag, std::optional<qint16>(0));
        QVERIFY(PasswordDigest::verify(after.password, u"ghi789"_s));
        QVERIFY(after.password != digest);
        QVERIFY(!updateUser(u"gone0001"_s, u"X"_s, std::nullopt, false, t0));
    }

    // A new name that would pass for a stored one, an earlier build's names among them, is
    // refused, naming what is at fault; a name taken is taken composed.
    void namesThatPassForOthers_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("refusal"); // a part of the refusal; empty when added
        QTest::addColumn<QString>("stored");
        QTest::newRow("braille blank after a name") << u"admin1\u2800"_s << u"U+2800"_s << QString();
        QTest::newRow("emoji selector") << u"admin1\uFE0F"_s << u"U+FE0F"_s << QString();
        QTest::newRow("ideographic selector") << u"\u845B\U000E0100"_s << u"U+E0100"_s << QString();
        QTest::newRow("Hangul filler") << u"admin\u3164"_s << u"U+3164"_s << QString();
        QTest::newRow("i with a dot") << u"admi\u0307n1"_s << u"U+0307"_s << QString();
        QTest::newRow("Cyrillic o") << u"\u043Epall1"_s << u"U+043E"_s << QString();
        QTest::newRow("ZWNJ after a reh") << u"\u0645\u0631\u200C\u062F"_s << u"U+200C"_s << QString();
        QTest::newRow("letter l for digit 1") << u"adminl"_s << u"admin1"_s << QString();
        QTest::newRow("like the program's own name") << u"Systern"_s << u"System"_s << QString();
        QTest::newRow("composed beside a stored decomposed") << u"Jos\u00E9"_s << u"Jose〈U+0301〉"_s << QString();
        QTest::newRow("taken composed") << u"Rene\u0301e"_s << QString() << u"Ren\u00E9e"_s;
        QTest::newRow("Chinese with Latin digits") << u"张三2024"_s << QString() << u"张三2024"_s;
        QTest::newRow("Persian with its ZWNJ") << u"\u0645\u06CC\u200C\u062E"_s << QString()
                                               << u"\u0645\u06CC\u200C\u062E"_s;
    }
    void namesThatPassForOthers()
    {
        QFETCH(QString, username);
        QFETCH(QString, refusal);
        QFETCH(QString, stored);
        StoreTestProfile profile;
        // As earlier builds stored them: one decomposed.
        storeLegacyUser(u"admin1"_s, u"abc123"_s, 0);
        storeLegacyUser(u"opall1"_s, u"abc123"_s, 1);
        storeLegacyUser(u"Jose\u0301"_s, u"abc123"_s, 1);
        const StoreFetch<SystemUser> added = addUser({username, u"Bo"_s, u"Ops"_s, u"abc123"_s}, 1, t0);
        if (refusal.isEmpty()) {
            QVERIFY2(added, qPrintable(added.error));
            QCOMPARE(added.value.username, stored);
            QVERIFY(findAccount(stored).value.has_value());
            return;
        }
        QVERIFY(!added);
        QVERIFY2(added.error.contains(refusal), qPrintable(added.error));
        // What the user dialog asks before it adds: a look-alike is told before any password check.
        if (!refusal.startsWith(u"U+"_s))
            QVERIFY(userNameLookAlike(username).value.contains(refusal));
        QCOMPARE(LocalStore::shared().findAll<SystemUser>().value.size(), 3);
    }
};

CORVANE_TEST_GUILESS_MAIN(TestComplianceAccounts)
#include "tst_complianceaccounts.moc"
