#include "foundation/AccountStatus.h"
#include "foundation/AccountType.h"
#include "foundation/Constants.h"
#include "foundation/store/LocalStore.h"
#include "frame/compliance/ComplianceAccounts.h"
#include "frame/compliance/FailedLogins.h"
#include "frame/compliance/SignerAuthorisation.h"
#include "frame/compliance/UserRightsChanges.h"
#include "frame/rights/RightGate.h"
#include "support/AccountRows.h"
#include "support/EarlierBuilds.h"
#include "support/OddTexts.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace ComplianceAccounts;

namespace {

const QDateTime rowsT0(QDate(2026, 3, 1), QTime(9, 0));
const QStringList kCounters{u"failedLogins"_s, u"lastFailedLogin"_s};

// The compliance mode on, an administrator and an ordinary user who chose their own password
// (both "abc123"), as this program adds them.
void addSharedUsers()
{
    QSettings().setValue(u"fda"_s, true);
    QVERIFY(addUser({u"admin001"_s, u"Ada"_s, u"QA"_s, u"abc123"_s}, 0, rowsT0));
    QVERIFY(addUser({u"operator1"_s, u"Bo"_s, u"Ops"_s, u"abc123"_s}, 1, rowsT0));
    QVERIFY(updateUser(u"operator1"_s, u"Ops"_s, u"abc123"_s, true, rowsT0));
    QVERIFY(UserRightsChanges::grantAll(u"operator1"_s));
}

SystemUser rowOf(const QString &username)
{
    return LocalStore::shared().findFirst<SystemUser>(u"username"_s, username).value.value_or(SystemUser{});
}

QString msText(const QDateTime &at)
{
    return u"integer:%1"_s.arg(at.toMSecsSinceEpoch());
}

QStringList trailLines()
{
    QStringList lines;
    for (const UserLog &entry : LocalStore::shared().findAll<UserLog>().value)
        lines.append(u"%1 | %2 | %3"_s.arg(entry.username).arg(entry.opttype.value_or(-1)).arg(entry.detail));
    return lines;
}

// Values of every storage class SQLite keeps, as another program may leave them in a column
// that holds integers: integers of any width and sign, reals, texts (numbers written with
// blanks, signs, points or prefixes, which the column's affinity may or may not take for
// integers, letters, odd texts that SQLite does not give back exactly) and blobs.
QList<QVariant> storedForms(QRandomGenerator &random, int count)
{
    const QList<QString> odd = OddTexts::family();
    const QStringList numberish{u" 3"_s, u"3 "_s, u"+3"_s, u"3.0"_s, u"3e0"_s, u"0x10"_s, u"03"_s, u"-0"_s,
                                u"9223372036854775808"_s, u"1,5"_s, u"３"_s, u"NaN"_s, u"inf"_s};
    QList<QVariant> forms;
    for (int i = 0; i < count; ++i) {
        switch (random.bounded(7)) {
        case 0:
            forms.append(qlonglong(random.generate64()));
            break;
        case 1:
            forms.append(qlonglong(random.bounded(-5, 12)));
            break;
        case 2:
            forms.append((random.generateDouble() - 0.5) * std::pow(10.0, random.bounded(0, 20)));
            break;
        case 3:
            forms.append(numberish.at(random.bounded(int(numberish.size()))));
            break;
        case 4:
            forms.append(odd.at(random.bounded(int(odd.size()))));
            break;
        case 5: {
            QString letters;
            for (int n = random.bounded(0, 6); n > 0; --n)
                letters.append(QChar(char16_t(random.bounded(0x20, 0x7F))));
            forms.append(letters);
            break;
        }
        default: {
            QByteArray bytes(random.bounded(0, 5), Qt::Uninitialized);
            for (char &byte : bytes)
                byte = char(random.bounded(256));
            forms.append(bytes);
            break;
        }
        }
    }
    return forms;
}

} // namespace

Q_DECLARE_METATYPE(ComplianceAccounts::StateChange)

