#include "app/compliance/ComplianceServices.h"
#include "app/compliance/IdleWatch.h"
#include "app/startup/QVAppDelegate.h"
#include "foundation/Constants.h"
#include "foundation/QVUserManager.h"
#include "pages/compliance/windows/QVLocalLoginWndController.h"
#include "pages/compliance/windows/QVUpdatePasswordWndController.h"
#include "toolkit/QVComboBox.h"
#include "toolkit/QVVerticalSecureTextField.h"
#include "support/AccountRows.h"
#include "support/ComplianceTestSupport.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QSettings>
#include <QTest>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

// A watch on a hand-moved clock whose re-login is recorded and, unless held, succeeds at once.
struct Watch
{
    qint64 nowMs = 0;
    int minutes = 5;
    int reLogins = 0;
    bool holdLogin = false;
    std::function<void()> pendingSuccess;
    IdleWatch watch{[this] { return nowMs; }, [this] { return minutes; },
                    [this](std::function<void()> success) {
                        ++reLogins;
                        if (holdLogin)
                            pendingSuccess = std::move(success);
                        else
                            success();
                    }};
    void after(qint64 seconds) { nowMs += seconds * 1000; }
};

// A watch whose re-login is the program's own login window, armed and then left 12 minutes
// idle (beyond its 5), so that the next input brings the window up.
struct IdleLoginWatch
{
    qint64 restMs = 0;
    IdleWatch watch{[this] { return restMs; }, [] { return 5; }, [](std::function<void()> success) {
                        if (QVLocalLoginWndController::showLoginWithType(1, [] {})
                            == QVLocalLoginWndController::Result::LoggedIn)
                            success();
                    }};
    IdleLoginWatch()
    {
        watch.arm();
        restMs += 12 * 60 * 1000;
    }
};

} // namespace

