/*
 * Changes three policy numbers (login tries, status protection time, password expiry) through the
 * tab and checks what reaches the pop-ups, the user manager, the settings and the audit trail.
 * Each test makes its profile, seeds what it needs, has QVUserManager reload, and only then shows
 * the tab. The user manager and Constants are shared by the whole process, so that order decides
 * which values a test sees. Both helpers return the numbers in one order, so a single list can
 * serve as input and as expectation.
 */
#include "foundation/Constants.h"
#include "foundation/QVUserManager.h"
#include "pages/compliance/QVCFRViewController.h"
#include "pages/compliance/tabs/QVCFRSafeViewController.h"
#include "toolkit/QVCustomButton.h"
#include "toolkit/QVPopUpButton.h"
#include "support/StoreTestProfile.h"
#include "support/TestSupport.h"

#include "support/ComplianceTestSupport.h"
#include "support/SuiteMain.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QStringList itemsOf(const QVPopUpButton *popUp)
{
    QStringList items;
    for (int i = 0; i < popUp->count(); ++i)
        items.append(popUp->itemText(i));
    return items;
}

// Keeps the order of storedPolicy(). toInt() gives 0 for text that is no number, so a 0 here can
// also mean an empty pop-up.
QList<int> shown(const QVCFRSafeViewController &tab)
{
    return {tab.loginTimeButton()->currentText().toInt(), tab.statusProtectButton()->currentText().toInt(),
            tab.overtimeButton()->currentText().toInt()};
}

QList<int> storedPolicy()
{
    const QVUserManager *settings = QVUserManager::shareInstance();
    return {settings->tryLoginCount(), settings->protectTime(), settings->expireTime()};
}

} // namespace

