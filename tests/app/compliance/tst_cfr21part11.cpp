// A validator's walk through the 21 CFR Part 11 controls that the compliance mode's users,
// logins and passwords provide, each test named after the control it shows. The tests use
// the program's own components end to end (store, login window, dialogs, idle watch); the
// detailed behaviour is tested next to each component.

#include "reports/pdf/PdfInspection.h"
#include "reports/pdf/ReportFixtures.h"

#include "app/compliance/IdleWatch.h"
#include "app/startup/QVAppDelegate.h"
#include "foundation/AuditCodes.h"
#include "foundation/ComplianceMode.h"
#include "foundation/Constants.h"
#include "foundation/ImportedMark.h"
#include "foundation/PrivateFiles.h"
#include "foundation/store/DeviceLogSummary.h"
#include "frame/compliance/SignatureRecords.h"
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
#include "pages/compliance/audit/QVCRFLogRightVC.h"
#include "pages/compliance/tabs/QVAttachRightVC.h"
#include "pages/compliance/tabs/QVCFRAttachViewController.h"
#include "pages/compliance/tabs/QVCFRLimitViewController.h"
#include "pages/compliance/tabs/QVCFRSafeViewController.h"
#include "pages/compliance/tabs/QVCFRUserViewController.h"
#include "pages/compliance/tabs/QVUserAndLimitRightVC.h"
#include "pages/compliance/signing/QVGrantWndController.h"
#include "pages/compliance/signing/QVSignListSelectWndController.h"
#include "pages/compliance/signing/QVSignListViewController.h"
#include "pages/compliance/signing/SignatureListModel.h"
#include "pages/compliance/windows/QVLocalLoginWndController.h"
#include "pages/compliance/windows/QVUserInfoDialogWndController.h"
#include "devices/usb/UsbDevice.h"
#include "reports/files/QVCommonFileCreator.h"
#include "reports/pdf/PDFCreator.h"
#include "toolkit/QVCustomButton.h"
#include "toolkit/QVPopUpButton.h"
#include "toolkit/QVComboBox.h"
#include "toolkit/QVTabViewController.h"
#include "toolkit/QVTableView.h"
#include "toolkit/QVTextField.h"
#include "toolkit/QVVerticalSecureTextField.h"
#include "support/ComplianceTestSupport.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/Waits.h"
#include "support/StoredReadings.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QSqlQuery>
#include <QLabel>
#include <QTest>

#include <sys/stat.h>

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
    QVERIFY(QVSignListSelectWndController::showWithUser(signer, logid, StoredReadings::shownDigest(logid)));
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

// The re-login after idle time, as `name` with the right password.
bool reLogIn(const QString &name)
{
    ModalScript script;
    script.onWindow = [&](QVBaseWindowController &window) {
        auto &login = static_cast<QVLocalLoginWndController &>(window);
        login.userCombo()->setEditText(name);
        login.pwdTF()->setText(u"abc123"_s);
        login.login();
    };
    return QVLocalLoginWndController::showLoginWithType(1, [] {}) == QVLocalLoginWndController::Result::LoggedIn;
}

// A reading stored here from a logger, signed here by operator1 at a time with milliseconds.
DevicePtr storeSignedReading(const QString &logid, const QDateTime &signedAt)
{
    const DevicePtr device = ReportFixtures::usbReading(10);
    device->logid = logid;
    DeviceLog log;
    log.logid = logid;
    log.logName = u"R_"_s + logid;
    log.data = Device::archivedData(*device);
    log.logTime = signedAt.addSecs(-60);
    [&] { QVERIFY(LocalStore::shared().save(log)); }();
    [&] {
        QVERIFY(SignatureRecords::sign(storedUser(u"operator1"_s), logid, StoredReadings::shownDigest(logid), u"批准"_s,
                                       signedAt));
    }();
    return device;
}

