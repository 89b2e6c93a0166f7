#include "foundation/Constants.h"
#include "foundation/NotificationCenter.h"
#include "foundation/QVUserManager.h"
#include "frame/compliance/PasswordDigest.h"
#include "pages/compliance/ComplianceTabGate.h"
#include "pages/compliance/QVCFRViewController.h"
#include "pages/compliance/tabs/QVCFRUserViewController.h"
#include "pages/compliance/tabs/QVUserAndLimitRightVC.h"
#include "pages/compliance/windows/QVUserInfoDialogWndController.h"
#include "toolkit/QVCustomButton.h"
#include "toolkit/QVTableView.h"
#include "support/StoreTestProfile.h"
#include "support/TestSupport.h"

#include "support/AccountRows.h"
#include "support/ComplianceTestSupport.h"
#include "support/SuiteMain.h"
#include "support/Waits.h"

#include <QCheckBox>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The users tab with its panel, as the compliance page makes them.
struct UsersTab
{
    QVUserAndLimitRightVC right;
    QVCFRUserViewController tab;

    UsersTab()
    {
        tab.setRightVC(&right);
        tab.loadViewIfNeeded();
    }

    // As a tab switch shows it again.
    void showAgain()
    {
        tab.hide();
        tab.show();
    }

    void select(const QString &username)
    {
        for (int row = 0; row < tab.userList().size(); ++row) {
            if (tab.userList().at(row).username == username)
                tab.tableView()->selectRow(row);
        }
    }

    QString cell(const QString &username, int column) const
    {
        const QAbstractItemModel *model = tab.tableView()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, 0).data().toString() == username)
                return model->index(row, column).data().toString();
        }
        return QString();
    }

    // "lock unlock edit reset" as their custom states.
    QString states() const
    {
        return u"%1%2%3%4"_s.arg(right.lockUserButton()->customState())
            .arg(right.unlockUserButton()->customState())
            .arg(right.alterUserButton()->customState())
            .arg(right.resetPwdButton()->customState());
    }
};

} // namespace