class TestIdleWatch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void init()
    {
        SystemUser user;
        user.username = u"operator1"_s;
        user.type = 1;
        Constants::getInstance()->setCurrentUser(user);
    }

    void cleanup()
    {
        Constants::getInstance()->setCurrentUser(std::nullopt);
        Constants::setClock({});
    }

    // With 1 minute: input after exactly 60 s of rest does not ask, after 61 s it does; the
    // idle time then counts from the end of the re-login.
    void limit_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("restSeconds");
        QTest::addColumn<bool>("asks");
        QTest::newRow("60 s of 1 min") << 1 << 60 << false;
        QTest::newRow("61 s of 1 min") << 1 << 61 << true;
        QTest::newRow("5 min default, 301 s") << 5 << 301 << true;
        QTest::newRow("switched off") << 0 << 100000 << false;
    }
    void limit()
    {
        QFETCH(int, minutes);
        QFETCH(int, restSeconds);
        QFETCH(bool, asks);
        StoreTestProfile profile;
        QSettings().setValue(u"fda"_s, true);
        Watch w;
        w.minutes = 1;
        w.watch.arm();
        QVERIFY(w.watch.isArmed());
        w.minutes = minutes; // read at every input
        w.after(restSeconds);
        QCOMPARE(w.watch.userActivity(), asks);
        QCOMPARE(w.reLogins, asks ? 1 : 0);
        QVERIFY(!w.watch.userActivity());
    }

    // While the re-login is up no second one opens; after it, the clock starts again.
    void oneReLoginAtATime()
    {
        StoreTestProfile profile;
        QSettings().setValue(u"fda"_s, true);
        Watch w;
        w.holdLogin = true;
        w.watch.arm();
        w.after(301);
        QVERIFY(w.watch.userActivity());
        w.after(1000);
        QVERIFY(!w.watch.userActivity());
        QCOMPARE(w.reLogins, 1);
        QVERIFY(w.watch.isLogining());
        w.pendingSuccess();
        QVERIFY(!w.watch.isLogining());
        w.after(299);
        QVERIFY(!w.watch.userActivity());
        QCOMPARE(w.reLogins, 1);
    }

    // Keys, clicks and the wheel count as activity, like mouse movement; the input that
    // brings up the re-login is not delivered.
    void inputEvents()
    {
        StoreTestProfile profile;
        QSettings().setValue(u"fda"_s, true);
        Watch w;
        w.watch.arm();
        QWidget widget;
        widget.show();
        for (int i = 0; i < 3; ++i) {
            w.after(200);
            QTest::keyClick(&widget, Qt::Key_A);
        }
        QTest::mouseClick(&widget, Qt::LeftButton);
        QCOMPARE(w.reLogins, 0);
        w.after(301);
        QTest::keyClick(&widget, Qt::Key_A);
        QCOMPARE(w.reLogins, 1);
    }

    // The session left idle ends when the login comes up over it, not when somebody logs in
    // again or the program is left from that login: its logout carries that time, on the
    // audit trail's own clock (moved by hand here).
    void idleSessionEndsWhenTheLoginComesUp_data()
    {
        QTest::addColumn<bool>("exits");
        QTest::newRow("another user logs in") << false;
        QTest::newRow("the program is left at the login") << true;
    }
    void idleSessionEndsWhenTheLoginComesUp()
    {
        QFETCH(bool, exits);
        StoreTestProfile profile;
        storeComplianceUsers();
        QDateTime auditNow(QDate(2026, 3, 1), QTime(20, 40, 0));
        Constants::setClock([&auditNow] { return auditNow; });
        Constants::getInstance()->startSession(storedUser(u"operator1"_s));
        ModalScript script;
        script.onWindow = [&](QVBaseWindowController &window) {
            auto &login = static_cast<QVLocalLoginWndController &>(window);
            // Whoever comes back does so some time after the login came up.
            auditNow = QDateTime(QDate(2026, 3, 1), QTime(20, 52, 52));
            if (exits) {
                login.exitProgram();
                return;
            }
            login.userCombo()->setEditText(u"admin001"_s);
            login.pwdTF()->setText(u"abc123"_s);
            login.login();
        };
        IdleLoginWatch idle;
        auditNow = QDateTime(QDate(2026, 3, 1), QTime(20, 52, 26)); // the input that brings up the login
        QVERIFY(idle.watch.userActivity());
        if (exits) {
            auditNow = QDateTime(QDate(2026, 3, 1), QTime(20, 53, 0));
            QVAppDelegate::Hooks hooks;
            hooks.closeStore = [] {};
            QVAppDelegate(hooks).applicationWillTerminate();
        }
        QStringList stamped;
        for (const UserLog &entry : LocalStore::shared().findAll<UserLog>().value)
            stamped.append(u"%1 %2 | %3"_s.arg(entry.createTime->time().toString(u"HH:mm:ss"_s), entry.username, entry.detail));
        const QStringList expected = exits ? QStringList{u"20:52:52 System | 退出系统"_s,
                                                         u"20:52:26 operator1 | 用户operator1退出登录"_s}
                                           : QStringList{u"20:52:26 operator1 | 用户operator1退出登录"_s,
                                                         u"20:52:52 admin001 | 用户admin001登录成功"_s};
        QCOMPARE(stamped, expected);
    }

    // The re-login after the idle time is a login like any: an account whose type another
    // program made unreadable meanwhile is refused there, and somebody else logs in.
    void reLoginOfAnOddType_data()
    {
        QTest::addColumn<QVariant>("type");
        const QList<std::pair<const char *, QVariant>> types = AccountRows::oddTypes();
        for (const auto &[name, type] : types)
            QTest::addRow("type %s", name) << type;
    }
    void reLoginOfAnOddType()
    {
        QFETCH(QVariant, type);
        StoreTestProfile profile;
        storeComplianceUsers();
        QVERIFY(ComplianceAccounts::updateUser(u"operator1"_s, u"Ops"_s, u"abc123"_s, true));
        const QDateTime auditNow(QDate(2026, 3, 1), QTime(20, 40, 0));
        Constants::setClock([auditNow] { return auditNow; });
        Constants::getInstance()->startSession(storedUser(u"operator1"_s));
        AccountRows::write(u"operator1"_s, u"type"_s, type);
        ModalScript script;
        script.onWindow = [&](QVBaseWindowController &window) {
            auto &login = static_cast<QVLocalLoginWndController &>(window);
            for (const QString &name : {u"operator1"_s, u"admin001"_s}) {
                login.userCombo()->setEditText(name);
                login.pwdTF()->setText(u"abc123"_s);
                login.login();
            }
        };
        IdleLoginWatch idle;
        QVERIFY(idle.watch.userActivity());
        QCOMPARE(script.alerts, QStringList{u"用户类型无法读取,不能登录,请与管理员联系"_s});
        QCOMPARE(Constants::getInstance()->currentUser()->username, u"admin001"_s);
        // The idle session's logout is written by the login that follows it.
        QCOMPARE(auditTrail(), (QStringList{u"System | 28 | 用户operator1的操作被拒绝:登录,原因:账户类型无法读取"_s,
                                           u"operator1 | 8 | 用户operator1退出登录"_s,
                                           u"admin001 | 7 | 用户admin001登录成功"_s}));
    }

    // After a login the password is changed when its date cannot be read (none, a text, a
    // date ahead of the clock) under the expiry policy; a readable date within it, or no
    // policy, asks for nothing.
    void unreadablePasswordDateIsChangedAfterTheLogin_data()
    {
        QTest::addColumn<QVariant>("updated");
        QTest::addColumn<QVariant>("created");
        QTest::addColumn<int>("expiryDays");
        QTest::addColumn<bool>("asked");
        const QDateTime now(QDate(2026, 3, 1), QTime(20, 40, 0));
        const QVariant recent = now.addDays(-2).toMSecsSinceEpoch();
        QTest::newRow("both dates NULL") << QVariant() << QVariant() << 30 << true;
        QTest::newRow("change date NULL") << QVariant() << recent << 30 << true;
        QTest::newRow("change date 'x'") << QVariant(u"x"_s) << recent << 30 << true;
        QTest::newRow("change date ahead") << QVariant(now.addDays(400).toMSecsSinceEpoch()) << recent << 30 << true;
        QTest::newRow("both dates NULL, no expiry") << QVariant() << QVariant() << 0 << false;
        QTest::newRow("a change two days ago") << recent << QVariant() << 30 << false;
    }
    void unreadablePasswordDateIsChangedAfterTheLogin()
    {
        QFETCH(QVariant, updated);
        QFETCH(QVariant, created);
        QFETCH(int, expiryDays);
        QFETCH(bool, asked);
        StoreTestProfile profile;
        storeComplianceUsers();
        QVERIFY(QVUserManager::shareInstance()->setExpireTime(expiryDays));
        const QDateTime now(QDate(2026, 3, 1), QTime(20, 40, 0));
        Constants::setClock([now] { return now; });
        AccountRows::write(u"admin001"_s, u"updatePassTime"_s, updated);
        AccountRows::write(u"admin001"_s, u"createTime"_s, created);
        Constants::getInstance()->startSession(storedUser(u"admin001"_s));
        QStringList windows;
        ModalScript script;
        script.onWindow = [&](QVBaseWindowController &window) {
            windows.append(QString::fromLatin1(window.metaObject()->className()));
        };
        ComplianceLoginService::forcePasswordChangeIfNeeded();
        QCOMPARE(windows, asked ? QStringList{u"QVUpdatePasswordWndController"_s} : QStringList{});
    }

    // Not armed without a logged-in user or with the mode off.
    void notArmed()
    {
        StoreTestProfile profile;
        Watch off;
        off.watch.arm();
        QVERIFY(!off.watch.isArmed());
        QSettings().setValue(u"fda"_s, true);
        Constants::getInstance()->setCurrentUser(std::nullopt);
        Watch nobody;
        nobody.watch.arm();
        QVERIFY(!nobody.watch.isArmed());
    }
};

CORVANE_TEST_MAIN(TestIdleWatch)
#include "tst_idlewatch.moc"
