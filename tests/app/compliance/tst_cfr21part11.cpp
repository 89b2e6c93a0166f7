// A validator's walk through the 21 CFR Part 11 controls that the compliance mode's users,
// logins and passwords provide, each test named after the control it shows. The tests use
// the program's own components end to end (store, login window, dialogs, idle watch); the
// detailed behaviour is tested next to each component.

#include "app/compliance/IdleWatch.h"
#include "foundation/Constants.h"
#include "foundation/QVUserManager.h"
#include "foundation/UserRights.h"
#include "frame/compliance/ComplianceAccounts.h"
#include "frame/compliance/PasswordDigest.h"
#include "frame/compliance/UserChecks.h"
#include "frame/compliance/UserRightsChanges.h"
#include "frame/operator/QVCenterContainerViewController.h"
#include "pages/compliance/ComplianceTabGate.h"
#include "pages/compliance/QVCFRViewController.h"
#include "pages/compliance/audit/QVCFRLogViewController.h"
#include "pages/compliance/signing/QVGrantWndController.h"
#include "pages/compliance/signing/QVSignListSelectWndController.h"
#include "pages/compliance/signing/QVSignListViewController.h"
#include "pages/compliance/signing/SignatureListModel.h"
#include "pages/compliance/windows/QVLocalLoginWndController.h"
#include "pages/compliance/windows/QVUserInfoDialogWndController.h"
#include "devices/usb/UsbDevice.h"
#include "toolkit/QVComboBox.h"
#include "toolkit/QVTabViewController.h"
#include "toolkit/QVTableView.h"
#include "toolkit/QVTextField.h"
#include "toolkit/QVVerticalSecureTextField.h"
#include "support/ComplianceTestSupport.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The store has no way to change or delete an audit entry, while other entities keep theirs.
template<class E>
constexpr bool storeCanDelete = requires(StoreContext &ctx, LocalStore &store, const E &entity) {
    ctx.remove(entity);
    ctx.template removeAll<E>(StoreQuery());
    store.remove(entity);
};
static_assert(!storeCanDelete<UserLog>);
static_assert(storeCanDelete<SystemUser>);

// One login window with one attempt; true when it let the user in.
bool logIn(const QString &name, const QString &password, QStringList *alerts = nullptr)
{
    ModalScript script;
    script.onWindow = [&](QVBaseWindowController &window) {
        auto &login = static_cast<QVLocalLoginWndController &>(window);
        login.userCombo()->setEditText(name);
        login.pwdTF()->setText(password);
        login.login();
    };
    const bool in = QVLocalLoginWndController::showLoginWithType(0, [] {}) == QVLocalLoginWndController::Result::LoggedIn;
    if (alerts)
        *alerts << script.alerts;
    return in;
}

// Adds a user through the user dialog as the logged-in administrator; the alerts shown.
QStringList addThroughDialog(const QString &name, const QString &password)
{
    ModalScript script;
    script.onWindow = [&](QVBaseWindowController &window) {
        auto &dialog = static_cast<QVUserInfoDialogWndController &>(window);
        dialog.usernameTF()->setText(name);
        dialog.nameTF()->setText(u"Full Name"_s);
        dialog.positionTF()->setText(u"Role"_s);
        dialog.passwordTF()->setText(password);
        dialog.passwordConfirmTF()->setText(password);
        dialog.defineButtonClick();
    };
    QVUserInfoDialogWndController dialog;
    dialog.setType(1);
    dialog.showDialogWindow();
    return script.alerts;
}

// One signature authorisation with one attempt; the signer when it was granted.
std::optional<SystemUser> authoriseSigner(const QString &name, const QString &password, QStringList *alerts = nullptr)
{
    ModalScript script;
    script.onWindow = [&](QVBaseWindowController &window) {
        auto &grant = static_cast<QVGrantWndController &>(window);
        grant.usernameField()->setText(name);
        grant.passwordField()->setText(password);
        grant.grant();
        grant.closeWindowClick();
    };
    std::optional<SystemUser> signer;
    QVGrantWndController::showWithDefineCallback([&signer](const SystemUser &user, bool success, bool) {
        if (success)
            signer = user;
    });
    if (alerts)
        *alerts << script.alerts;
    return signer;
}

