/*
 * Runs the user-information and password dialogs through their modal windows and checks the stored
 * account, the alerts and the audit trail afterwards. The onWindow callback plays the user: it
 * fills in the fields and confirms while the dialog is open, and the test goes on once the dialog
 * has closed. The type, the user and the relaunch hook are therefore set before
 * showDialogWindow(). A callback may confirm twice, first with a refused entry and then with a
 * good one, which shows that a refusal leaves the dialog open.
 */
#include "foundation/Constants.h"
#include "foundation/NotificationCenter.h"
#include "frame/compliance/PasswordDigest.h"
#include "pages/compliance/windows/QVUpdatePasswordWndController.h"
#include "pages/compliance/windows/QVUserInfoDialogWndController.h"
#include "toolkit/QVTextField.h"
#include "toolkit/QVVerticalSecureTextField.h"
#include "support/StoreTestProfile.h"
#include "support/TestSupport.h"

#include "support/ComplianceTestSupport.h"
#include "support/SuiteMain.h"

#include <QCheckBox>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class TestUserDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }
    // With no session user left over, the first administrator's creation is audited as "System".
    void init() { Constants::getInstance()->setCurrentUser(std::nullopt); }

    // The first administrator: every right, audited as "System", and the relaunch however
    // the notice is closed. A refused entry keeps the dialog and its fields.
    void firstAdministrator()
    {
        StoreTestProfile profile;
        QSettings().setValue(u"fda"_s, true);
        ModalScript script;
        int relaunches = 0;
        script.onWindow = [&](QVBaseWindowController &window) {
            auto &dialog = static_cast<QVUserInfoDialogWndController &>(window);
            // The first account has to be an administrator, so the role is preset and cannot be
            // changed. A failing check in here leaves only the callback, not the test function.
            QVERIFY(dialog.systemButton()->isChecked() && !dialog.systemButton()->isEnabled());
            dialog.usernameTF()->setText(u"admin001"_s);
            dialog.nameTF()->setText(u"Ada"_s);
            dialog.positionTF()->setText(u"QA"_s);
            // Letters alone are refused. The other fields must survive that, so only the two
            // password fields are filled in again before the second confirmation.
            dialog.passwordTF()->setText(u"abcdef"_s);
            dialog.passwordConfirmTF()->setText(u"abcdef"_s);
            dialog.defineButtonClick();
            QCOMPARE(dialog.usernameTF()->text(), u"admin001"_s);
            dialog.passwordTF()->setText(u"abc123"_s);
            dialog.passwordConfirmTF()->setText(u"abc123"_s);
            dialog.defineButtonClick();
        };
        QVUserInfoDialogWndController dialog;
        dialog.setType(0);
        // Stands in for the real relaunch, so that the test process keeps running and the calls
        // can be counted.
        dialog.setRelaunch([&relaunches] {
            ++relaunches;
            return true;
        });
        dialog.showDialogWindow();
        QCOMPARE(script.alerts, (QStringList{u"密码不能是纯数字或者纯英文"_s, u"管理员初始化成功"_s}));
        QCOMPARE(relaunches, 1);
        QVERIFY(dialog.saved());
        const SystemUser admin = storedUser(u"admin001"_s);
        QCOMPARE(admin.type, std::optional<qint16>(0));
        QCOMPARE(admin.authority, std::optional<qint16>(31));
        // The store holds a digest, so the password is verified against it rather than compared.
        QVERIFY(PasswordDigest::verify(admin.password, u"abc123"_s));
        QCOMPARE(auditTrail(), QStringList{u"System | 2 | 添加管理员admin001成功"_s});
    }

    // Adding an ordinary user, then editing it: "user_added" after each success notice, the
    // creation time kept, the administrator's password to be changed by its owner.
    void addAndEdit()
    {
        StoreTestProfile profile;
        storeComplianceUsers();
        Constants::getInstance()->setCurrentUser(storedUser(u"admin001"_s));
        QObject receiver;
        int added = 0;
        NotificationCenter::sharedInstance().observe(u"user_added"_s, &receiver, [&added](const Notification &) { ++added; });
        ModalScript script;
        // One script serves both dialogs: user() is empty while adding and set while editing.
        script.onWindow = [](QVBaseWindowController &window) {
            auto &dialog = static_cast<QVUserInfoDialogWndController &>(window);
            if (!dialog.user()) {
                QVERIFY(dialog.userButton()->isChecked());
                dialog.usernameTF()->setText(u"auditor1"_s);
                dialog.nameTF()->setText(u"Cy"_s);
                dialog.positionTF()->setText(u"Audit"_s);
                dialog.passwordTF()->setText(u"abc123"_s);
                dialog.passwordConfirmTF()->setText(u"abc123"_s);
            } else {
                // An edit changes the position and the password only. The password field starts
                // empty, as the stored digest is not shown.
                QVERIFY(!dialog.usernameTF()->isEnabled() && !dialog.nameTF()->isEnabled());
                QCOMPARE(dialog.positionTF()->text(), u"Audit"_s);
                QVERIFY(dialog.passwordTF()->text().isEmpty());
                dialog.positionTF()->setText(u"Lead"_s);
                dialog.passwordTF()->setText(u"xyz789"_s);
                dialog.passwordConfirmTF()->setText(u"xyz789"_s);
            }
            dialog.defineButtonClick();
        };
        QVUserInfoDialogWndController adding;
        adding.setType(1);
        adding.showDialogWindow();
        SystemUser user = storedUser(u"auditor1"_s);
        QCOMPARE(user.type, std::optional<qint16>(1));
        QCOMPARE(user.initFlag, std::optional<qint16>(0));
        const std::optional<QDateTime> created = user.createTime;

        // Makes the password the user's own before the edit. Without this step initFlag would
        // still be 0 from the adding, and the check for 0 after the edit would prove nothing.
        ComplianceAccounts::changeOwnPassword(u"auditor1"_s, u"own123"_s);
        QVUserInfoDialogWndController editing;
        editing.setType(1);
        // Read again from the store, because `user` still holds the account from before the
        // password change.
        editing.setUser(storedUser(u"auditor1"_s));
        editing.showDialogWindow();
        user = storedUser(u"auditor1"_s);
        QCOMPARE(user.position, u"Lead"_s);
        QCOMPARE(user.createTime, created);
        QCOMPARE(user.initFlag, std::optional<qint16>(0));
        QVERIFY(PasswordDigest::verify(user.password, u"xyz789"_s));
        QCOMPARE(script.alerts, (QStringList{u"添加用户成功"_s, u"修改用户成功"_s}));
        // One notification from adding and one from editing; the direct password change posts none
        // and leaves no audit entry either.
        QCOMPARE(added, 2);
        QCOMPARE(auditTrail(), (QStringList{u"admin001 | 2 | 添加用户auditor1成功"_s,
                                                   u"admin001 | 3 | 修改用户auditor1成功"_s}));
    }

    // The forced change cannot be cancelled; the voluntary one can. A change makes the
    // password the user's own and is audited without the password.
    void changePassword()
    {
        StoreTestProfile profile;
        storeComplianceUsers();
        Constants::getInstance()->setCurrentUser(storedUser(u"operator1"_s));
        ModalScript script;
        int finished = 0;
        script.onWindow = [&finished](QVBaseWindowController &window) {
            auto &dialog = static_cast<QVUpdatePasswordWndController &>(window);
            // finished() is emitted when a QDialog is done, so the counter tells whether the
            // cancel attempt really closed the window.
            QObject::connect(&dialog, &QDialog::finished, [&finished] { ++finished; });
            dialog.closeWindowClick();
            // Type 1 is the voluntary change: the cancel has closed it and there is nothing left
            // to fill in. Type 0 goes on with the window still open.
            if (dialog.type() == 1)
                return;
            QCOMPARE(finished, 0);
            QCOMPARE(dialog.userName()->text(), u"operator1"_s);
            // The old password is wrong here. Afterwards only this field is corrected, so the
            // second confirmation also relies on the new password and its repetition having stayed
            // in place.
            dialog.password1()->setText(u"wrong1"_s);
            dialog.password2()->setText(u"def456"_s);
            dialog.password3()->setText(u"def456"_s);
            dialog.defineButtonClick();
            dialog.password1()->setText(u"abc123"_s);
            dialog.defineButtonClick();
        };
        // False means that the window closed without a change, true that the password was changed.
        QVERIFY(!QVUpdatePasswordWndController::showWithUser(storedUser(u"operator1"_s), 1));
        QCOMPARE(finished, 1);
        // The counter is shared by both windows, and the callback expects 0 after the refused
        // cancel.
        finished = 0;
        QVERIFY(QVUpdatePasswordWndController::showWithUser(storedUser(u"operator1"_s), 0));
        QCOMPARE(finished, 1);
        // In order: the refused cancel, the wrong old password, the success. The voluntary window
        // adds no alert.
        QCOMPARE(script.alerts, (QStringList{u"您必须修改密码才能继续使用"_s, u"原密码错误"_s, u"密码修改成功"_s}));
        const SystemUser user = storedUser(u"operator1"_s);
        QCOMPARE(user.initFlag, std::optional<qint16>(1));
        QVERIFY(PasswordDigest::verify(user.password, u"def456"_s));
        // The session keeps its own copy of the account, which must carry the new digest as well.
        QCOMPARE(Constants::getInstance()->currentUser()->password, user.password);
        QCOMPARE(auditTrail().last(), u"operator1 | 6 | 用户operator1修改密码成功"_s);
    }
};

CORVANE_TEST_MAIN(TestUserDialogs)
#include "tst_userdialogs.moc"
