/*
 * Tests the compliance page's rights tab, where an administrator grants and revokes another user's
 * rights and locks or unlocks the account. A fixture joins the tab to its side panel and reduces
 * the eight buttons to one string of states, so a test can compare them all at once. The tests
 * store users in a fresh profile, build the fixture, select a user and click the real buttons,
 * then compare the lists, the stored user and the audit trail. The users must be stored before the
 * fixture is built, and the acting user is set through Constants, which outlives each test. The
 * last test checks where the page puts the tab and its panel.
 */
#include "foundation/Constants.h"
#include "foundation/QVUserManager.h"
#include "pages/compliance/QVCFRViewController.h"
#include "pages/compliance/tabs/QVAttachRightVC.h"
#include "pages/compliance/tabs/QVCFRAttachViewController.h"
#include "pages/compliance/tabs/QVCFRLimitViewController.h"
#include "pages/compliance/tabs/QVUserAndLimitRightVC.h"
#include "toolkit/QVCustomButton.h"
#include "toolkit/QVTableView.h"
#include "support/StoreTestProfile.h"
#include "support/TestSupport.h"

#include "support/ComplianceTestSupport.h"
#include "support/SuiteMain.h"

#include <QListWidget>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The rights tab with its panel, as the compliance page makes them.
struct RightsTab
{
    // Declared before the tab that is given its address: members are destroyed in reverse order,
    // so the panel outlives the tab.
    QVUserAndLimitRightVC right;
    QVCFRLimitViewController tab;

    RightsTab()
    {
        tab.setRightVC(&right);
        tab.loadViewIfNeeded();
    }

    // Selects the row whose username matches. The old selection is cleared first, so an empty or
    // unknown name leaves no user selected, which the "none" row of buttonStates relies on.
    void select(const QString &username)
    {
        tab.tableView()->clearSelection();
        for (int row = 0; row < tab.userList().size(); ++row) {
            if (tab.userList().at(row).username == username)
                tab.tableView()->selectRow(row);
        }
    }

    // "lock unlock edit reset / grant-one grant-all revoke-one revoke-all" as custom states.
    QString states() const
    {
        // Each arg() fills the lowest numbered marker still left, so the order of the calls fixes
        // which digit belongs to which button. In the expected strings 0 is a button that can be
        // used and 2 a dimmed one: "0200/2022" offers lock, edit, reset and grant-all.
        return u"%1%2%3%4/%5%6%7%8"_s.arg(right.lockUserButton()->customState())
            .arg(right.unlockUserButton()->customState())
            .arg(right.alterUserButton()->customState())
            .arg(right.resetPwdButton()->customState())
            .arg(tab.hadOneButton()->customState())
            .arg(tab.hadAllButton()->customState())
            .arg(tab.delOneButton()->customState())
            .arg(tab.delAllButton()->customState());
    }

    static QStringList rows(const QListWidget *list)
    {
        QStringList texts;
        for (int row = 0; row < list->count(); ++row)
            texts.append(list->item(row)->text());
        return texts;
    }
    // permissionTableView lists the rights the user lacks, hadPermissionTableView the ones they
    // hold. Granting or revoking moves a right between the two.
    QStringList missing() const { return rows(tab.permissionTableView()); }
    QStringList held() const { return rows(tab.hadPermissionTableView()); }
};

// Overwrites the user's rights bits directly in the store, without going through the tab. The user
// must already exist, so call it after storeComplianceUsers().
void storeRights(const QString &username, qint16 rights)
{
    QVERIFY(LocalStore::shared().saveAndWait([&](StoreContext &ctx) {
        std::optional<SystemUser> user = ctx.findFirst<SystemUser>(u"username"_s, username);
        user->authority = rights;
        return ctx.save(*user);
    }));
}

// The names are in the order the lists show them. Each right is one bit of the stored authority:
// configure is 1, delete 8 and audit 16, while sign and preferences make up the remaining 6 of the
// full 31.
const QString kConfigureRight = u"配置记录仪参数"_s;
const QString kSignRight = u"签名数据"_s;
const QString kPreferencesRight = u"修改偏好设置"_s;
const QString kDeleteRight = u"删除数据"_s;
const QString kAuditRight = u"查看审计追踪"_s;

} // namespace