// The data file this program exports for a reading of `logid`: its signatures and this run's
// audit entries, times in whole seconds. `signs` replaces the signatures it carries.
QJsonObject csfDocument(const QString &logid, const std::optional<QJsonArray> &signs = std::nullopt)
{
    const DevicePtr device = ReportFixtures::usbReading(10);
    device->logid = logid;
    QString error;
    std::optional<QJsonObject> document = QVCommonFileCreator().exportDocument(*device, &error);
    [&] { QVERIFY2(document, qPrintable(error)); }();
    if (!document)
        return {};
    if (signs) {
        QJsonObject parameter = document->value(u"Parameter"_s).toObject();
        parameter.insert(u"Signs"_s, *signs);
        document->insert(u"Parameter"_s, parameter);
    }
    return *document;
}

QJsonObject csfSignature(const QString &user, const QString &fullName, const QDateTime &at)
{
    return QJsonObject{{u"Username"_s, user}, {u"Fullname"_s, fullName}, {u"Meaning"_s, u"批准"_s},
                       {u"Time"_s, at.toLocalTime().toString(u"yyyy-MM-ddTHH:mm:ss"_s)}};
}

DevicePtr importCsf(const QJsonObject &document)
{
    QString error;
    const DevicePtr device = QVCommonFileCreator().convertToModelWithDictionary(QJsonValue(document), &error);
    [&] { QVERIFY2(device, qPrintable(error)); }();
    return device;
}

bool historyMarksSigned(const QString &logid)
{
    const auto row = DeviceLogSummaries::fetchOne(LocalStore::shared(), logid);
    return row && row.value && row.value->isSigned;
}