class TestSharedAccountRows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }
    void cleanup() { Constants::getInstance()->setCurrentUser(std::nullopt); }

    // No state at all is the account model's default, which a program sharing the store
    // leaves when it does not write the column: normal, for the only administrator too. It
    // logs in, signs, acts and changes its password; an ordinary one is locked by wrong
    // passwords and unlocked as any other.
    void missingStateIsNormal()
    {
        StoreTestProfile profile;
        addSharedUsers();
        AccountRows::write(u"admin001"_s, u"status"_s, QVariant());
        AccountRows::write(u"operator1"_s, u"status"_s, QVariant());
        QCOMPARE(attemptLogin(u"admin001"_s, u"abc123"_s, 3, rowsT0).outcome, LoginOutcome::Success);
        QCOMPARE(AccountRows::rawColumn(u"admin001"_s, u"status"_s), u"null:NULL"_s);
        QCOMPARE(lockOrdinaryUser(u"admin001"_s).value, StateChange::Administrator);
        QCOMPARE(AccountRows::rawColumn(u"admin001"_s, u"status"_s), u"null:NULL"_s);

        // The session of an account without a state may act, and its entries name it.
        Constants::getInstance()->startSession(rowOf(u"admin001"_s));
        QVERIFY(!RightGate::accountRefusal());
        QVERIFY(Constants::addLog(7, 0, u"acting"_s));
        QCOMPARE(trailLines().constLast(), u"admin001 | 7 | acting"_s);
        QCOMPARE(SignerAuthorisation::authorise(u"operator1"_s, u"abc123"_s, 3, rowsT0).outcome,
                 SignerAuthorisation::Outcome::Authorised);
        QVERIFY(changeOwnPassword(u"operator1"_s, u"def456"_s, rowsT0));

        for (int i = 0; i < 3; ++i)
            attemptLogin(u"operator1"_s, u"wrong"_s, 3, rowsT0);
        QCOMPARE(AccountRows::rawColumn(u"operator1"_s, u"status"_s), u"integer:1"_s);
        QCOMPARE(unlockUser(u"operator1"_s).value, StateChange::Done);
        QCOMPARE(AccountRows::rawColumn(u"operator1"_s, u"status"_s), u"integer:0"_s);
        AccountRows::write(u"operator1"_s, u"status"_s, QVariant());
        QCOMPARE(lockOrdinaryUser(u"operator1"_s).value, StateChange::Done);
        QCOMPARE(AccountRows::rawColumn(u"operator1"_s, u"status"_s), u"integer:1"_s);
    }

    // A failed-login count or time in a form this program cannot read is the limit reached:
    // the next wrong password of an ordinary account locks it, an administrator's starts the
    // wait (never a lock). Every attempt is counted and the counters written anew, in this
    // program's form; the right password logs in and clears them. Nothing else in the row
    // changes.
    void oddCounters_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("counted"); // the count after one wrong password
        const QList<std::tuple<const char *, QString, QVariant>> forms{
            {"count 'zz'", u"failedLogins"_s, QVariant(u"zz"_s)},
            {"count ''", u"failedLogins"_s, QVariant(u""_s)},
            {"count 2.5", u"failedLogins"_s, QVariant(2.5)},
            {"count -1", u"failedLogins"_s, QVariant(-1)},
            {"count as a blob", u"failedLogins"_s, QVariant(QByteArray("\x01", 1))},
            {"time 'x'", u"lastFailedLogin"_s, QVariant(u"x"_s)},
            {"time ''", u"lastFailedLogin"_s, QVariant(u""_s)},
            {"time 2.5", u"lastFailedLogin"_s, QVariant(2.5)},
        };
        for (const QString &account : {u"operator1"_s, u"admin001"_s}) {
            for (const auto &[name, column, value] : forms)
                QTest::addRow("%s, %s", qPrintable(account), name) << account << column << value << u"integer:3"_s;
            // Wide, but a count: one more, kept within 32 bits.
            QTest::addRow("%s, a count beyond 32 bits", qPrintable(account))
                << account << u"failedLogins"_s << QVariant(qlonglong(1) << 40) << u"integer:2147483647"_s;
        }
    }
    void oddCounters()
    {
        QFETCH(QString, account);
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(QString, counted);
        StoreTestProfile profile;
        addSharedUsers();
        const bool ordinary = account == u"operator1";
        const QStringList attempt{u"failedLogins"_s, u"lastFailedLogin"_s, u"loginTime"_s, u"password"_s, u"status"_s};

        // The right password: a login, the counters written anew.
        AccountRows::write(account, column, value);
        const QMap<QString, QString> before = AccountRows::raw(account);
        const LoginResult right = attemptLogin(account, u"abc123"_s, 3, rowsT0);
        QVERIFY2(right.outcome == LoginOutcome::Success, qPrintable(right.error));
        QCOMPARE(AccountRows::rawColumn(account, u"failedLogins"_s), u"integer:0"_s);
        QCOMPARE(AccountRows::rawColumn(account, u"lastFailedLogin"_s), u"null:NULL"_s);
        QCOMPARE(AccountRows::without(AccountRows::raw(account), attempt), AccountRows::without(before, attempt));

        // A wrong password: counted, written, and the limit reached.
        AccountRows::write(account, column, value);
        const LoginResult wrong = attemptLogin(account, u"wrong1"_s, 3, rowsT0);
        QVERIFY2(wrong.outcome == LoginOutcome::WrongPassword, qPrintable(wrong.error));
        // Told as a count that could not be read, not as too many wrong passwords (a count
        // beyond the limit is too many).
        QCOMPARE(wrong.countUnreadable, counted == u"integer:3"_s);
        QCOMPARE(AccountRows::rawColumn(account, u"failedLogins"_s), counted);
        QCOMPARE(AccountRows::rawColumn(account, u"lastFailedLogin"_s), msText(rowsT0));
        QCOMPARE(wrong.lockedNow, ordinary);
        QCOMPARE(AccountRows::rawColumn(account, u"status"_s), ordinary ? u"integer:1"_s : u"integer:0"_s);
        QCOMPARE(AccountRows::without(AccountRows::raw(account), attempt), AccountRows::without(before, attempt));
        if (ordinary) {
            QCOMPARE(attemptLogin(account, u"abc123"_s, 3, rowsT0.addSecs(1)).outcome, LoginOutcome::Locked);
            // The administrator's unlock writes a clean count.
            QCOMPARE(unlockUser(account).value, StateChange::Done);
            QCOMPARE(AccountRows::rawColumn(account, u"failedLogins"_s), u"integer:0"_s);
            QCOMPARE(AccountRows::rawColumn(account, u"lastFailedLogin"_s), u"null:NULL"_s);
        } else {
            const LoginResult waiting = attemptLogin(account, u"abc123"_s, 3, rowsT0.addSecs(1));
            QCOMPARE(waiting.outcome, LoginOutcome::Waiting);
            QVERIFY(waiting.waitSeconds >= 29);
            QCOMPARE(attemptLogin(account, u"abc123"_s, 3, rowsT0.addSecs(15 * 60)).outcome, LoginOutcome::Success);
            QCOMPARE(AccountRows::rawColumn(account, u"status"_s), u"integer:0"_s);
        }

        // The signer's proof counts alike.
        AccountRows::write(account, u"status"_s, 0);
        AccountRows::write(account, column, value);
        QCOMPARE(checkSignerPassword(account, u"wrong2"_s, 3, rowsT0.addSecs(3600)).outcome, LoginOutcome::WrongPassword);
        QCOMPARE(AccountRows::rawColumn(account, u"failedLogins"_s), counted);
        QCOMPARE(AccountRows::rawColumn(account, u"status"_s), ordinary ? u"integer:1"_s : u"integer:0"_s);
    }

    // Whatever another program leaves in either counter (a seeded search over the storage
    // classes), a wrong password is counted and written in this program's form, never
    // refused as a change by another program; an ordinary account is locked exactly when the
    // count it leaves is at the limit, an administrator never.
    void counterFormsSearch()
    {
        QRandomGenerator random(75);
        // Each password check takes its time on purpose: each form is tried once per column,
        // the account taking turns.
        const QList<QVariant> forms = storedForms(random, 32);
        StoreTestProfile profile;
        addSharedUsers();
        int tried = 0;
        int atTheLimit = 0;
        QDateTime at = rowsT0;
        for (const QVariant &form : forms) {
            for (const QString &column : kCounters) {
                const QString account = tried % 3 == 0 ? u"admin001"_s : u"operator1"_s;
                AccountRows::write(account, u"status"_s, 0);
                AccountRows::write(account, u"failedLogins"_s, QVariant());
                AccountRows::write(account, u"lastFailedLogin"_s, QVariant());
                AccountRows::write(account, column, form);
                const QString stored = AccountRows::rawColumn(account, column);
                at = at.addSecs(3600);
                const LoginResult wrong = attemptLogin(account, u"wrong"_s, 3, at);
                QVERIFY2(wrong.outcome == LoginOutcome::WrongPassword,
                         qPrintable(u"%1 %2: %3"_s.arg(column, stored, wrong.error)));
                const QString count = AccountRows::rawColumn(account, u"failedLogins"_s);
                QVERIFY2(count.startsWith(u"integer:"_s), qPrintable(stored + u" -> "_s + count));
                QCOMPARE(AccountRows::rawColumn(account, u"lastFailedLogin"_s), msText(at));
                const bool limit = count.mid(8).toLongLong() >= 3;
                const bool ordinary = account == u"operator1";
                QCOMPARE(AccountRows::rawColumn(account, u"status"_s),
                         ordinary && limit ? u"integer:1"_s : u"integer:0"_s);
                ++tried;
                atTheLimit += limit ? 1 : 0;
            }
        }
        qInfo("counter forms tried: %d, the limit reached after one wrong password: %d", tried, atTheLimit);
    }

    // A time ahead of the clock (set back, or written so by another program) never keeps the
    // last administrator waiting: the password is checked, and a wrong one starts the wait
    // from now.
    void administratorsTimeAhead()
    {
        StoreTestProfile profile;
        addSharedUsers();
        AccountRows::write(u"admin001"_s, u"failedLogins"_s, 9);
        AccountRows::write(u"admin001"_s, u"lastFailedLogin"_s, rowsT0.addYears(300).toMSecsSinceEpoch());
        QCOMPARE(attemptLogin(u"admin001"_s, u"wrong"_s, 3, rowsT0).outcome, LoginOutcome::WrongPassword);
        QCOMPARE(AccountRows::rawColumn(u"admin001"_s, u"lastFailedLogin"_s), msText(rowsT0));
        QCOMPARE(attemptLogin(u"admin001"_s, u"abc123"_s, 3, rowsT0.addSecs(10)).outcome, LoginOutcome::Waiting);
        QCOMPARE(attemptLogin(u"admin001"_s, u"abc123"_s, 3, rowsT0.addSecs(900)).outcome, LoginOutcome::Success);
    }

    // The unlock and the reset of a password write the counters anew whatever they held; the
    // signer who reaches the limit on unreadable counters is refused and locked, each entry
    // written.
    void unlockResetAndSignerWriteCountersAnew()
    {
        StoreTestProfile profile;
        addSharedUsers();
        AccountRows::write(u"operator1"_s, u"status"_s, 1);
        AccountRows::write(u"operator1"_s, u"failedLogins"_s, u"zz"_s);
        AccountRows::write(u"operator1"_s, u"lastFailedLogin"_s, u"x"_s);
        QCOMPARE(unlockUser(u"operator1"_s).value, StateChange::Done);
        QCOMPARE(AccountRows::rawColumn(u"operator1"_s, u"failedLogins"_s), u"integer:0"_s);
        QCOMPARE(AccountRows::rawColumn(u"operator1"_s, u"lastFailedLogin"_s), u"null:NULL"_s);

        AccountRows::write(u"admin001"_s, u"failedLogins"_s, 2.5);
        AccountRows::write(u"admin001"_s, u"lastFailedLogin"_s, u""_s);
        QVERIFY(resetPassword(u"admin001"_s, rowsT0));
        QCOMPARE(AccountRows::rawColumn(u"admin001"_s, u"failedLogins"_s), u"integer:0"_s);
        QCOMPARE(AccountRows::rawColumn(u"admin001"_s, u"lastFailedLogin"_s), u"null:NULL"_s);

        QVERIFY(updateUser(u"operator1"_s, u"Ops"_s, u"abc123"_s, true, rowsT0));
        AccountRows::write(u"operator1"_s, u"failedLogins"_s, u"zz"_s);
        Constants::getInstance()->startSession(rowOf(u"admin001"_s));
        const SignerAuthorisation::Result refused = SignerAuthorisation::authorise(u"operator1"_s, u"x"_s, 3, rowsT0);
        QCOMPARE(refused.outcome, SignerAuthorisation::Outcome::TriesExceeded);
        QCOMPARE(refused.message, u"无法读取密码错误次数,禁止签名"_s);
        QCOMPARE(trailLines().mid(trailLines().size() - 2),
                 (QStringList{u"admin001 | 28 | 用户operator1的操作被拒绝:签名数据,原因:密码错误"_s,
                              u"admin001 | 4 | 用户operator1的密码错误次数无法读取,已被锁定"_s}));
        QCOMPARE(AccountRows::rawColumn(u"operator1"_s, u"status"_s), u"integer:1"_s);
    }

    // A column in a form this program reads otherwise than it is stored (a text where a
    // time or a number is kept) is no change by another program: what is decided on it is
    // written, and nothing else. A row that did change meanwhile is still left alone.
    void oddFormsAreNoChange_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("login time as text") << u"loginTime"_s << QVariant(u"x"_s);
        QTest::newRow("login time as a real") << u"loginTime"_s << QVariant(0.5);
        QTest::newRow("password changed as text") << u"updatePassTime"_s << QVariant(u"soon"_s);
        QTest::newRow("own password flag as text") << u"initFlag"_s << QVariant(u"yes"_s);
        QTest::newRow("rights as a real") << u"authority"_s << QVariant(2.5);
        QTest::newRow("creation as text") << u"createTime"_s << QVariant(u"2026-03-01"_s);
    }
    void oddFormsAreNoChange()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        StoreTestProfile profile;
        addSharedUsers();
        AccountRows::write(u"operator1"_s, column, value);
        const QMap<QString, QString> stored = AccountRows::raw(u"operator1"_s);

        // A login writes its time and counters.
        const LoginResult login = attemptLogin(u"operator1"_s, u"abc123"_s, 3, rowsT0);
        QVERIFY2(login.outcome == LoginOutcome::Success, qPrintable(login.error));
        QCOMPARE(AccountRows::rawColumn(u"operator1"_s, u"loginTime"_s), msText(rowsT0));
        const QStringList loginFields{u"loginTime"_s, u"failedLogins"_s, u"lastFailedLogin"_s, u"password"_s};
        QCOMPARE(AccountRows::without(AccountRows::raw(u"operator1"_s), loginFields),
                 AccountRows::without(stored, loginFields));

        // The owner's password change, a lock, a right granted.
        const QStringList change{u"password"_s, u"initFlag"_s, u"updatePassTime"_s};
        const QMap<QString, QString> loggedIn = AccountRows::raw(u"operator1"_s);
        const StoreFetch<SystemUser> changed = changeOwnPassword(u"operator1"_s, u"def456"_s, rowsT0);
        QVERIFY2(changed, qPrintable(changed.error));
        QCOMPARE(AccountRows::without(AccountRows::raw(u"operator1"_s), change), AccountRows::without(loggedIn, change));
        const QMap<QString, QString> own = AccountRows::raw(u"operator1"_s);
        QVERIFY(UserRightsChanges::revokeAll(u"operator1"_s));
        QCOMPARE(AccountRows::without(AccountRows::raw(u"operator1"_s), {u"authority"_s}),
                 AccountRows::without(own, {u"authority"_s}));
        QCOMPARE(lockOrdinaryUser(u"operator1"_s).value, StateChange::Done);
        QCOMPARE(AccountRows::without(AccountRows::raw(u"operator1"_s), {u"status"_s, u"authority"_s}),
                 AccountRows::without(own, {u"status"_s, u"authority"_s}));

        // Decided on a row read before another program disabled the account: not written.
        const SystemUser read = rowOf(u"operator1"_s);
        AccountRows::write(u"operator1"_s, u"status"_s, 2);
        SystemUser after = read;
        after.loginTime = rowsT0.addDays(1);
        StoreContext::Change outcome = StoreContext::Change::Failed;
        QVERIFY(LocalStore::shared().saveAndWait([&](StoreContext &ctx) {
            outcome = ctx.saveChanges(read, after, {u"status"_s});
            return true;
        }));
        QCOMPARE(int(outcome), int(StoreContext::Change::RowChanged));
        QCOMPARE(AccountRows::rawColumn(u"operator1"_s, u"status"_s), u"integer:2"_s);
        QCOMPARE(AccountRows::rawColumn(u"operator1"_s, u"loginTime"_s), msText(rowsT0));
    }

    // A store of accounts written by the previous build (tests/data/earlier-builds/92f3f08)
    // reads as that build read it: each account's type and state, failures, whether its
    // password must change and an administrator's wait; and the lock-out goes on from the
    // counts it left, each account logging in as before.
    void earlierBuildsAccounts()
    {
        const QString folder = EarlierBuilds::folder() + u"/92f3f08"_s;
        QFile shownFile(folder + u"/accounts-store.shown"_s);
        QVERIFY(shownFile.open(QIODevice::ReadOnly | QIODevice::Text));
        const QStringList shown = QString::fromUtf8(shownFile.readAll()).split(u'\n', Qt::SkipEmptyParts);
        StoreTestProfile profile(false);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"accounts-store.db"_s);
        QVERIFY(QFile::copy(folder + u"/accounts-store.sqlite3"_s, path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(LocalStore::shared().open(path));
        const QDateTime t0(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
        const QDateTime at = t0.addSecs(121);
        QStringList read;
        for (const SystemUser &user : LocalStore::shared().findAll<SystemUser>().value) {
            // Every type that build wrote reads as the same type now.
            QCOMPARE(AccountType::kindOf(user), user.username.startsWith(u"admin"_s) ? AccountType::Kind::Administrator
                                                                                     : AccountType::Kind::OrdinaryUser);
            const AccountStatus::State state = AccountStatus::stateOf(user);
            const FailedLogins::Reading counted = FailedLogins::read(user);
            QVERIFY(counted.readable());
            const qint64 wait = isAdministrator(user) && counted.last
                                    ? qMax<qint64>(0, at.secsTo(counted.last->addSecs(
                                                          adminDelaySeconds(int(counted.failures), 3))))
                                    : 0;
            read.append(u"user %1 state %2 failures %3 must-change %4 wait-at-t0+121s %5"_s.arg(user.username)
                            .arg(state == AccountStatus::State::Normal   ? u"normal"_s
                                 : state == AccountStatus::State::Locked ? u"locked"_s
                                                                         : u"disabled"_s)
                            .arg(user.failedLogins.toLongLong())
                            .arg(mustChangePassword(user, 0, t0) ? u"yes"_s : u"no"_s)
                            .arg(wait));
        }
        QCOMPARE(read, shown);
        // operator1 had two wrong passwords: the third locks it; operator2 stays locked; the
        // administrator gets in once the wait is over.
        QCOMPARE(attemptLogin(u"admin001"_s, u"abc123"_s, 3, at).waitSeconds, 59);
        QVERIFY(attemptLogin(u"operator1"_s, u"wrong"_s, 3, at).lockedNow);
        QCOMPARE(attemptLogin(u"operator2"_s, u"abc123"_s, 3, at).outcome, LoginOutcome::Locked);
        QCOMPARE(attemptLogin(u"operator3"_s, u"def456"_s, 3, at).outcome, LoginOutcome::Success);
        QCOMPARE(attemptLogin(u"admin001"_s, u"abc123"_s, 3, at.addSecs(59)).outcome, LoginOutcome::Success);
        LocalStore::shared().close();
    }

    // A lock or an unlock tells what it found as stored when it was made, and writes only
    // what it says it did.
    void lockAndUnlockTellWhatTheyFound_data()
    {
        QTest::addColumn<bool>("lock");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QVariant>("state");
        QTest::addColumn<StateChange>("outcome");
        QTest::addColumn<QString>("stateAfter");
        QTest::newRow("lock a normal account") << true << u"operator1"_s << QVariant(0) << StateChange::Done << u"integer:1"_s;
        QTest::newRow("lock one without a state") << true << u"operator1"_s << QVariant() << StateChange::Done << u"integer:1"_s;
        QTest::newRow("lock one locked already") << true << u"operator1"_s << QVariant(1) << StateChange::Unchanged << u"integer:1"_s;
        QTest::newRow("lock a disabled one") << true << u"operator1"_s << QVariant(2) << StateChange::Disabled << u"integer:2"_s;
        QTest::newRow("lock one in a state written as text")
            << true << u"operator1"_s << QVariant(u"off"_s) << StateChange::Disabled << u"text:'off'"_s;
        QTest::newRow("lock an administrator") << true << u"admin001"_s << QVariant(0) << StateChange::Administrator << u"integer:0"_s;
        QTest::newRow("lock nobody") << true << u"nobody01"_s << QVariant() << StateChange::NoSuchUser << QString();
        QTest::newRow("unlock a locked account") << false << u"operator1"_s << QVariant(1) << StateChange::Done << u"integer:0"_s;
        QTest::newRow("unlock a locked administrator")
            << false << u"admin001"_s << QVariant(1) << StateChange::Done << u"integer:0"_s;
        QTest::newRow("unlock a normal account") << false << u"operator1"_s << QVariant(0) << StateChange::Unchanged << u"integer:0"_s;
        QTest::newRow("unlock a disabled one") << false << u"operator1"_s << QVariant(qlonglong(65537)) << StateChange::Disabled
                                               << u"integer:65537"_s;
    }
    void lockAndUnlockTellWhatTheyFound()
    {
        QFETCH(bool, lock);
        QFETCH(QString, account);
        QFETCH(QVariant, state);
        QFETCH(StateChange, outcome);
        QFETCH(QString, stateAfter);
        StoreTestProfile profile;
        addSharedUsers();
        if (stateAfter.isEmpty()) {
            QCOMPARE((lock ? lockOrdinaryUser(account) : unlockUser(account)).value, outcome);
            return;
        }
        AccountRows::write(account, u"status"_s, state);
        const QMap<QString, QString> before = AccountRows::raw(account);
        const StoreFetch<StateChange> done = lock ? lockOrdinaryUser(account) : unlockUser(account);
        QVERIFY2(done, qPrintable(done.error));
        QCOMPARE(done.value, outcome);
        QCOMPARE(AccountRows::rawColumn(account, u"status"_s), stateAfter);
        if (outcome != StateChange::Done)
            QCOMPARE(AccountRows::raw(account), before);
    }
};


CORVANE_TEST_GUILESS_MAIN(TestSharedAccountRows)
#include "tst_sharedaccountrows.moc"
