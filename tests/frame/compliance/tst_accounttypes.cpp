#include "foundation/AccountType.h"
#include "foundation/Constants.h"
#include "foundation/UserRights.h"
#include "foundation/store/LocalStore.h"
#include "frame/compliance/ComplianceAccounts.h"
#include "frame/compliance/UserRightsChanges.h"
#include "frame/rights/RightGate.h"
#include "support/AccountRows.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QSettings>
#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;
using namespace ComplianceAccounts;

// An account's type and password dates as another program sharing the store may write them,
// at each gate: the login, the rights, the first start and an administrator's edit.
namespace {

const QDateTime typesT0(QDate(2026, 3, 1), QTime(9, 0));

// The compliance mode on, an administrator and an ordinary user who chose their own password
// (both "abc123"), as this program adds them.
void addTypedUsers()
{
    QSettings().setValue(u"fda"_s, true);
    QVERIFY(addUser({u"admin001"_s, u"Ada"_s, u"QA"_s, u"abc123"_s}, 0, typesT0));
    QVERIFY(addUser({u"operator1"_s, u"Bo"_s, u"Ops"_s, u"abc123"_s}, 1, typesT0));
    QVERIFY(updateUser(u"operator1"_s, u"Ops"_s, u"abc123"_s, true, typesT0));
    QVERIFY(UserRightsChanges::grantAll(u"operator1"_s));
}

SystemUser typedRowOf(const QString &username)
{
    return LocalStore::shared().findFirst<SystemUser>(u"username"_s, username).value.value_or(SystemUser{});
}

QString typedMsText(const QDateTime &at)
{
    return u"integer:%1"_s.arg(at.toMSecsSinceEpoch());
}

// The types another program may write that are neither 0 nor 1, each as SQLite keeps it.
QList<std::tuple<const char *, QVariant, QString>> oddAccountTypes()
{
    return {{"NULL", QVariant(), u"null:NULL"_s},
            {"'x'", QVariant(u"x"_s), u"text:'x'"_s},
            {"2.5", QVariant(2.5), u"real:2.5"_s},
            {"65536", QVariant(qlonglong(65536)), u"integer:65536"_s},
            {"2", QVariant(2), u"integer:2"_s},
            {"-1", QVariant(-1), u"integer:-1"_s}};
}

const QList<qint16> kEveryAccountRight{UserRights::AuthorityConfigureDevice, UserRights::AuthoritySignData,
                                UserRights::AuthorityModifyPreferences, UserRights::AuthorityDeleteData,
                                UserRights::AuthorityViewAuditTrail};

} // namespace