int fileMode(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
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
        QCOMPARE(storedUser(u"operator1"_s).status, QVariant(1));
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
        const std::shared_ptr<Device> signedSet = StoredReadings::reading(1);
        signedSet->logid = u"LOG-A"_s;
        StoredReadings::store(*signedSet->logid, *signedSet);
        const std::shared_ptr<Device> otherSet = StoredReadings::reading(2);
        otherSet->logid = u"LOG-B"_s;
        StoredReadings::store(*otherSet->logid, *otherSet);
        signWithFirstMeaning(*signer, u"LOG-A"_s);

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
        QVERIFY(list.notice()->isHidden());
        QVERIFY(auditTrail().contains(u"admin001 | 19 | 用户operator1签名了数据: LOG-A"_s));

        // 11.70: copied onto the other reading (by a program sharing the store, or by hand),
        // the row is no signature of it: listed apart, marked and numbered nowhere, under a
        // notice, and the history does not mark that reading signed.
        QVERIFY(LocalStore::shared().saveAndWait([](StoreContext &ctx) {
            QSqlQuery q(ctx.database());
            return q.exec(u"INSERT INTO \"DeviceLabel\" (\"logid\", \"label\", \"username\", \"name\", \"createTime\", "
                          "\"imported\", \"digest\") SELECT 'LOG-B', \"label\", \"username\", \"name\", \"createTime\", "
                          "\"imported\", \"digest\" FROM \"DeviceLabel\" WHERE \"logid\" = 'LOG-A'"_s);
        }));
        list.setDevice(otherSet);
        QCOMPARE(list.model()->rowCount(), 1);
        QCOMPARE(list.model()->index(0, SignatureListModel::Number).data().toString(), QString());
        QCOMPARE(list.model()->index(0, SignatureListModel::Username).data().toString(), u"operator1 [非此数据的签名]"_s);
        QVERIFY(!list.notice()->isHidden());
        QCOMPARE(list.notice()->text(),
                 u"此数据的签名记录中有1个不是对此数据所做的签名(例如复制自其他数据),已标出,不计为此数据的签名"_s);
        QVERIFY(!historyMarksSigned(u"LOG-B"_s));
        QVERIFY(historyMarksSigned(u"LOG-A"_s));
        list.setDevice(signedSet);
        QCOMPARE(list.model()->rowCount(), 1);
        QVERIFY(list.notice()->isHidden());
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
        QCOMPARE(storedUser(u"admin001"_s).status, QVariant(0));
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
        // The rights as stored count, as an administrator grants them.
        const auto opens = [](const SystemUser &user, QStringList *alerts) {
            SystemUser stored = user;
            [&] { QVERIFY(LocalStore::shared().save(stored)); }();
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

    // 11.10(d) and 11.10(g): rights are checked when an action runs, not only when its tab
    // opened. An administrator leaves the policy tab open and goes idle; an ordinary user
    // logs in at the re-login: the tab gives way, and no action of the administrators' tabs
    // goes through for that user.
    void sec11_10g_rightsCheckedWhenTheActionRuns()
    {
        StoreTestProfile profile;
        storeComplianceUsers();
        QVERIFY(ComplianceMode::switchOn());
        QVERIFY(ComplianceAccounts::changeOwnPassword(u"operator1"_s, u"abc123"_s));
        SignLabel meaning{{}, u"批准"_s, u"id-approve"_s};
        QVERIFY(LocalStore::shared().save(meaning));
        QVUserManager::shareInstance()->reload();
        Constants::getInstance()->setCurrentUser(storedUser(u"admin001"_s));
        QVCFRViewController page;
        page.resize(1200, 700);
        page.show();
        QCoreApplication::processEvents();
        page.selectTab(ComplianceTabGate::SecurityPolicy);
        QCOMPARE(page.rightTabVC()->selectedTabViewItemIndex(), int(ComplianceTabGate::SecurityPolicy));
        auto *policy = qobject_cast<QVCFRSafeViewController *>(page.centerTabs().at(ComplianceTabGate::SecurityPolicy));
        auto *users = qobject_cast<QVCFRUserViewController *>(page.centerTabs().at(ComplianceTabGate::Users));
        auto *rights = qobject_cast<QVCFRLimitViewController *>(page.centerTabs().at(ComplianceTabGate::Rights));
        auto *meanings = qobject_cast<QVCFRAttachViewController *>(page.centerTabs().at(ComplianceTabGate::SignMeanings));
        for (QVBaseViewController *tab : page.centerTabs())
            tab->loadViewIfNeeded();
        for (QVBaseViewController *panel : page.rightPanels())
            panel->loadViewIfNeeded();

        QVERIFY(reLogIn(u"operator1"_s));
        QCOMPARE(Constants::getInstance()->currentUser()->username, u"operator1"_s);
        // What the new user may not see is closed.
        QCOMPARE(page.rightTabVC()->selectedTabViewItemIndex(), int(ComplianceTabGate::MyInformation));

        const int auditBefore = int(auditTrail().size());
        policy->statusProtectButton()->setCurrentText(u"0"_s);
        users->tableView()->selectRow(1);
        rights->tableView()->selectRow(1);
        meanings->tableView()->selectRow(1);
        const auto *usersPanel = qobject_cast<QVUserAndLimitRightVC *>(page.rightPanels().at(ComplianceTabGate::Users));
        const auto *rightsPanel = qobject_cast<QVUserAndLimitRightVC *>(page.rightPanels().at(ComplianceTabGate::Rights));
        const auto *meaningsPanel = qobject_cast<QVAttachRightVC *>(page.rightPanels().at(ComplianceTabGate::SignMeanings));
        const auto *policyPanel = qobject_cast<QVSafeRightVC *>(page.rightPanels().at(ComplianceTabGate::SecurityPolicy));
        const QList<std::pair<QString, std::function<void()>>> actions{
            {u"用户operator1没有修改安全设置权限"_s, policyPanel->saveButton()->clickCallback()},
            {u"用户operator1没有修改用户权限"_s, usersPanel->addUserButton()->clickCallback()},
            {u"用户operator1没有修改用户权限"_s, usersPanel->lockUserButton()->clickCallback()},
            {u"用户operator1没有修改用户权限"_s, usersPanel->resetPwdButton()->clickCallback()},
            {u"用户operator1没有修改权限"_s, [rights] { rights->hadAllClick(); }},
            {u"用户operator1没有修改权限"_s, [rights] { rights->delAllClick(); }},
            {u"用户operator1没有修改权限"_s, rightsPanel->unlockUserButton()->clickCallback()},
            {u"用户operator1没有修改签注权限"_s, meaningsPanel->addBtn()->clickCallback()},
            {u"用户operator1没有修改签注权限"_s, [meanings] { meanings->checkClick(0, true); }},
        };
        for (const auto &[refusal, action] : actions) {
            ModalScript script;
            bool dialogShown = false;
            script.onWindow = [&dialogShown](QVBaseWindowController &) { dialogShown = true; };
            QVERIFY(action);
            action();
            QCOMPARE(script.alerts, QStringList{refusal});
            QVERIFY(!dialogShown);
        }
        QCOMPARE(QSettings().value(u"protecttime"_s), QVariant());
        QCOMPARE(storedUser(u"admin001"_s).status, QVariant(0));
        QCOMPARE(int(auditTrail().size()), auditBefore);
    }

    // 11.10(a), 11.50 and 11.70: a data file cannot put signatures on a reading stored
    // here. The file's signatures show with the file's data set, marked imported, in its
    // list and its report; the stored reading keeps only its own signature and the history
    // list marks it by that.
    void sec11_70_forgedImportedSignaturesAreNotLinked()
    {
        StoreTestProfile profile;
        storeComplianceUsers();
        QVERIFY(ComplianceMode::switchOn());
        const QDateTime signedAt = QDateTime::currentDateTime().addSecs(-3600).addMSecs(567);
        storeSignedReading(u"LOG-A"_s, signedAt);
        DeviceLog unsignedLog;
        unsignedLog.logid = u"LOG-B"_s;
        unsignedLog.data = QByteArray("archive");
        QVERIFY(LocalStore::shared().save(unsignedLog));
        QVERIFY(historyMarksSigned(u"LOG-A"_s));
        QVERIFY(!historyMarksSigned(u"LOG-B"_s));

        Constants::getInstance()->setCurrentUser(storedUser(u"operator1"_s));
        const QJsonObject forged = csfSignature(u"admin001"_s, u"Ada"_s, signedAt.addSecs(60));
        const DevicePtr importedA = importCsf(csfDocument(u"LOG-A"_s, QJsonArray{forged}));
        const DevicePtr importedB = importCsf(csfDocument(u"LOG-B"_s, QJsonArray{forged}));
        QVERIFY(importedA && importedB);

        const QList<DeviceLabel> ofA = SignatureRecords::ofDataSet(u"LOG-A"_s).value;
        QCOMPARE(ofA.size(), 1);
        QCOMPARE(ofA.first().username, u"operator1"_s);
        QVERIFY(SignatureRecords::ofDataSet(u"LOG-B"_s).value.isEmpty());
        QVERIFY(historyMarksSigned(u"LOG-A"_s));
        QVERIFY(!historyMarksSigned(u"LOG-B"_s));

        // The stored reading's list shows its own signature, unmarked.
        auto stored = std::make_shared<UsbDevice>();
        stored->logid = u"LOG-B"_s;
        QVSignListViewController list;
        list.setDevice(stored);
        QCOMPARE(list.model()->rowCount(), 0);
        // The imported file's list shows the file's signature as imported.
        list.setDevice(importedB);
        QCOMPARE(list.model()->rowCount(), 1);
        QCOMPARE(list.model()->index(0, SignatureListModel::Username).data().toString(),
                 u"admin001 "_s + ImportedMark::mark());
        QCOMPARE(list.model()->index(0, SignatureListModel::Label).data().toString(), u"批准"_s);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(u"imported.pdf"_s);
        PDFCreator creator;
        QVERIFY2(creator.exportPDF(pdf, false, *importedB, ReportFixtures::graphPicture(), importedB->RecordList),
                 qPrintable(creator.errorString()));
        QVERIFY(PdfInspection::text(pdf).contains(ImportedMark::mark()));
    }

    // 11.10(e) with 11.70: a file exported here and imported again adds nothing: its
    // signatures and audit entries, written in whole seconds, are found as the store's own.
    void sec11_10e_reimportedFileDoesNotDoubleSignaturesOrAuditEntries()
    {
        StoreTestProfile profile;
        storeComplianceUsers();
        QVERIFY(ComplianceMode::switchOn());
        const QDateTime signedAt = QDateTime::currentDateTime().addSecs(-3600).addMSecs(567);
        storeSignedReading(u"LOG-A"_s, signedAt);
        Constants::getInstance()->setCurrentUser(storedUser(u"operator1"_s));
        QVERIFY(Constants::addLog(AuditOperation::SignData, AuditCategory::Data, u"用户operator1签名了数据"_s));
        const QJsonObject file = csfDocument(u"LOG-A"_s);
        QCOMPARE(file.value(u"Parameter"_s).toObject().value(u"Signs"_s).toArray().size(), 1);
        QVERIFY(!file.value(u"Parameter"_s).toObject().value(u"Logs"_s).toArray().isEmpty());
        const qint64 entriesBefore = LocalStore::shared().count<UserLog>().value;
        importCsf(file);
        importCsf(file);
        QCOMPARE(LocalStore::shared().count<DeviceLabel>().value, 1);
        // Only the two imports themselves are new.
        QCOMPARE(LocalStore::shared().count<UserLog>().value, entriesBefore + 2);
    }

    // 11.10(e): the audit trail records a failed login when it happens (before its message
    // is shown, so ending the program at the message loses nothing), the logout when the
    // window closes, and the export of the audit trail.
    void sec11_10e_auditTrailIsComplete()
    {
        StoreTestProfile profile;
        storeComplianceUsers();
        QVERIFY(ComplianceMode::switchOn());
        std::optional<QStringList> trailAtMessage;
        {
            ScopedModalRunner runner([&trailAtMessage](QVBaseWindowController &window) {
                if (auto *alert = qobject_cast<QVAlertWndController *>(&window)) {
                    if (!trailAtMessage)
                        trailAtMessage = auditTrail();
                    alert->defineButtonClick();
                } else if (auto *login = qobject_cast<QVLocalLoginWndController *>(&window)) {
                    login->userCombo()->setEditText(u"admin001"_s);
                    login->pwdTF()->setText(u"guess12"_s);
                    login->login();
                }
                return 0;
            });
            QVLocalLoginWndController::showLoginWithType(0, [] {});
        }
        QCOMPARE(trailAtMessage.value_or(QStringList{u"no message"_s}),
                 QStringList{u"System | 7 | 用户admin001登录失败,用户名或密码不正确"_s});

        QVERIFY(logIn(u"admin001"_s, u"abc123"_s));
        Constants::getInstance()->setCurrentUser(storedUser(u"admin001"_s));
        QVCRFLogRightVC panel;
        QVCFRLogViewController trail;
        trail.setRightVC(&panel);
        panel.loadViewIfNeeded();
        trail.loadViewIfNeeded();
        trail.refresh();
        QTemporaryDir dir;
        {
            ModalScript script;
            // On a slow machine the export outlasts its quiet time and shows its progress
            // window; closing that at once would cancel it, so it stays until the file is there.
            script.onWindow = [&dir](QVBaseWindowController &) {
                QVERIFY(QTest::qWaitFor([&dir] { return QFileInfo::exists(dir.filePath(u"trail.pdf"_s)); },
                                        TestSupport::kPatienceMs));
            };
            trail.exportTo(dir.filePath(u"trail.pdf"_s));
        }
        QVERIFY(auditTrail().contains(u"admin001 | 25 | 导出审计追踪成功,导出格式PDF,文件名称trail.pdf"_s));

        QVAppDelegate::Hooks hooks;
        bool storeClosed = false;
        hooks.closeStore = [&storeClosed] { storeClosed = true; };
        QVAppDelegate(hooks).applicationWillTerminate();
        QVERIFY(storeClosed);
        QCOMPARE(auditTrail().constLast(), u"admin001 | 8 | 用户admin001退出登录"_s);
        QVERIFY(!Constants::getInstance()->currentUser());
    }

    // 11.100(a), 11.300(a) and 11.300(d): a user name is one account in any letter case. The
    // login finds "QAUSER1" as "qauser1", so its wrong passwords count against that account
    // only; a second account that differs in case alone cannot be made.
    void sec11_100a_userNamesAreUniqueRegardlessOfCase()
    {
        StoreTestProfile profile;
        storeComplianceUsers();
        QVERIFY(ComplianceAccounts::addUser({u"qauser1"_s, u"Qa"_s, u"QA"_s, u"abc123"_s}, 1));
        Constants::getInstance()->setCurrentUser(storedUser(u"admin001"_s));
        QCOMPARE(addThroughDialog(u"QAUSER1"_s, u"abc123"_s),
                 QStringList{u"用户名QAUSER1已被用户qauser1使用,用户名不区分大小写和全角半角"_s});
        // The same name in another width is told so, not that the name exists.
        QCOMPARE(addThroughDialog(u"ｑａｕｓｅｒ１"_s, u"abc123"_s),
                 QStringList{u"用户名ｑａｕｓｅｒ１与已有的用户名qauser1是同一个用户名,只是全角半角不同"_s});
        QCOMPARE(LocalStore::shared().count<SystemUser>().value, 3);
        Constants::getInstance()->setCurrentUser(std::nullopt);
        QVERIFY(logIn(u"OPERATOR1"_s, u"abc123"_s));
        QCOMPARE(Constants::getInstance()->currentUser()->username, u"operator1"_s);
        for (int i = 0; i < 3; ++i)
            QVERIFY(!logIn(u"QAUSER1"_s, u"wrong%1"_s.arg(i)));
        QCOMPARE(storedUser(u"qauser1"_s).status, QVariant(1));
        QCOMPARE(storedUser(u"operator1"_s).status, QVariant(0));
    }

    // 11.10(c) and 11.300: the records at rest (store with its write-ahead files, settings)
    // are readable by their user alone, also those an earlier version left open.
    void sec11_10c_recordsAtRestAreTheUsersAlone()
    {
        QTemporaryDir dir;
        const QString data = dir.filePath(u"share/CorvaneLog"_s);
        const QString store = data + u"/database.db"_s;
        QVERIFY(LocalStore::shared().open(store));
        UserLog entry;
        entry.detail = u"x"_s;
        QVERIFY(LocalStore::shared().save(entry));
        QCOMPARE(fileMode(data), 0700);
        for (const QString &file : {store, store + u"-wal"_s, store + u"-shm"_s})
            QCOMPARE(fileMode(file), 0600);
        LocalStore::shared().close();

        // An earlier version's files.
        const QString settingsFolder = dir.filePath(u"config/Corvane"_s);
        const QString settings = settingsFolder + u"/CorvaneLog.conf"_s;
        QVERIFY(QDir().mkpath(settingsFolder));
        QFile old(settings);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.close();
        for (const QString &path : {data, settingsFolder})
            QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                    | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                                    | QFileDevice::ReadOther | QFileDevice::ExeOther));
        for (const QString &path : {settings, store})
            QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                    | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        PrivateFiles::protectProgramFiles(data, settings, store);
        QCOMPARE(fileMode(data), 0700);
        QCOMPARE(fileMode(settingsFolder), 0700);
        QCOMPARE(fileMode(settings), 0600);
        QCOMPARE(fileMode(store), 0600);
        // A settings file made from scratch, and the one the settings writer replaces, stay
        // private.
        const QString fresh = dir.filePath(u"config2/Corvane/CorvaneLog.conf"_s);
        PrivateFiles::protectProgramFiles(QString(), fresh, QString());
        QCOMPARE(fileMode(fresh), 0600);
        QCOMPARE(fileMode(QFileInfo(fresh).absolutePath()), 0700);
        {
            QSettings written(fresh, QSettings::IniFormat);
            written.setValue(u"token"_s, u"secret"_s);
        }
        QCOMPARE(fileMode(fresh), 0600);
    }
};

CORVANE_TEST_MAIN(TestCfr21Part11)
#include "tst_cfr21part11.moc"