// Every test that opens the tab or page makes its StoreTestProfile first, so the profile is
// destroyed after the widgets that work on its store.
class TestRightsTab : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }
    // The current user lives in a shared instance, so it is cleared before each test to keep one
    // test's administrator out of the next.
    void init() { Constants::getInstance()->setCurrentUser(std::nullopt); }

    void buttonStates_data()
    {
        QTest::addColumn<QString>("select");
        QTest::addColumn<int>("rights");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("states");
        QTest::addColumn<int>("heldCount");
        // With no user selected all eight buttons are dimmed and both lists are empty.
        QTest::newRow("none") << QString() << 0 << false << u"2222/2222"_s << 0;
        // An administrator's stored bits show, but nothing offers to change them.
        QTest::newRow("administrator") << u"admin001"_s << 0 << false << u"2200/2222"_s << 5;
        QTest::newRow("ordinary, no rights") << u"operator1"_s << 0 << false << u"0200/2022"_s << 0;
        // 9 is 8 + 1, so two rights are held. Both grant-all and revoke-all are offered, but the
        // single buttons stay dimmed until a right is picked in a list.
        QTest::newRow("ordinary, some rights") << u"operator1"_s << 9 << false << u"0200/2020"_s << 2;
        QTest::newRow("ordinary, every right") << u"operator1"_s << 31 << false << u"0200/2220"_s << 5;
        // Locking swaps the panel to unlock only, yet the rights can still be changed: the second
        // half matches the unlocked row with the same 9.
        QTest::newRow("ordinary, locked") << u"operator1"_s << 9 << true << u"2000/2020"_s << 2;
    }

    void buttonStates()
    {
        QFETCH(QString, select);
        QFETCH(int, rights);
        QFETCH(bool, locked);
        QFETCH(QString, states);
        QFETCH(int, heldCount);
        StoreTestProfile profile;
        storeComplianceUsers();
        // The rights column applies to operator1 only. The administrator row's five held rights
        // come from the users stored just above.
        storeRights(u"operator1"_s, qint16(rights));
        if (locked)
            QVERIFY(ComplianceAccounts::lockOrdinaryUser(u"operator1"_s));
        RightsTab tab;
        tab.select(select);
        QCOMPARE(tab.states(), states);
        QCOMPARE(tab.held().size(), heldCount);
        // The two lists share out the five rights, so the missing ones are 5 less those held,
        // except that both lists are empty when nobody is selected.
        QCOMPARE(tab.missing().size(), select.isEmpty() ? 0 : 5 - heldCount);
    }

    // Selecting a right enables its single button; grant-all writes an entry only for the
    // rights that were missing; the lists follow every change.
    void grantAndRevoke()
    {
        StoreTestProfile profile;
        storeComplianceUsers();
        storeRights(u"operator1"_s, 9);
        Constants::getInstance()->setCurrentUser(storedUser(u"admin001"_s));
        RightsTab tab;
        tab.select(u"operator1"_s);
        QCOMPARE(tab.held(), (QStringList{kConfigureRight, kDeleteRight}));
        QCOMPARE(tab.missing(), (QStringList{kSignRight, kPreferencesRight, kAuditRight}));

        // Row 1 of the held list is the delete right, so revoking it takes 8 from 9 and leaves 1.
        tab.tab.hadPermissionTableView()->setCurrentRow(1);
        QCOMPARE(tab.states(), u"0200/2000"_s);
        tab.tab.delOneButton()->click();
        QCOMPARE(storedUser(u"operator1"_s).authority, std::optional<qint16>(1));
        QCOMPARE(tab.held(), QStringList{kConfigureRight});
        // The list was refilled after the click, so no right is picked and revoke-one is dimmed
        // again.
        QCOMPARE(tab.states(), u"0200/2020"_s);

        tab.tab.hadAllButton()->click();
        QCOMPARE(storedUser(u"operator1"_s).authority, std::optional<qint16>(31));
        QCOMPARE(tab.missing(), QStringList{});
        QCOMPARE(tab.states(), u"0200/2220"_s);
        tab.tab.hadAllButton()->click(); // dimmed now: nothing happens

        tab.tab.delAllButton()->click();
        QCOMPARE(storedUser(u"operator1"_s).authority, std::optional<qint16>(0));
        // After revoke-all the missing list has all five rights, so row 4 is the audit right,
        // worth 16.
        tab.tab.permissionTableView()->setCurrentRow(4);
        tab.tab.hadOneButton()->click();
        QCOMPARE(storedUser(u"operator1"_s).authority, std::optional<qint16>(16));
        // The table keeps the user as changed: selecting it again shows the same lists.
        tab.select(u"admin001"_s);
        tab.select(u"operator1"_s);
        QCOMPARE(tab.held(), QStringList{kAuditRight});

        const QString granted = u"admin001 | 13 | 添加用户operator1权限:%1成功"_s;
        const QString revoked = u"admin001 | 13 | 移除用户operator1权限:%1成功"_s;
        // Eleven entries in click order: one revoke, four grants because configure was already
        // held, five revokes, one grant. The second grant-all click adds none.
        QCOMPARE(auditTrail(), (QStringList{revoked.arg(kDeleteRight), granted.arg(kSignRight),
                                            granted.arg(kPreferencesRight), granted.arg(kDeleteRight),
                                            granted.arg(kAuditRight), revoked.arg(kConfigureRight),
                                            revoked.arg(kSignRight), revoked.arg(kPreferencesRight),
                                            revoked.arg(kDeleteRight), revoked.arg(kAuditRight),
                                            granted.arg(kAuditRight)}));
    }

    // Lock and unlock behave as on the users tab: the unlocked user must choose a new
    // password; afterwards nothing is selected and the rights lists are empty.
    void lockAndUnlock()
    {
        StoreTestProfile profile;
        storeComplianceUsers();
        storeRights(u"operator1"_s, 9);
        QVERIFY(ComplianceAccounts::changeOwnPassword(u"operator1"_s, u"own123"_s));
        Constants::getInstance()->setCurrentUser(storedUser(u"admin001"_s));
        RightsTab tab;
        ModalScript script;
        tab.select(u"operator1"_s);
        tab.right.lockUserButton()->click();
        QCOMPARE(storedUser(u"operator1"_s).status, QVariant(1));
        QCOMPARE(tab.states(), u"2222/2222"_s);
        QVERIFY(tab.held().isEmpty() && tab.missing().isEmpty());
        // Locking dropped the selection, so the user has to be selected again before unlock can be
        // used.
        tab.select(u"operator1"_s);
        tab.right.unlockUserButton()->click();
        const SystemUser unlocked = storedUser(u"operator1"_s);
        QCOMPARE(unlocked.status, QVariant(0));
        QCOMPARE(unlocked.initFlag, std::optional<qint16>(0));
        // The rights stored before the lock come through both changes untouched.
        QCOMPARE(unlocked.authority, std::optional<qint16>(9));
        QCOMPARE(script.alerts, (QStringList{u"锁定用户成功"_s, u"解锁用户成功"_s}));
        QCOMPARE(auditTrail(), (QStringList{u"admin001 | 4 | 锁定用户operator1成功"_s,
                                            u"admin001 | 5 | 解锁用户operator1成功"_s}));
    }

    // A rights change the store refused is reported, not audited, and the lists stay.
    void storeFailure()
    {
        StoreTestProfile profile;
        storeComplianceUsers();
        Constants::getInstance()->setCurrentUser(storedUser(u"admin001"_s));
        RightsTab tab;
        tab.select(u"operator1"_s);
        // Closed only after the user is selected, so the lists are already filled and the click
        // fails at saving.
        LocalStore::shared().close();
        ModalScript script;
        tab.tab.hadAllButton()->click();
        QCOMPARE(script.alerts.size(), 1);
        QVERIFY(script.alerts.constFirst().startsWith(u"无法保存用户"_s));
        QCOMPARE(tab.held(), QStringList{});
        QCOMPARE(tab.missing().size(), 5);
    }

    // The page shows the rights tab and the sign-meanings tab with their own panels.
    void installedInThePage()
    {
        StoreTestProfile profile;
        storeComplianceUsers();
        // The manager is a shared instance, so it is reloaded once this test's users are stored.
        QVUserManager::shareInstance()->reload();
        Constants::getInstance()->setCurrentUser(storedUser(u"admin001"_s));
        QVCFRViewController page;
        page.loadViewIfNeeded();
        QVERIFY(qobject_cast<QVCFRLimitViewController *>(page.centerTabs().at(3)));
        QVERIFY(qobject_cast<QVUserAndLimitRightVC *>(page.rightPanels().at(3)));
        // Tabs 2 and 3 must not share one panel object, which the cast above alone would not show.
        QVERIFY(page.rightPanels().at(3) != page.rightPanels().at(2));
        QVERIFY(qobject_cast<QVCFRAttachViewController *>(page.centerTabs().at(4)));
        QVERIFY(qobject_cast<QVAttachRightVC *>(page.rightPanels().at(4)));
        QVERIFY(page.headerTabClick(3));
        QVERIFY(page.headerTabClick(4));
    }
};

// The moc file is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
CORVANE_TEST_MAIN(TestRightsTab)
#include "tst_rightstab.moc"