class TestUsersTab : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }
    void init()
    {
        Constants::getInstance()->setCurrentUser(std::nullopt);
    }

    void buttonStates_data()
    {
        QTest::addColumn<QString>("select");
        QTest::addColumn<QVariant>("state"); // operator1's, as stored
        QTest::addColumn<QString>("states");
        QTest::addColumn<QString>("shown");
        const QVariant normal(0);
        QTest::newRow("none") << QString() << normal << u"2222"_s << u"正常"_s;
        QTest::newRow("administrator") << u"admin001"_s << normal << u"2200"_s << u"正常"_s;
        QTest::newRow("ordinary") << u"operator1"_s << normal << u"0200"_s << u"正常"_s;
        QTest::newRow("ordinary, locked") << u"operator1"_s << QVariant(1) << u"2000"_s << u"锁定"_s;
        // No state at all is the account model's default, which a program sharing the store
        // may leave unwritten: normal, and shown so.
        QTest::newRow("ordinary, no state") << u"operator1"_s << QVariant() << u"0200"_s << u"正常"_s;
        // Disabled by another program, whatever form its state takes: neither locked (nor
        // unlocked) here.
        for (const auto &[name, state] : {std::pair{"2", QVariant(2)}, {"65537", QVariant(qlonglong(65537))},
                                          {"65536", QVariant(qlonglong(65536))}, {"a text", QVariant(u"off"_s)},
                                          {"a real", QVariant(1.5)}, {"an empty text", QVariant(u""_s)}})
            QTest::addRow("ordinary, disabled: %s", name) << u"operator1"_s << state << u"2200"_s << u"停用"_s;
    }

    void buttonStates()
    {
        QFETCH(QString, select);
        QFETCH(QVariant, state);
        QFETCH(QString, states);
        QFETCH(QString, shown);
        StoreTestProfile profile;
        storeComplianceUsers();
        QVERIFY(LocalStore::shared().saveAndWait([&](StoreContext &ctx) {
            QSqlQuery query(ctx.database());
            query.prepare(u"UPDATE \"SystemUser\" SET \"status\" = ? WHERE \"username\" = 'operator1'"_s);
            query.addBindValue(state);
            return query.exec() && query.numRowsAffected() == 1;
        }));
        UsersTab users;
        QCOMPARE(users.tab.userList().size(), 2);
        users.select(select);
        QCOMPARE(users.states(), states);
        QCOMPARE(users.cell(u"operator1"_s, 3), u"普通用户"_s);
        QCOMPARE(users.cell(u"operator1"_s, 4), shown);
        QCOMPARE(users.cell(u"admin001"_s, 3), u"管理员"_s);
        // Unlock (dimmed or not) lifts a lock and nothing else: a disabled account stays so.
        Constants::getInstance()->setCurrentUser(storedUser(u"admin001"_s));
        {
            ModalScript script;
            users.select(u"operator1"_s);
            users.right.unlockUserButton()->click();
            users.right.unlockUserButton()->clickCallback()();
        }
        Constants::getInstance()->setCurrentUser(std::nullopt);
        if (shown != u"锁定")
            QCOMPARE(storedUser(u"operator1"_s).status, state);
    }

    // Locking, then unlocking through the panel: each committed, shown, audited, with the
    // selection cleared. The unlocked user starts afresh: no wrong passwords counted and a
    // new password to choose.
    void lockAndUnlock()
    {
        StoreTestProfile profile;
        storeComplianceUsers();
        Constants::getInstance()->setCurrentUser(storedUser(u"admin001"_s));
        UsersTab users;
        ModalScript script;
        users.select(u"operator1"_s);
        users.right.lockUserButton()->click();
        QCOMPARE(storedUser(u"operator1"_s).status, QVariant(1));
        QCOMPARE(users.cell(u"operator1"_s, 4), u"锁定"_s);
        QCOMPARE(users.states(), u"2222"_s);
        users.right.unlockUserButton()->click(); // dimmed: nothing happens

        for (int i = 0; i < 3; ++i)
            ComplianceAccounts::attemptLogin(u"operator1"_s, u"wrong1"_s, 3);
        QCOMPARE(storedUser(u"operator1"_s).failedLogins, QVariant(3));
        // A password of the user's own (a locked account cannot change it itself).
        QVERIFY(ComplianceAccounts::updateUser(u"operator1"_s, storedUser(u"operator1"_s).position, u"own123"_s, true));
        users.select(u"operator1"_s);
        users.right.unlockUserButton()->click();
        const SystemUser unlocked = storedUser(u"operator1"_s);
        QCOMPARE(unlocked.status, QVariant(0));
        QCOMPARE(unlocked.initFlag, std::optional<qint16>(0));
        QCOMPARE(unlocked.failedLogins, QVariant(0));
        QCOMPARE(users.cell(u"operator1"_s, 4), u"正常"_s);
        QCOMPARE(script.alerts, (QStringList{u"锁定用户成功"_s, u"解锁用户成功"_s}));
        QCOMPARE(auditTrail(), (QStringList{u"admin001 | 4 | 锁定用户operator1成功"_s,
                                            u"admin001 | 5 | 解锁用户operator1成功"_s}));
        // One wrong password after the unlock does not lock the user again.
        ComplianceAccounts::attemptLogin(u"operator1"_s, u"wrong1"_s, 3);
        QCOMPARE(storedUser(u"operator1"_s).status, QVariant(0));
    }

    // Another program sharing the store changes the account while the tab shows it: Lock and
    // Unlock act on the account as stored then, say what they found, write and audit only
    // what they did, and the table shows the state as stored afterwards.
    void changedElsewhere_data()
    {
        QTest::addColumn<QVariant>("shownState");  // operator1's state when the tab read it
        QTest::addColumn<QVariant>("storedState"); // what the other program wrote since
        QTest::addColumn<bool>("lock");
        QTest::addColumn<QString>("alert");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("stateAfter");
        QTest::addColumn<QStringList>("trail");
        QTest::newRow("lock, disabled meanwhile") << QVariant(0) << QVariant(2) << true
                                                  << u"用户operator1已被停用,不能锁定"_s << u"停用"_s << u"integer:2"_s
                                                  << QStringList{};
        QTest::newRow("lock, disabled as text meanwhile")
            << QVariant(0) << QVariant(u"off"_s) << true << u"用户operator1已被停用,不能锁定"_s << u"停用"_s
            << u"text:'off'"_s << QStringList{};
        QTest::newRow("lock, locked meanwhile") << QVariant(0) << QVariant(1) << true
                                                << u"用户operator1已处于锁定状态,未做任何更改"_s << u"锁定"_s
                                                << u"integer:1"_s << QStringList{};
        QTest::newRow("lock, its state removed meanwhile")
            << QVariant(0) << QVariant() << true << u"锁定用户成功"_s << u"锁定"_s << u"integer:1"_s
            << QStringList{u"admin001 | 4 | 锁定用户operator1成功"_s};
        QTest::newRow("unlock, unlocked meanwhile") << QVariant(1) << QVariant(0) << false
                                                    << u"用户operator1未被锁定,未做任何更改"_s << u"正常"_s
                                                    << u"integer:0"_s << QStringList{};
        QTest::newRow("unlock, disabled meanwhile") << QVariant(1) << QVariant(qlonglong(65537)) << false
                                                    << u"用户operator1已被停用,不能解锁"_s << u"停用"_s
                                                    << u"integer:65537"_s << QStringList{};
    }
    void changedElsewhere()
    {
        QFETCH(QVariant, shownState);
        QFETCH(QVariant, storedState);
        QFETCH(bool, lock);
        QFETCH(QString, alert);
        QFETCH(QString, shown);
        QFETCH(QString, stateAfter);
        QFETCH(QStringList, trail);
        StoreTestProfile profile;
        storeComplianceUsers();
        AccountRows::write(u"operator1"_s, u"status"_s, shownState);
        Constants::getInstance()->setCurrentUser(storedUser(u"admin001"_s));
        UsersTab users;
        users.select(u"operator1"_s);
        QCOMPARE(users.states(), lock ? u"0200"_s : u"2000"_s);
        AccountRows::write(u"operator1"_s, u"status"_s, storedState);
        const QMap<QString, QString> row = AccountRows::raw(u"operator1"_s);
        ModalScript script;
        (lock ? users.right.lockUserButton() : users.right.unlockUserButton())->click();
        QCOMPARE(script.alerts, QStringList{alert});
        QCOMPARE(AccountRows::rawColumn(u"operator1"_s, u"status"_s), stateAfter);
        if (trail.isEmpty())
            QCOMPARE(AccountRows::raw(u"operator1"_s), row);
        QCOMPARE(auditTrail(), trail);
        QCOMPARE(users.cell(u"operator1"_s, 4), shown);
    }

    // The tab shows the states as stored whenever it is shown again and whenever a user is
    // selected: the buttons follow what another program wrote meanwhile.
    void showsTheStoredState()
    {
        StoreTestProfile profile;
        storeComplianceUsers();
        Constants::getInstance()->setCurrentUser(storedUser(u"admin001"_s));
        UsersTab users;
        QCOMPARE(users.cell(u"operator1"_s, 4), u"正常"_s);
        AccountRows::write(u"operator1"_s, u"status"_s, 2);
        users.showAgain();
        QCOMPARE(users.cell(u"operator1"_s, 4), u"停用"_s);
        users.select(u"operator1"_s);
        QCOMPARE(users.states(), u"2200"_s);
        // Selected, then locked elsewhere: shown again, it stays selected and reads "locked".
        AccountRows::write(u"operator1"_s, u"status"_s, 1);
        users.showAgain();
        QCOMPARE(users.tab.tableView()->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(users.cell(u"operator1"_s, 4), u"锁定"_s);
        QCOMPARE(users.states(), u"2000"_s);
        // Selecting the row again reads it again.
        AccountRows::write(u"operator1"_s, u"status"_s, QVariant());
        users.tab.tableView()->clearSelection();
        users.select(u"operator1"_s);
        QCOMPARE(users.cell(u"operator1"_s, 4), u"正常"_s);
        QCOMPARE(users.states(), u"0200"_s);
    }

    // A reset asks first; confirmed, it shows the new password once and stores only its
    // digest. The logged-in administrator may reset their own password.
    void resetPassword_data()
    {
        QTest::addColumn<QString>("username");
        QTest::newRow("ordinary user") << u"operator1"_s;
        QTest::newRow("own password") << u"admin001"_s;
    }

    void resetPassword()
    {
        QFETCH(QString, username);
        StoreTestProfile profile;
        storeComplianceUsers();
        // A password of the user's own (a locked account cannot change it itself).
        QVERIFY(ComplianceAccounts::updateUser(u"operator1"_s, storedUser(u"operator1"_s).position, u"own123"_s, true));
        Constants::getInstance()->setCurrentUser(storedUser(u"admin001"_s));
        const QString before = storedUser(username).password;
        UsersTab users;
        users.select(username);
        {
            ModalScript declined;
            declined.confirmAlerts = false;
            users.right.resetPwdButton()->click();
            QCOMPARE(declined.alerts, QStringList{u"您确定要重置用户%1的密码吗"_s.arg(username)});
        }
        QCOMPARE(storedUser(username).password, before);
        ModalScript script;
        users.right.resetPwdButton()->click();
        QCOMPARE(script.alerts.size(), 2);
        const QString prefix = u"重置密码成功,新密码:"_s;
        QVERIFY(script.alerts.at(1).startsWith(prefix));
        const QString password = script.alerts.at(1).mid(prefix.size());
        QCOMPARE(password.size(), 6);
        const SystemUser reset = storedUser(username);
        QVERIFY(!reset.password.contains(password));
        QVERIFY(PasswordDigest::verify(reset.password, password));
        QCOMPARE(reset.initFlag, std::optional<qint16>(0));
        QCOMPARE(auditTrail(), QStringList{u"admin001 | 6 | 重置用户%1的密码成功"_s.arg(username)});
    }

    // A type another program wrote that is neither 0 nor 1 is shown as a type that cannot be
    // read; the administrator's edit offers both roles, neither chosen, refuses a save
    // without one and writes the one chosen, audited.
    void oddTypesAreShownToBeSet_data()
    {
        QTest::addColumn<QVariant>("type");
        QTest::addColumn<bool>("administrator"); // the role chosen
        const QList<std::pair<const char *, QVariant>> types = AccountRows::oddTypes();
        for (const auto &[name, type] : types)
            QTest::addRow("type %s, set to ordinary", name) << type << false;
        QTest::newRow("type 65536, set to administrator") << QVariant(65536) << true;
    }
    void oddTypesAreShownToBeSet()
    {
        QFETCH(QVariant, type);
        QFETCH(bool, administrator);
        StoreTestProfile profile;
        storeComplianceUsers();
        AccountRows::write(u"operator1"_s, u"type"_s, type);
        Constants::getInstance()->setCurrentUser(storedUser(u"admin001"_s));
        UsersTab users;
        QCOMPARE(users.cell(u"operator1"_s, 3), u"类型无法读取"_s);
        QCOMPARE(users.cell(u"admin001"_s, 3), u"管理员"_s);
        users.select(u"operator1"_s);
        // Lock, edit and reset as for any account another program did not disable.
        QCOMPARE(users.states(), u"0200"_s);
        bool offered = false;
        ModalScript script;
        script.onWindow = [&](QVBaseWindowController &window) {
            auto &dialog = static_cast<QVUserInfoDialogWndController &>(window);
            offered = dialog.systemButton()->isEnabled() && dialog.userButton()->isEnabled()
                      && !dialog.systemButton()->isChecked() && !dialog.userButton()->isChecked();
            dialog.updateUser();
            (administrator ? dialog.systemButton() : dialog.userButton())->setChecked(true);
            dialog.updateUser();
        };
        users.right.alterUserButton()->click();
        QVERIFY(offered);
        QCOMPARE(script.alerts, (QStringList{u"请选择用户类型"_s, u"修改用户成功"_s}));
        QCOMPARE(AccountRows::rawColumn(u"operator1"_s, u"type"_s), administrator ? u"integer:0"_s : u"integer:1"_s);
        QCOMPARE(auditTrail(), (QStringList{u"admin001 | 3 | 修改用户operator1成功"_s,
                                           u"admin001 | 3 | 用户operator1的类型设为%1"_s.arg(administrator ? u"管理员"_s
                                                                                                  : u"普通用户"_s)}));
        users.showAgain();
        QCOMPARE(users.cell(u"operator1"_s, 3), administrator ? u"管理员"_s : u"普通用户"_s);
    }

    // A session whose account's type another program made unreadable (65536, which 16 bits
    // read as 0, or a text) administers nothing: the users tab is refused it, and a reset of
    // the administrator's password is neither made nor shown.
    void oddTypeSessionAdministersNothing_data()
    {
        QTest::addColumn<QVariant>("type");
        const QList<std::pair<const char *, QVariant>> types = AccountRows::oddTypes();
        for (const auto &[name, type] : types)
            QTest::addRow("type %s", name) << type;
    }
    void oddTypeSessionAdministersNothing()
    {
        QFETCH(QVariant, type);
        StoreTestProfile profile;
        storeComplianceUsers();
        QVERIFY(ComplianceAccounts::addUser({u"admin002"_s, u"Al"_s, u"QA"_s, u"abc123"_s}, 1));
        AccountRows::write(u"admin002"_s, u"type"_s, type);
        AccountRows::write(u"admin002"_s, u"authority"_s, 31);
        const SystemUser odd = storedUser(u"admin002"_s);
        QVERIFY(ComplianceTabGate::refusal(ComplianceTabGate::Users, true, odd));
        QVERIFY(ComplianceTabGate::refusal(ComplianceTabGate::AuditTrail, true, odd));
        Constants::getInstance()->setCurrentUser(odd);
        const QString before = storedUser(u"admin001"_s).password;
        UsersTab users;
        users.select(u"admin001"_s);
        ModalScript script;
        users.right.resetPwdButton()->click();
        QCOMPARE(script.alerts, QStringList{u"用户admin002没有修改用户权限"_s});
        QCOMPARE(storedUser(u"admin001"_s).password, before);
        QVERIFY(auditTrail().filter(u"重置"_s).isEmpty());
    }

    // A lock the store refused is reported, and neither audited nor announced as done.
    void storeFailure()
    {
        StoreTestProfile profile;
        storeComplianceUsers();
        Constants::getInstance()->setCurrentUser(storedUser(u"admin001"_s));
        UsersTab users;
        users.select(u"operator1"_s);
        LocalStore::shared().close();
        ModalScript script;
        users.right.lockUserButton()->click();
        QCOMPARE(script.alerts.size(), 1);
        QVERIFY(script.alerts.constFirst().startsWith(u"无法保存用户"_s));
    }

    // A user added elsewhere shows half a second after "user_added"; the page lists it.
    void reloadsAfterUserAdded()
    {
        StoreTestProfile profile;
        storeComplianceUsers();
        QVUserManager::shareInstance()->reload();
        Constants::getInstance()->setCurrentUser(storedUser(u"admin001"_s));
        QVCFRViewController page;
        page.loadViewIfNeeded();
        auto *tab = qobject_cast<QVCFRUserViewController *>(page.centerTabs().at(2));
        QVERIFY(tab);
        QVERIFY(qobject_cast<QVUserAndLimitRightVC *>(page.rightPanels().at(2)));
        tab->loadViewIfNeeded();
        QCOMPARE(tab->userList().size(), 2);
        QVERIFY(ComplianceAccounts::addUser({u"operator2"_s, u"Cy"_s, u"Lab"_s, u"abc123"_s}, 1));
        NotificationCenter::sharedInstance().post(u"user_added"_s);
        QCOMPARE(tab->userList().size(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(tab->userList().size(), 3, TestSupport::kPatienceMs);
    }
};

CORVANE_TEST_MAIN(TestUsersTab)
#include "tst_userstab.moc"
