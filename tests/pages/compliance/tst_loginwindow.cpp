#include "foundation/Constants.h"
#include "pages/compliance/windows/QVLocalLoginWndController.h"
#include "toolkit/QVComboBox.h"
#include "toolkit/QVCustomButton.h"
#include "toolkit/QVVerticalSecureTextField.h"
#include "support/StoreTestProfile.h"
#include "support/TestSupport.h"

#include "support/AccountRows.h"
#include "support/ComplianceTestSupport.h"
#include "support/InterfaceLanguage.h"
#include "support/SuiteMain.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using Attempt = QPair<QString, QString>; // name, password

struct LoginRun
{
    QStringList alerts;
    bool loggedIn = false;
    bool buttonInactive = false;
    int exits = 0;
    QStringList comboItems;
};

// Opens one login window of `type` and makes the attempts in turn.
LoginRun runLogin(const QList<Attempt> &attempts, int type = 0)
{
    LoginRun run;
    ModalScript script;
    script.onWindow = [&](QVBaseWindowController &window) {
        auto *login = qobject_cast<QVLocalLoginWndController *>(&window);
        QVERIFY(login);
        for (int i = 0; i < login->userCombo()->count(); ++i)
            run.comboItems.append(login->userCombo()->itemText(i));
        for (const Attempt &attempt : attempts) {
            login->userCombo()->setEditText(attempt.first);
            login->pwdTF()->setText(attempt.second);
            login->login();
            if (login->loggedIn())
                break;
        }
        run.buttonInactive = login->defineButton()->customState() == QVCustomButton::kInactive;
    };
    run.loggedIn = QVLocalLoginWndController::showLoginWithType(type, [&run] { ++run.exits; })
                   == QVLocalLoginWndController::Result::LoggedIn;
    run.alerts = script.alerts;
    return run;
}

// Sets operator1's state as another program sharing the store may: 1 locked, 2 disabled,
// anything else a state this program does not know.
void setOperatorStatus(qint16 status)
{
    QVERIFY(LocalStore::shared().saveAndWait([status](StoreContext &ctx) {
        QSqlQuery query(ctx.database());
        query.prepare(u"UPDATE \"SystemUser\" SET \"status\" = ? WHERE \"username\" = 'operator1'"_s);
        query.addBindValue(status);
        return query.exec() && query.numRowsAffected() == 1;
    }));
}

} // namespace

class TestLoginWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }
    void init() { Constants::getInstance()->setCurrentUser(std::nullopt); }
    void cleanup() { Constants::setClock({}); }

    void attempts_data()
    {
        QTest::addColumn<QList<Attempt>>("attempts");
        QTest::addColumn<QStringList>("alerts");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<bool>("exhausted");
        QTest::addColumn<QStringList>("locked");
        QTest::addColumn<qint16>("startStatus"); // operator1's state before the window opened
        QTest::addColumn<QStringList>("lockEntries"); // the trail's entries of a lock
        const QString locking = u"System | 4 | 用户operator1密码错误次数达到上限,已被锁定"_s;
        const QString wrong2 = u"密码错误,您还可以尝试2次"_s;
        const QString wrong1 = u"密码错误,您还可以尝试1次"_s;
        const QString wrongLast = u"密码错误,超出尝试次数,禁止登录"_s;
        QTest::newRow("ordinary user: three wrong passwords lock")
            << QList<Attempt>{{u"operator1"_s, u"x1"_s}, {u"operator1"_s, u"x2"_s}, {u"operator1"_s, u"x3"_s},
                              {u"operator1"_s, u"abc123"_s}}
            << QStringList{wrong2, wrong1, wrongLast} << false << true << QStringList{u"operator1"_s} << qint16(0)
            << QStringList{locking};
        QTest::newRow("administrator: the window stops, nobody is locked")
            << QList<Attempt>{{u"admin001"_s, u"x1"_s}, {u"admin001"_s, u"x2"_s}, {u"admin001"_s, u"x3"_s}}
            << QStringList{wrong2, wrong1, wrongLast} << false << true << QStringList{} << qint16(0) << QStringList{};
        // The window's tries run out before the user's own count reaches the limit: the
        // window locks the user, and that lock has its entry too.
        QTest::newRow("unknown names use tries but lock nobody else")
            << QList<Attempt>{{u"nobody01"_s, u"x1"_s}, {u"nobody02"_s, u"abc123"_s}, {u"operator1"_s, u"x3"_s}}
            << QStringList{u"用户不存在,您还可以尝试2次"_s, u"用户不存在,您还可以尝试1次"_s, wrongLast} << false << true
            << QStringList{u"operator1"_s} << qint16(0) << QStringList{locking};
        QTest::newRow("a locked user's tries lock nothing again")
            << QList<Attempt>{{u"operator1"_s, u"abc123"_s}, {u"operator1"_s, u"abc123"_s}, {u"operator1"_s, u"abc123"_s}}
            << QStringList(3, u"用户被锁定,不能登录,请与管理员联系"_s) << false << true << QStringList{u"operator1"_s}
            << qint16(1) << QStringList{};
        // A state another program gave the account stays: the lock of wrong passwords is
        // for normal accounts, so that an unlock here never makes a disabled one normal.
        QTest::newRow("a disabled user's wrong passwords lock nothing")
            << QList<Attempt>{{u"operator1"_s, u"x1"_s}, {u"operator1"_s, u"x2"_s}, {u"operator1"_s, u"x3"_s}}
            << QStringList{wrong2, wrong1, wrongLast} << false << true << QStringList{} << qint16(2) << QStringList{};
        QTest::newRow("empty entries use no try")
            << QList<Attempt>{{u""_s, u"abc123"_s}, {u"operator1"_s, u""_s}, {u"operator1"_s, u"x1"_s},
                              {u"operator1"_s, u"abc123"_s}}
            << QStringList{u"请输入用户名"_s, u"请输入密码"_s, wrong2} << true << false << QStringList{} << qint16(0)
            << QStringList{};
    }
    void attempts()
    {
        QFETCH(QList<Attempt>, attempts);
        QFETCH(QStringList, alerts);
        QFETCH(bool, loggedIn);
        QFETCH(bool, exhausted);
        QFETCH(QStringList, locked);
        QFETCH(qint16, startStatus);
        QFETCH(QStringList, lockEntries);
        StoreTestProfile profile;
        storeComplianceUsers();
        if (startStatus != 0)
            setOperatorStatus(startStatus);
        const LoginRun run = runLogin(attempts);
        QCOMPARE(run.alerts, alerts);
        QCOMPARE(run.loggedIn, loggedIn);
        QCOMPARE(run.buttonInactive, exhausted);
        QCOMPARE(run.comboItems, (QStringList{u"admin001"_s, u"operator1"_s}));
        for (const QString &name : {u"admin001"_s, u"operator1"_s})
            QCOMPARE(storedUser(name).status == QVariant(1), locked.contains(name));
        if (!locked.contains(u"operator1"_s))
            QCOMPARE(storedUser(u"operator1"_s).status, QVariant(startStatus));
        QCOMPARE(Constants::getInstance()->currentUser().has_value(), loggedIn);
        QCOMPARE(auditTrail().filter(u" | 4 | "_s), lockEntries);
    }

    // Only a normal account logs in: locked, disabled or in a state nobody here knows, the
    // right password is refused, uses a try and leaves one entry, the action refused, naming
    // the account and why; and the state stays.
    void refusedStates_data()
    {
        QTest::addColumn<qint16>("status");
        QTest::addColumn<QString>("alert");
        QTest::addColumn<QString>("why");
        QTest::newRow("locked") << qint16(1) << u"用户被锁定,不能登录,请与管理员联系"_s << u"账户已被锁定"_s;
        QTest::newRow("disabled") << qint16(2) << u"用户已被停用,不能登录,请与管理员联系"_s << u"账户已被停用"_s;
        QTest::newRow("a state nobody here knows") << qint16(-7) << u"用户已被停用,不能登录,请与管理员联系"_s
                                                   << u"账户已被停用"_s;
        QTest::newRow("another") << qint16(9) << u"用户已被停用,不能登录,请与管理员联系"_s << u"账户已被停用"_s;
    }
    void refusedStates()
    {
        QFETCH(qint16, status);
        QFETCH(QString, alert);
        QFETCH(QString, why);
        StoreTestProfile profile;
        storeComplianceUsers();
        setOperatorStatus(status);
        const LoginRun run = runLogin({{u"operator1"_s, u"abc123"_s}}, 1);
        QCOMPARE(run.alerts, QStringList{alert});
        QVERIFY(!run.loggedIn);
        QVERIFY(!Constants::getInstance()->currentUser());
        QCOMPARE(storedUser(u"operator1"_s).status, QVariant(status));
        QCOMPARE(auditTrail(), QStringList{u"System | 28 | 用户operator1的操作被拒绝:登录,原因:%1"_s.arg(why)});
    }

    // No state at all is the account model's default (a program sharing the store may leave
    // it unwritten): the only administrator, or an ordinary user, logs in.
    void accountsWithoutState_data()
    {
        QTest::addColumn<QString>("account");
        QTest::newRow("the only administrator") << u"admin001"_s;
        QTest::newRow("an ordinary user") << u"operator1"_s;
    }
    void accountsWithoutState()
    {
        QFETCH(QString, account);
        StoreTestProfile profile;
        storeComplianceUsers();
        AccountRows::write(u"admin001"_s, u"status"_s, QVariant());
        AccountRows::write(u"operator1"_s, u"status"_s, QVariant());
        const LoginRun run = runLogin({{account, u"abc123"_s}});
        QCOMPARE(run.alerts, QStringList{});
        QVERIFY(run.loggedIn);
        QCOMPARE(auditTrail(), QStringList{u"%1 | 7 | 用户%1登录成功"_s.arg(account)});
        QCOMPARE(AccountRows::rawColumn(account, u"status"_s), u"null:NULL"_s);
    }

    // Counters another program left in a form this one cannot read are the limit reached:
    // every wrong password is counted and audited, an ordinary user is locked at the first,
    // the last administrator waits (never locked), and the window's own three tries hold.
    void oddCountersInTheWindow_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        for (const auto &[name, column, value] :
             {std::tuple{"count 'zz'", u"failedLogins"_s, QVariant(u"zz"_s)},
              std::tuple{"count ''", u"failedLogins"_s, QVariant(u""_s)},
              std::tuple{"count 2.5", u"failedLogins"_s, QVariant(2.5)},
              std::tuple{"time 'x'", u"lastFailedLogin"_s, QVariant(u"x"_s)}}) {
            QTest::addRow("ordinary user, %s", name) << u"operator1"_s << column << value;
            QTest::addRow("the only administrator, %s", name) << u"admin001"_s << column << value;
        }
    }
    void oddCountersInTheWindow()
    {
        QFETCH(QString, account);
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        StoreTestProfile profile;
        storeComplianceUsers();
        AccountRows::write(account, column, value);
        const QDateTime now(QDate(2026, 3, 1), QTime(20, 52, 0));
        Constants::setClock([now] { return now; });
        QList<Attempt> attempts;
        for (int i = 1; i <= 8; ++i)
            attempts.append({account, u"wrong%1"_s.arg(i)});
        attempts.append({account, u"abc123"_s});
        const LoginRun run = runLogin(attempts);
        QVERIFY(!run.loggedIn);
        const QString failed = u"System | 7 | 用户%1登录失败,用户名或密码不正确"_s.arg(account);
        if (account == u"operator1") {
            // Locked at the first; the window stops after its third try.
            // Locked because the count could not be read, and told so: not too many passwords.
            QCOMPARE(run.alerts, (QStringList{u"无法读取密码错误次数,用户已被锁定,请与管理员联系"_s,
                                              u"密码错误,您还可以尝试1次"_s, u"密码错误,超出尝试次数,禁止登录"_s}));
            QVERIFY(run.buttonInactive);
            QCOMPARE(auditTrail(), (QStringList{failed, u"System | 4 | 用户operator1的密码错误次数无法读取,已被锁定"_s,
                                                failed, failed}));
            QCOMPARE(AccountRows::rawColumn(account, u"status"_s), u"integer:1"_s);
            QCOMPARE(AccountRows::rawColumn(account, u"failedLogins"_s), u"integer:5"_s);
            return;
        }
        // The first wrong password is counted at the limit: each attempt after it waits, the
        // right password too, and each is refused and audited without using a try.
        QCOMPARE(run.alerts, QStringList{u"密码错误,您还可以尝试2次"_s} + QStringList(8, u"请30秒后再试"_s));
        QVERIFY(!run.buttonInactive);
        QCOMPARE(auditTrail(), QStringList{failed} + QStringList(8, u"System | 28 | 用户admin001的操作被拒绝:登录,原因:请30秒后再试"_s));
        QCOMPARE(AccountRows::rawColumn(account, u"status"_s), u"integer:0"_s);
        QCOMPARE(AccountRows::rawColumn(account, u"failedLogins"_s), u"integer:3"_s);
    }

    // A count the store holds beyond the limit is too many wrong passwords, and says so.
    void countAtTheLimitIsTooMany()
    {
        StoreTestProfile profile;
        storeComplianceUsers();
        AccountRows::write(u"operator1"_s, u"failedLogins"_s, 2);
        QCOMPARE(runLogin({{u"operator1"_s, u"x1"_s}}).alerts,
                 QStringList{u"密码错误次数过多,用户已被锁定,请与管理员联系"_s});
    }

    // Exactly type 0 is an administrator and 1 an ordinary user: an account of any other type
    // (no type, a text, a real, 65536, which 16 bits read as 0, another number) is refused
    // with the right password, audited by its stored name, and nobody is logged in. Told so
    // in the interface language.
    void oddTypesCannotLogIn_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QVariant>("type");
        QTest::addColumn<QString>("language"); // empty: the source texts
        QTest::addColumn<QString>("alert");
        const QString chinese = u"用户类型无法读取,不能登录,请与管理员联系"_s;
        const QList<std::pair<const char *, QVariant>> types = AccountRows::oddTypes();
        for (const QString &account : {u"admin001"_s, u"operator1"_s}) {
            for (const auto &[name, type] : types)
                QTest::addRow("%s of type %s", qPrintable(account), name) << account << type << QString() << chinese;
        }
        QTest::newRow("English") << u"operator1"_s << QVariant(65536) << u"en-US"_s
                                 << u"The user's type cannot be read, so the user cannot log in. Please contact the administrator"_s;
    }
    void oddTypesCannotLogIn()
    {
        QFETCH(QString, account);
        QFETCH(QVariant, type);
        QFETCH(QString, language);
        QFETCH(QString, alert);
        StoreTestProfile profile;
        storeComplianceUsers();
        AccountRows::write(account, u"type"_s, type);
        const QString storedType = AccountRows::rawColumn(account, u"type"_s);
        std::optional<ScopedInterfaceLanguage> interface;
        if (!language.isEmpty()) {
            const LocalizedStringManager chosen({language}, u":/translations"_s);
            interface.emplace(chosen.strings().value_or(StringsTable{}), chosen.type());
        }
        const LoginRun run = runLogin({{account, u"abc123"_s}});
        QCOMPARE(run.alerts, QStringList{alert});
        QVERIFY(!run.loggedIn);
        QVERIFY(!Constants::getInstance()->currentUser());
        // The entry is written in the interface language of its time.
        QCOMPARE(auditTrail(), QStringList{language.isEmpty()
                                               ? u"System | 28 | 用户%1的操作被拒绝:登录,原因:账户类型无法读取"_s.arg(account)
                                               : u"System | 28 | User %1 was refused: Log in (the account's type cannot be read)"_s.arg(account)});
        QCOMPARE(AccountRows::rawColumn(account, u"type"_s), storedType);
    }

    // The trail names an account only by a name that exists: a name no account has (a
    // password typed into the name field, say) is recorded as an unknown user name, and what
    // was typed is in no entry; a name typed in another letter case is recorded as stored.
    void typedNamesStayOutOfTheTrail()
    {
        StoreTestProfile profile;
        storeComplianceUsers();
        const LoginRun run = runLogin({{u"Secret#Pw9"_s, u"abc123"_s}, {u"ＳＥＣＲＥＴ１"_s, u"x"_s}, {u"OPERATOR1"_s, u"x1"_s}});
        QCOMPARE(run.alerts, (QStringList{u"用户不存在,您还可以尝试2次"_s, u"用户不存在,您还可以尝试1次"_s,
                                          u"密码错误,超出尝试次数,禁止登录"_s}));
        const QStringList trail = auditTrail();
        QCOMPARE(trail.mid(0, 3), (QStringList{u"System | 7 | 登录失败:用户名不存在"_s, u"System | 7 | 登录失败:用户名不存在"_s,
                                              u"System | 7 | 用户operator1登录失败,用户名或密码不正确"_s}));
        for (const QString &line : trail) {
            for (const QString &typed : {u"Secret"_s, u"ＳＥＣＲＥＴ"_s, u"OPERATOR1"_s})
                QVERIFY2(!line.contains(typed, Qt::CaseSensitive), qPrintable(line));
        }
    }

    // An attempt the store could not record still uses one of the window's tries: a failing
    // store gives whoever guesses no more than the window allows.
    void storeFailureUsesATry()
    {
        StoreTestProfile profile;
        storeComplianceUsers();
        LoginRun run;
        ModalScript script;
        script.onWindow = [&](QVBaseWindowController &window) {
            auto &login = static_cast<QVLocalLoginWndController &>(window);
            LocalStore::shared().close();
            for (int i = 0; i < 5; ++i) {
                login.userCombo()->setEditText(u"operator1"_s);
                login.pwdTF()->setText(u"abc123"_s);
                login.login();
            }
            run.buttonInactive = login.defineButton()->customState() == QVCustomButton::kInactive;
            run.loggedIn = login.loggedIn();
        };
        QVLocalLoginWndController::showLoginWithType(0, [] {});
        QCOMPARE(script.alerts.size(), 3);
        for (const QString &alert : std::as_const(script.alerts))
            QVERIFY2(alert.startsWith(u"无法读取用户:"_s), qPrintable(alert));
        QVERIFY(run.buttonInactive);
        QVERIFY(!run.loggedIn);
    }

    // The tries left read right for one and for many, in every language.
    void remainingTries_data()
    {
        QTest::addColumn<QString>("language"); // empty: the source texts
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("alerts");
        QTest::newRow("Chinese") << QString() << u"operator1"_s
                                 << QStringList{u"密码错误,您还可以尝试2次"_s, u"密码错误,您还可以尝试1次"_s};
        QTest::newRow("English")
            << u"en-US"_s << u"operator1"_s
            << QStringList{u"Wrong password. You can try 2 more times"_s, u"Wrong password. You can try once more"_s};
        QTest::newRow("English, unknown user")
            << u"en-US"_s << u"nobody01"_s
            << QStringList{u"The user does not exist. You can try 2 more times"_s,
                           u"The user does not exist. You can try once more"_s};
        QTest::newRow("Spanish") << u"es-ES"_s << u"operator1"_s
                                 << QStringList{u"Contraseña incorrecta. Puede intentarlo 2 veces más"_s,
                                                u"Contraseña incorrecta. Puede intentarlo una vez más"_s};
        QTest::newRow("Spanish, unknown user")
            << u"es-ES"_s << u"nobody01"_s
            << QStringList{u"El usuario no existe. Puede intentarlo 2 veces más"_s,
                           u"El usuario no existe. Puede intentarlo una vez más"_s};
        QTest::newRow("Portuguese") << u"pt-BR"_s << u"operator1"_s
                                    << QStringList{u"Senha incorreta. Você pode tentar mais 2 vezes"_s,
                                                   u"Senha incorreta. Você pode tentar mais uma vez"_s};
        QTest::newRow("Portuguese, unknown user")
            << u"pt-BR"_s << u"nobody01"_s
            << QStringList{u"O usuário não existe. Você pode tentar mais 2 vezes"_s,
                           u"O usuário não existe. Você pode tentar mais uma vez"_s};
    }
    void remainingTries()
    {
        QFETCH(QString, language);
        QFETCH(QString, name);
        QFETCH(QStringList, alerts);
        StoreTestProfile profile;
        storeComplianceUsers();
        std::optional<ScopedInterfaceLanguage> interface;
        if (!language.isEmpty()) {
            const LocalizedStringManager chosen({language}, u":/translations"_s);
            interface.emplace(chosen.strings().value_or(StringsTable{}), chosen.type());
        }
        QCOMPARE(runLogin({{name, u"x1"_s}, {name, u"x2"_s}}).alerts, alerts);
    }

    // The store remembers failures: a new window (a restart) does not give an ordinary user
    // new tries, and a lock stays after the restart.
    void failuresSurviveRestart()
    {
        StoreTestProfile profile;
        storeComplianceUsers();
        QCOMPARE(runLogin({{u"operator1"_s, u"x1"_s}, {u"operator1"_s, u"x2"_s}}).alerts,
                 (QStringList{u"密码错误,您还可以尝试2次"_s, u"密码错误,您还可以尝试1次"_s}));
        LocalStore::shared().close();
        QVERIFY(LocalStore::shared().open(profile.storePath()));
        const LoginRun second = runLogin({{u"operator1"_s, u"x3"_s}, {u"operator1"_s, u"abc123"_s}});
        QCOMPARE(second.alerts, (QStringList{u"密码错误次数过多,用户已被锁定,请与管理员联系"_s,
                                             u"用户被锁定,不能登录,请与管理员联系"_s}));
        QVERIFY(!second.loggedIn);
        LocalStore::shared().close();
        QVERIFY(LocalStore::shared().open(profile.storePath()));
        QCOMPARE(runLogin({{u"operator1"_s, u"abc123"_s}}).alerts,
                 (QStringList{u"用户被锁定,不能登录,请与管理员联系"_s}));
        // The administrator still gets in: nobody is left without a way to unlock.
        QVERIFY(runLogin({{u"admin001"_s, u"abc123"_s}}).loggedIn);
    }

    // An administrator past the limit waits before the next attempt is even checked.
    void administratorWaits()
    {
        StoreTestProfile profile;
        storeComplianceUsers();
        runLogin({{u"admin001"_s, u"x1"_s}, {u"admin001"_s, u"x2"_s}, {u"admin001"_s, u"x3"_s}});
        const LoginRun next = runLogin({{u"admin001"_s, u"abc123"_s}});
        QCOMPARE(next.alerts.size(), 1);
        QVERIFY2(next.alerts.first().startsWith(u"请"_s) && next.alerts.first().endsWith(u"秒后再试"_s),
                 qPrintable(next.alerts.first()));
        QVERIFY(!next.loggedIn);
        // Refused, not failed: the action refused, naming the account and the wait.
        QCOMPARE(auditTrail().constLast(), u"System | 28 | 用户admin001的操作被拒绝:登录,原因:"_s + next.alerts.first());
    }

    // The audit trail: failures and the exit by "System", the success by the user; the
    // re-login logs the previous session out, whoever logs in, the same user too: each login
    // has its logout. No password in any entry.
    void auditAndReLogin()
    {
        StoreTestProfile profile;
        storeComplianceUsers();
        QVERIFY(runLogin({{u"operator1"_s, u"secret9"_s}, {u"operator1"_s, u"abc123"_s}}).loggedIn);
        QCOMPARE(QSettings().value(u"lastusername"_s).toString(), u"operator1"_s);
        QVERIFY(runLogin({{u"operator1"_s, u"abc123"_s}}, 1).loggedIn);
        QVERIFY(runLogin({{u"admin001"_s, u"abc123"_s}}, 1).loggedIn);
        QCOMPARE(Constants::getInstance()->currentUser()->username, u"admin001"_s);
        const LoginRun exited = runLogin({}, 0);
        QVERIFY(!exited.loggedIn);
        QCOMPARE(exited.exits, 0); // nothing pressed: the window simply ended
        QCOMPARE(auditTrail(), (QStringList{
                                   u"System | 7 | 用户operator1登录失败,用户名或密码不正确"_s,
                                   u"operator1 | 7 | 用户operator1登录成功"_s,
                                   u"operator1 | 8 | 用户operator1退出登录"_s,
                                   u"operator1 | 7 | 用户operator1登录成功"_s,
                                   u"operator1 | 8 | 用户operator1退出登录"_s,
                                   u"admin001 | 7 | 用户admin001登录成功"_s,
                               }));
        for (const QString &line : auditTrail())
            QVERIFY(!line.contains(u"secret9"_s) && !line.contains(u"abc123"_s));
    }

    void exitButton()
    {
        StoreTestProfile profile;
        storeComplianceUsers();
        int exits = 0;
        ModalScript script;
        script.onWindow = [](QVBaseWindowController &window) {
            static_cast<QVLocalLoginWndController &>(window).closeWindowClick();
        };
        QCOMPARE(QVLocalLoginWndController::showLoginWithType(0, [&exits] { ++exits; }),
                 QVLocalLoginWndController::Result::Exited);
        QCOMPARE(exits, 1);
        QCOMPARE(auditTrail(), QStringList{u"System | 8 | 退出系统"_s});
    }

    // Return in the name box moves on to the password; in the password field it logs in;
    // with the tries used up it does nothing. Escape neither closes the window nor exits.
    void returnKey()
    {
        StoreTestProfile profile;
        storeComplianceUsers();
        QSettings().setValue(u"trylogincount"_s, 1);
        ModalScript script;
        bool movedOn = false;
        int afterExhausted = -1;
        script.onWindow = [&](QVBaseWindowController &window) {
            auto &login = static_cast<QVLocalLoginWndController &>(window);
            login.show();
            login.userCombo()->setEditText(u"operator1"_s);
            QTest::keyClick(login.userCombo(), Qt::Key_Return);
            movedOn = login.focusWidget() == login.pwdTF();
            login.pwdTF()->setText(u"x1"_s);
            QTest::keyClick(login.pwdTF(), Qt::Key_Return);
            QTest::keyClick(&login, Qt::Key_Escape);
            QVERIFY(login.isVisible());
            const int shown = script.alerts.size();
            QTest::keyClick(login.pwdTF(), Qt::Key_Return);
            afterExhausted = int(script.alerts.size()) - shown;
            login.hide();
        };
        int exits = 0;
        QVLocalLoginWndController::showLoginWithType(0, [&exits] { ++exits; });
        QCOMPARE(exits, 0);
        QVERIFY(movedOn);
        QCOMPARE(script.alerts.value(0), u"密码错误,超出尝试次数,禁止登录"_s);
        QCOMPARE(afterExhausted, 0);
    }
};

CORVANE_TEST_MAIN(TestLoginWindow)
#include "tst_loginwindow.moc"