class TestSecurityPolicyTab : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }
    // The current user sits in a singleton and outlives a test; save() leaves admin001 in it.
    void init() { Constants::getInstance()->setCurrentUser(std::nullopt); }

    // The page hands its right panel to the tab; the choices and the defaults of a fresh
    // profile.
    void choicesAndDefaults()
    {
        StoreTestProfile profile;
        storeComplianceUsers();
        QVUserManager::shareInstance()->reload();
        QVCFRViewController page;
        page.loadViewIfNeeded();
        // Index 5 has to mean the same tab in both lists. qobject_cast gives null for another
        // type, so a reordered page stops at the QVERIFY.
        auto *tab = qobject_cast<QVCFRSafeViewController *>(page.centerTabs().at(5));
        QVERIFY(tab);
        QVERIFY(qobject_cast<QVSafeRightVC *>(page.rightPanels().at(5)));
        tab->loadViewIfNeeded();
        tab->showStoredValues();
        QCOMPARE(shown(*tab), (QList<int>{3, 5, 30}));
        QCOMPARE(itemsOf(tab->loginTimeButton()).size(), 8);
        QCOMPARE(itemsOf(tab->statusProtectButton()).size(), 101);
        QCOMPARE(itemsOf(tab->statusProtectButton()).constFirst(), u"0"_s);
        const QStringList expiry = itemsOf(tab->overtimeButton());
        // 0 and then 30 to 100: 1 + 71 = 72 entries, with nothing between 0 and 30.
        QCOMPARE(expiry.size(), 72);
        QCOMPARE(expiry.mid(0, 3), (QStringList{u"0"_s, u"30"_s, u"31"_s}));
        QCOMPARE(expiry.constLast(), u"100"_s);
    }

    void save_data()
    {
        QTest::addColumn<QList<int>>("chosen");
        QTest::newRow("unchanged") << QList<int>{3, 5, 30};
        // A 0 must come back as 0 after the reload, not as the defaults 5 and 30.
        QTest::newRow("idle off, no expiry") << QList<int>{10, 0, 0};
        QTest::newRow("upper ends") << QList<int>{4, 100, 100};
    }

    // Saving stores all three values, audits them as the logged-in administrator under
    // operation 14 and says "保存成功" — also when nothing changed.
    void save()
    {
        QFETCH(QList<int>, chosen);
        StoreTestProfile profile;
        storeComplianceUsers();
        QVUserManager::shareInstance()->reload();
        Constants::getInstance()->setCurrentUser(storedUser(u"admin001"_s));
        QVSafeRightVC right;
        QVCFRSafeViewController tab;
        // The save button belongs to the right panel, so the tab has to be joined to it before the
        // click.
        tab.setRightVC(&right);
        tab.loadViewIfNeeded();
        // Must precede the choices below, because it puts the pop-ups back to the stored values.
        tab.showStoredValues();
        tab.loginTimeButton()->setCurrentText(QString::number(chosen[0]));
        tab.statusProtectButton()->setCurrentText(QString::number(chosen[1]));
        tab.overtimeButton()->setCurrentText(QString::number(chosen[2]));
        ModalScript script;
        right.saveButton()->click();
        QCOMPARE(script.alerts, QStringList{u"保存成功"_s});
        QCOMPARE(storedPolicy(), chosen);
        // The first comparison could be met by values held in memory; after a reload they must
        // have been stored.
        QVUserManager::shareInstance()->reload();
        QCOMPARE(storedPolicy(), chosen);
        QCOMPARE(auditTrail(), QStringList{u"admin001 | 14 | 保存成功:登录尝试次数%1,状态保护时间%2分钟,密码过期时间%3天"_s
                                               .arg(chosen[0])
                                               .arg(chosen[1])
                                               .arg(chosen[2])});
    }

    // A change left unsaved is dropped when the tab shows again; a stored value that is not
    // among the choices is shown and kept by a save.
    void unsavedAndForeignValues()
    {
        StoreTestProfile profile;
        storeComplianceUsers();
        // 10 falls in the gap between 0 and 30, and is written before reload() so that the manager
        // picks it up.
        QSettings().setValue(u"expiretime"_s, 10);
        QVUserManager::shareInstance()->reload();
        QVCFRSafeViewController tab;
        tab.loadViewIfNeeded();
        tab.showStoredValues();
        QCOMPARE(shown(tab), (QList<int>{3, 5, 10}));
        // The foreign value is slotted in by size, not appended: 0, 10, 30.
        QCOMPARE(itemsOf(tab.overtimeButton()).mid(0, 3), (QStringList{u"0"_s, u"10"_s, u"30"_s}));
        tab.statusProtectButton()->setCurrentText(u"60"_s);
        tab.showStoredValues();
        QCOMPARE(shown(tab), (QList<int>{3, 5, 10}));
        ModalScript script;
        tab.save();
        QCOMPARE(storedPolicy(), (QList<int>{3, 5, 10}));
    }

    // Without its audit entry the policy does not change: the values stored before stay.
    void auditFailureKeepsPolicy()
    {
        StoreTestProfile profile(false);
        QSettings().setValue(u"fda"_s, true);
        QVUserManager::shareInstance()->reload();
        // Built in memory, since this test stores no users that storedUser() could find.
        SystemUser administrator;
        administrator.username = u"admin001"_s;
        administrator.type = 0;
        administrator.status = 0;
        Constants::getInstance()->setCurrentUser(administrator);
        QVCFRSafeViewController tab;
        tab.loadViewIfNeeded();
        tab.showStoredValues();
        tab.loginTimeButton()->setCurrentText(u"7"_s);
        ModalScript script;
        tab.save();
        QCOMPARE(script.alerts.size(), 1);
        QVERIFY(script.alerts.constFirst().startsWith(u"保存失败"_s));
        QCOMPARE(storedPolicy(), (QList<int>{3, 5, 30}));
        // The settings are read directly as well, in case the manager still says 3 while a 7 was
        // written. A missing key is accepted, because the default is 3.
        QVERIFY(!QSettings().contains(u"trylogincount"_s) || QSettings().value(u"trylogincount"_s).toInt() == 3);
    }
};

CORVANE_TEST_MAIN(TestSecurityPolicyTab)
#include "tst_securitypolicytab.moc"