class TestAccountTypes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }
    void cleanup() { Constants::getInstance()->setCurrentUser(std::nullopt); }

    // Exactly the integer 0 is an administrator and exactly 1 an ordinary user. Any other type
    // another program writes (no type, a text, a real, 65536, which 16 bits would have read as
    // 0, another number) holds no right, whatever the rights bits say, and does not log in; it
    // is kept as written until an administrator sets it, and a store holding such an account
    // is no empty store. A wrong password still counts as any other.
    void oddTypesGiveNoRight_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QVariant>("type");
        QTest::addColumn<QString>("stored");
        for (const QString &account : {u"admin001"_s, u"operator1"_s}) {
            for (const auto &[name, type, stored] : oddAccountTypes())
                QTest::addRow("%s of type %s", qPrintable(account), name) << account << type << stored;
        }
    }
    void oddTypesGiveNoRight()
    {
        QFETCH(QString, account);
        QFETCH(QVariant, type);
        QFETCH(QString, stored);
        StoreTestProfile profile;
        addTypedUsers();
        AccountRows::write(account, u"type"_s, type);
        AccountRows::write(account, u"authority"_s, UserRights::kAllRights);
        QCOMPARE(AccountRows::rawColumn(account, u"type"_s), stored);
        const SystemUser row = typedRowOf(account);
        QCOMPARE(AccountType::kindOf(row), AccountType::Kind::Unreadable);
        QVERIFY(!isAdministrator(row));
        for (qint16 right : kEveryAccountRight)
            QVERIFY2(!UserRights::allows(row, right), qPrintable(QString::number(right)));

        // The login: the right password is refused and writes nothing; a wrong one is counted.
        const QMap<QString, QString> before = AccountRows::raw(account);
        const LoginResult right = attemptLogin(account, u"abc123"_s, 3, typesT0);
        QCOMPARE(right.outcome, LoginOutcome::TypeUnreadable);
        QCOMPARE(AccountRows::raw(account), before);
        QCOMPARE(attemptLogin(account, u"wrong1"_s, 3, typesT0).outcome, LoginOutcome::WrongPassword);
        QCOMPARE(AccountRows::rawColumn(account, u"failedLogins"_s), u"integer:1"_s);

        // A session of the account (logged in before another program wrote its type) may do
        // nothing that takes a right; the first start finds a store that holds accounts.
        Constants::getInstance()->startSession(row);
        for (qint16 right : kEveryAccountRight)
            QVERIFY2(RightGate::refusal(right), qPrintable(QString::number(right)));
        Constants::getInstance()->setCurrentUser(std::nullopt);
        QVERIFY(hasAnyAccount().value);
        QCOMPARE(hasAdministrator().value, account != u"admin001");

        // Nothing rewrote the type, none of it narrowed.
        QCOMPARE(AccountRows::rawColumn(account, u"type"_s), stored);

        // An administrator sets it: from then on it is what was set.
        const StoreFetch<SystemUser> set = updateUser(account, u"QA"_s, std::nullopt, false, typesT0,
                                                      account == u"admin001" ? UserRights::kAdministrator
                                                                             : UserRights::kOrdinaryUser);
        QVERIFY2(set, qPrintable(set.error));
        QCOMPARE(AccountRows::rawColumn(account, u"type"_s), account == u"admin001" ? u"integer:0"_s : u"integer:1"_s);
        QCOMPARE(attemptLogin(account, u"abc123"_s, 3, typesT0.addSecs(3600)).outcome, LoginOutcome::Success);
        QVERIFY(hasAdministrator().value);
    }

    // Only a type that cannot be read is set: a readable one is left as it is, and the change
    // (position included) is not written.
    void readableTypesAreNotSet()
    {
        StoreTestProfile profile;
        addTypedUsers();
        const QMap<QString, QString> before = AccountRows::raw(u"operator1"_s);
        QVERIFY(!updateUser(u"operator1"_s, u"Boss"_s, std::nullopt, false, typesT0, UserRights::kAdministrator));
        QCOMPARE(AccountRows::raw(u"operator1"_s), before);
        QVERIFY(!updateUser(u"admin001"_s, u"Boss"_s, std::nullopt, false, typesT0, UserRights::kOrdinaryUser));
        QCOMPARE(AccountRows::rawColumn(u"admin001"_s, u"type"_s), u"integer:0"_s);
    }

    // The first administrator is made only in a store that holds no account at all: one whose
    // only administrator has no type refuses another, checked where it is stored.
    void firstAdministratorOnlyInAnEmptyStore()
    {
        StoreTestProfile profile;
        QVERIFY(!hasAnyAccount().value);
        addTypedUsers();
        AccountRows::write(u"admin001"_s, u"type"_s, QVariant());
        QVERIFY(!hasAdministrator().value);
        QVERIFY(hasAnyAccount().value);
        const StoreFetch<SystemUser> second = addUser({u"intruder1"_s, u"Eve"_s, u"X"_s, u"abc123"_s}, 0, typesT0);
        QVERIFY(!second);
        QCOMPARE(second.error, u"已有用户,不能再初始化管理员"_s);
        QVERIFY(!findAccount(u"intruder1"_s).value);
        QVERIFY(addUser({u"operator2"_s, u"Cy"_s, u"Ops"_s, u"abc123"_s}, 1, typesT0));
    }

    // A password date that cannot be read (none, a text, a real that is no time of the
    // account's) is no age anybody can trust: expired under a policy, so the password changes
    // at the next login. A readable date within the policy is not.
    void unreadablePasswordDates_data()
    {
        QTest::addColumn<QVariant>("updated");
        QTest::addColumn<QVariant>("created");
        QTest::addColumn<bool>("expired");
        const QVariant recent = typesT0.addDays(-1).toMSecsSinceEpoch();
        QTest::newRow("both dates NULL") << QVariant() << QVariant() << true;
        QTest::newRow("change date NULL, creation readable") << QVariant() << recent << true;
        QTest::newRow("change date 'x'") << QVariant(u"x"_s) << recent << true;
        QTest::newRow("change date '2026-02-28'") << QVariant(u"2026-02-28"_s) << recent << true;
        QTest::newRow("change date 2.5") << QVariant(2.5) << recent << true;
        QTest::newRow("change date at the end of the calendar") << QVariant(std::numeric_limits<qlonglong>::max()) << recent << true;
        QTest::newRow("change date ahead of the clock")
            << QVariant(typesT0.addYears(300).toMSecsSinceEpoch()) << recent << true;
        QTest::newRow("change date now") << QVariant(typesT0.toMSecsSinceEpoch()) << QVariant() << false;
        QTest::newRow("change date yesterday, creation NULL") << recent << QVariant() << false;
        QTest::newRow("change date yesterday, creation 'x'") << recent << QVariant(u"x"_s) << false;
    }
    void unreadablePasswordDates()
    {
        QFETCH(QVariant, updated);
        QFETCH(QVariant, created);
        QFETCH(bool, expired);
        StoreTestProfile profile;
        addTypedUsers();
        for (const QString &account : {u"admin001"_s, u"operator1"_s}) {
            AccountRows::write(account, u"updatePassTime"_s, updated);
            AccountRows::write(account, u"createTime"_s, created);
            const SystemUser row = typedRowOf(account);
            QCOMPARE(isPasswordExpired(row, 30, typesT0), expired);
            QCOMPARE(mustChangePassword(row, 30, typesT0), expired);
            // Without the policy, passwords do not expire.
            QVERIFY(!isPasswordExpired(row, 0, typesT0));
            QVERIFY(!mustChangePassword(row, 0, typesT0));
            // Logs in, and is then made to change the password; the change writes a date.
            const LoginResult login = attemptLogin(account, u"abc123"_s, 3, typesT0);
            QVERIFY2(login.outcome == LoginOutcome::Success, qPrintable(login.error));
            QCOMPARE(mustChangePassword(*login.user, 30, typesT0), expired);
            if (expired) {
                QVERIFY(changeOwnPassword(account, u"def456"_s, typesT0));
                QVERIFY(!mustChangePassword(typedRowOf(account), 30, typesT0));
                QCOMPARE(AccountRows::rawColumn(account, u"updatePassTime"_s), typedMsText(typesT0));
                QVERIFY(updateUser(account, u"QA"_s, u"abc123"_s, true, typesT0));
            }
        }
    }
};

CORVANE_TEST_GUILESS_MAIN(TestAccountTypes)
#include "tst_accounttypes.moc"