void signWithFirstMeaning(const SystemUser &signer, const QString &logid)
{
    ModalScript script;
    script.onWindow = [](QVBaseWindowController &window) {
        auto &dialog = static_cast<QVSignListSelectWndController &>(window);
        dialog.signTableView()->selectRow(0);
        dialog.defineButtonClick();
    };
    QVERIFY(QVSignListSelectWndController::showWithUser(signer, logid));
}

// operator1 holds the right to sign and chose a password, with the meaning "批准".
void makeOperatorASigner()
{
    QVERIFY(LocalStore::shared().saveAndWait([](StoreContext &ctx) {
        std::optional<SystemUser> user = ctx.findFirst<SystemUser>(u"username"_s, u"operator1"_s);
        user->initFlag = 1;
        user->authority = 2;
        SignLabel meaning{{}, u"批准"_s, u"id-approve"_s};
        UserSign assignment{{}, u"operator1"_s, u"id-approve"_s, {}, {}};
        return ctx.save(*user) && ctx.save(meaning) && ctx.save(assignment);
    }));
}

} // namespace

class TestCfr21Part11 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }
    void init() { Constants::getInstance()->setCurrentUser(std::nullopt); }

    // 11.10(d): only authorised individuals get in; nobody is let in by a wrong password,
    // an unknown name, or a name in another letter case.
    void sec11_10d_systemAccessLimitedToAuthorisedUsers()
    {
        StoreTestProfile profile;
        storeComplianceUsers();
        QVERIFY(!logIn(u"operator1"_s, u"abc124"_s));
        QVERIFY(!logIn(u"OPERATOR1"_s, u"abc123"_s));
        QVERIFY(!logIn(u"intruder1"_s, u"abc123"_s));
        QVERIFY(!Constants::getInstance()->currentUser());
        QVERIFY(logIn(u"operator1"_s, u"abc123"_s));
        QCOMPARE(Constants::getInstance()->currentUser()->username, u"operator1"_s);
    }

    // 11.10(g) and 11.10(d): authority checks; user administration is for administrators.
    void sec11_10g_authorityChecksOnUserAdministration()
    {
        SystemUser ordinary;
        ordinary.username = u"operator1"_s;
        ordinary.type = 1;
        ordinary.authority = 31;
        SystemUser administrator = ordinary;
        administrator.type = 0;
        QVERIFY(ComplianceTabGate::refusal(ComplianceTabGate::Users, true, ordinary));
        QVERIFY(ComplianceTabGate::refusal(ComplianceTabGate::Rights, true, ordinary));
        QVERIFY(ComplianceTabGate::refusal(ComplianceTabGate::SecurityPolicy, true, ordinary));
        QVERIFY(!ComplianceTabGate::refusal(ComplianceTabGate::Users, true, administrator));
    }

    // 11.10(g) and 11.10(e): an administrator grants and revokes an ordinary user's rights;
    // each takes effect at once and leaves an audit entry naming the right and the user.
    void sec11_10g_rightsGrantedAndRevokedWithAuditTrail()
    {
        StoreTestProfile profile;
        storeComplianceUsers();
        Constants::getInstance()->setCurrentUser(storedUser(u"admin001"_s));
        QVERIFY(!UserRights::allows(storedUser(u"operator1"_s), UserRights::AuthorityConfigureDevice));
        QVERIFY(UserRightsChanges::grantRight(u"operator1"_s, 0));
        QVERIFY(UserRights::allows(storedUser(u"operator1"_s), UserRights::AuthorityConfigureDevice));
        QVERIFY(UserRightsChanges::revokeAll(u"operator1"_s));
        QVERIFY(!UserRights::allows(storedUser(u"operator1"_s), UserRights::AuthorityConfigureDevice));
        QCOMPARE(auditTrail(), (QStringList{u"admin001 | 13 | 添加用户operator1权限:配置记录仪参数成功"_s,
                                            u"admin001 | 13 | 移除用户operator1权限:配置记录仪参数成功"_s}));
        // Sign meanings are administered by administrators only.
        QVERIFY(ComplianceTabGate::refusal(ComplianceTabGate::SignMeanings, true, storedUser(u"operator1"_s)));
    }

    // 11.10(g) with 11.200(a)(1): a signature needs both components of the signer's
    // identity typed again, and the right to sign; guesses count towards the lock.
    void sec11_10g_11_200a_signingIsAuthorisedAgain()
    {
        StoreTestProfile profile;
        storeComplianceUsers();
        Constants::getInstance()->setCurrentUser(storedUser(u"admin001"_s));
        QStringList alerts;
        QVERIFY(!authoriseSigner(u"operator1"_s, QString(), &alerts));
        makeOperatorASigner();
        QVERIFY(LocalStore::shared().saveAndWait([](StoreContext &ctx) {
            std::optional<SystemUser> user = ctx.findFirst<SystemUser>(u"username"_s, u"operator1"_s);
            user->authority = 0;
            return ctx.save(*user);
        }));
        QVERIFY(!authoriseSigner(u"operator1"_s, u"abc123"_s, &alerts));
        QCOMPARE(alerts, (QStringList{u"请输入密码"_s, u"用户operator1没有签名数据权限"_s}));
        makeOperatorASigner();
        for (int i = 0; i < 3; ++i)
            QVERIFY(!authoriseSigner(u"operator1"_s, u"guess%1"_s.arg(i)));
        QCOMPARE(storedUser(u"operator1"_s).status, std::optional<qint16>(1));
    }

    // 11.50 and 11.70: a signature shows the signer's printed name, the time and the
    // meaning, belongs to its own data set only, and neither it nor its audit entries can
    // be edited through the program (the list is read-only).
    void sec11_50_11_70_signatureManifestationAndLinking()
    {
        StoreTestProfile profile;
        storeComplianceUsers();
        Constants::getInstance()->setCurrentUser(storedUser(u"admin001"_s));
        makeOperatorASigner();
        const std::optional<SystemUser> signer = authoriseSigner(u"operator1"_s, u"abc123"_s);
        QVERIFY(signer);
        signWithFirstMeaning(*signer, u"LOG-A"_s);

        auto signedSet = std::make_shared<UsbDevice>();
        signedSet->logid = u"LOG-A"_s;
        auto otherSet = std::make_shared<UsbDevice>();
        otherSet->logid = u"LOG-B"_s;
        QVSignListViewController list;
        list.setDevice(signedSet);
        QCOMPARE(list.model()->rowCount(), 1);
        QCOMPARE(list.model()->index(0, SignatureListModel::Name).data().toString(), u"Bo"_s);
        QCOMPARE(list.model()->index(0, SignatureListModel::Label).data().toString(), u"批准"_s);
        QVERIFY(!list.model()->index(0, SignatureListModel::CreateTime).data().toString().isEmpty());
        QCOMPARE(list.tableView()->editTriggers(), QAbstractItemView::NoEditTriggers);
        for (int column = 0; column < SignatureListModel::ColumnCount; ++column)
            QVERIFY(!(list.model()->flags(list.model()->index(0, column)) & Qt::ItemIsEditable));
        list.setDevice(otherSet);
        QCOMPARE(list.model()->rowCount(), 0);
        QVERIFY(auditTrail().contains(u"admin001 | 19 | 用户operator1签名了数据"_s));
    }

    // 11.100(a) and 11.300(a): each combination of identification code and password is
    // unique to one individual; no user name is given twice, and the system's own audit
    // name cannot be taken.
    void sec11_100a_11_300a_uniqueUserIdentification()
    {
        StoreTestProfile profile;
        storeComplianceUsers();
        Constants::getInstance()->setCurrentUser(storedUser(u"admin001"_s));
        QCOMPARE(addThroughDialog(u"operator1"_s, u"abc123"_s), QStringList{u"该用户名已经存在"_s});
        QCOMPARE(addThroughDialog(u"System"_s, u"abc123"_s), QStringList{u"该用户名已经存在"_s});
        QCOMPARE(addThroughDialog(u"operator2"_s, u"abc123"_s), QStringList{u"添加用户成功"_s});
        QCOMPARE(LocalStore::shared().count<SystemUser>().value, 3);
    }

    // 11.300(b): passwords follow a rule, are kept only as salted one-way digests, are
    // changed by their owner after an administrator set them, and expire.
    void sec11_300b_passwordRulesAndAging()
    {
        QVERIFY(!UserChecks::validatePassword(u"123456"_s));
        QVERIFY(!UserChecks::validatePassword(u"abcdef"_s));
        QVERIFY(!UserChecks::validatePassword(u"ab12"_s));
        QVERIFY(UserChecks::validatePassword(u"abc123"_s));
        StoreTestProfile profile;
        storeComplianceUsers();
        const SystemUser user = storedUser(u"operator1"_s);
        QVERIFY(user.password.startsWith(u"$argon2id$"_s));
        QVERIFY(!user.password.contains(u"abc123"_s));
        QVERIFY(ComplianceAccounts::mustChangePassword(user, 0));
        SystemUser own = user;
        own.initFlag = 1;
        own.updatePassTime = QDateTime::currentDateTime().addDays(-31);
        QVERIFY(ComplianceAccounts::mustChangePassword(own, 30));
        QVERIFY(!ComplianceAccounts::mustChangePassword(own, 0));
    }

    // 11.300(d): attempts at unauthorised use are stopped: an ordinary user is locked at
    // the limit and stays locked over a restart; an administrator is slowed down instead.
    void sec11_300d_lockOutAfterFailedAttempts()
    {
        StoreTestProfile profile;
        storeComplianceUsers();
        for (int i = 0; i < 3; ++i)
            QVERIFY(!logIn(u"operator1"_s, u"wrong%1"_s.arg(i)));
        LocalStore::shared().close();
        QVERIFY(LocalStore::shared().open(profile.storePath()));
        QStringList alerts;
        QVERIFY(!logIn(u"operator1"_s, u"abc123"_s, &alerts));
        QCOMPARE(alerts, QStringList{u"用户被锁定,不能登录,请与管理员联系"_s});
        for (int i = 0; i < 3; ++i)
            QVERIFY(!logIn(u"admin001"_s, u"wrong%1"_s.arg(i)));
        QCOMPARE(ComplianceAccounts::attemptLogin(u"admin001"_s, u"abc123"_s, 3).outcome,
                 ComplianceAccounts::LoginOutcome::Waiting);
        QCOMPARE(storedUser(u"admin001"_s).status.value_or(0), qint16(0));
    }

    // 11.200(a)(1)(ii) with 11.10(d): after the idle time the user must authenticate again
    // before the next input reaches the program.
    void sec11_200a_reAuthenticationAfterInactivity()
    {
        StoreTestProfile profile;
        QSettings().setValue(u"fda"_s, true);
        SystemUser user;
        user.username = u"operator1"_s;
        Constants::getInstance()->setCurrentUser(user);
        qint64 now = 0;
        int asked = 0;
        IdleWatch watch([&now] { return now; }, [] { return 5; },
                        [&asked](std::function<void()> success) {
                            ++asked;
                            success();
                        });
        watch.arm();
        now += 5 * 60 * 1000;
        QVERIFY(!watch.userActivity());
        now += 5 * 60 * 1000 + 1000;
        QVERIFY(watch.userActivity());
        QCOMPARE(asked, 1);
        // The policy's default idle time is 5 minutes.
        QSettings().remove(u"protecttime"_s);
        QVUserManager::shareInstance()->reload();
        QCOMPARE(QVUserManager::shareInstance()->protectTime(), 5);
    }

    // 11.10(e): a secure, time-stamped audit trail of logins, failed logins and user
    // administration, naming who acted; no password ever enters it.
    void sec11_10e_auditTrailOfLoginsAndUserAdministration()
    {
        StoreTestProfile profile;
        storeComplianceUsers();
        QVERIFY(!logIn(u"admin001"_s, u"guess12"_s));
        QVERIFY(logIn(u"admin001"_s, u"abc123"_s));
        addThroughDialog(u"operator2"_s, u"pass99x"_s);
        const QList<UserLog> entries = LocalStore::shared().findAll<UserLog>().value;
        QCOMPARE(auditTrail(), (QStringList{u"System | 7 | 用户admin001登录失败,用户名或密码不正确"_s,
                                            u"admin001 | 7 | 用户admin001登录成功"_s,
                                            u"admin001 | 2 | 添加用户operator2成功"_s}));
        for (const UserLog &entry : entries) {
            QVERIFY(entry.createTime.has_value());
            QVERIFY(!entry.loginid.isEmpty());
            for (const QString &secret : {u"guess12"_s, u"abc123"_s, u"pass99x"_s})
                QVERIFY(!entry.detail.contains(secret));
        }
    }

    // 11.10(d) and 11.10(g): the audit trail opens only to administrators and to users
    // holding the right to view it; a refusal names the user and leaves the shown tab.
    void sec11_10g_authorityCheckOnTheAuditTrail()
    {
        StoreTestProfile profile;
        storeComplianceUsers();
        QVUserManager::shareInstance()->reload();
        const auto opens = [](const SystemUser &user, QStringList *alerts) {
            Constants::getInstance()->setCurrentUser(user);
            QVCFRViewController page;
            page.loadViewIfNeeded();
            ModalScript script;
            const bool opened = page.headerTabClick(ComplianceTabGate::AuditTrail);
            *alerts << script.alerts;
            return opened && page.rightTabVC()->selectedTabViewItemIndex() == ComplianceTabGate::AuditTrail;
        };
        QStringList alerts;
        SystemUser ordinary = storedUser(u"operator1"_s);
        ordinary.authority = 15;
        QVERIFY(!opens(ordinary, &alerts));
        QCOMPARE(alerts, QStringList{u"用户operator1没有查看审计追踪权限"_s});
        ordinary.authority = 16;
        QVERIFY(opens(ordinary, &alerts));
        QVERIFY(opens(storedUser(u"admin001"_s), &alerts));
        QCOMPARE(alerts.size(), 1);
    }

    // 11.10(e): recorded entries cannot be changed or removed, through the store (no delete
    // operation exists for them, an update is refused) or through the audit-trail view.
    void sec11_10e_auditTrailCannotBeAlteredOrDeleted()
    {
        StoreTestProfile profile;
        storeComplianceUsers();
        QVERIFY(Constants::addLog(u"admin001"_s, 4, 0, u"锁定用户operator1成功"_s));
        UserLog stored = LocalStore::shared().findAll<UserLog>().value.value(0);
        QVERIFY(stored.rowId);
        UserLog altered = stored;
        altered.detail = u"nothing happened"_s;
        QVERIFY(!LocalStore::shared().save(altered));
        QCOMPARE(LocalStore::shared().findAll<UserLog>().value, QList<UserLog>{stored});

        Constants::getInstance()->setCurrentUser(storedUser(u"admin001"_s));
        QVCFRViewController page;
        page.resize(1200, 700);
        page.show();
        QCoreApplication::processEvents();
        QVERIFY(page.headerTabClick(ComplianceTabGate::AuditTrail));
        page.selectTab(ComplianceTabGate::AuditTrail);
        auto *trail = qobject_cast<QVCFRLogViewController *>(page.centerTabs().at(ComplianceTabGate::AuditTrail));
        QVERIFY(trail);
        trail->loadViewIfNeeded();
        trail->refresh();
        QAbstractItemModel *model = trail->tableView()->model();
        QCOMPARE(model->rowCount(), 1);
        for (int column = 0; column < model->columnCount(); ++column)
            QVERIFY(!(model->flags(model->index(0, column)) & Qt::ItemIsEditable));
        QVERIFY(!model->setData(model->index(0, 4), u"nothing happened"_s));
        QVERIFY(!model->removeRows(0, 1));
        QCOMPARE(LocalStore::shared().findAll<UserLog>().value, QList<UserLog>{stored});
    }
};

CORVANE_TEST_MAIN(TestCfr21Part11)
#include "tst_cfr21part11.moc"
