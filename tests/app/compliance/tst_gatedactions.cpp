// Every action a right governs, left waiting at its question or dialog while the session
// goes idle and somebody without the right logs in at the re-login; then the question is
// answered. The action must be refused with its usual message, change nothing, and leave
// no entry of success in the audit trail. The same while the acting account is locked,
// disabled or put in a state this program does not know meanwhile (by an administrator of
// another program on the same store), for those actions and for every other one that
// writes the trail in the user's name, the compliance tabs' switch and the signer's
// authorisation: refused with that reason, one entry for the refusal and one for the end
// of the session, and the login that follows refuses the account as well.

#include "pages/devicesetting/SettingsPageRig.h"
#include "pages/history/HistoryFixtures.h"

#include "app/compliance/IdleWatch.h"
#include "app/toolbar/QVTopContainerViewController.h"
#include "devices/DeviceClasses.h"
#include "devices/DeviceConfig.h"
#include "devices/usb/UsbDevice.h"
#include "foundation/ComplianceMode.h"
#include "foundation/Constants.h"
#include "foundation/QVUserManager.h"
#include "foundation/UserRights.h"
#include "foundation/store/LocalStore.h"
#include "frame/compliance/PasswordDigest.h"
#include "frame/rights/RightGate.h"
#include "frame/services/ShellServices.h"
#include "pages/compliance/ComplianceTabGate.h"
#include "pages/compliance/QVCFRViewController.h"
#include "pages/compliance/audit/QVCFRLogViewController.h"
#include "pages/compliance/audit/QVCRFLogRightVC.h"
#include "pages/compliance/signing/QVGrantWndController.h"
#include "pages/compliance/signing/QVSignListSelectWndController.h"
#include "pages/compliance/tabs/QVAttachRightVC.h"
#include "pages/compliance/tabs/QVCFRAttachViewController.h"
#include "pages/compliance/tabs/QVCFRUserViewController.h"
#include "pages/compliance/tabs/QVUserAndLimitRightVC.h"
#include "pages/compliance/windows/QVLocalLoginWndController.h"
#include "pages/compliance/windows/QVSignLabelWndController.h"
#include "pages/compliance/windows/QVUpdatePasswordWndController.h"
#include "pages/compliance/windows/QVUserInfoDialogWndController.h"
#include "pages/devicepage/export/DeviceExportAction.h"
#include "pages/devicepage/export/ExportFormat.h"
#include "pages/devicepage/graph/QVDeviceInfoDataBoardViewController.h"
#include "pages/devicesetting/firmware/FirmwareFileUpgrade.h"
#include "pages/firmware/FirmwareUpgradeService.h"
#include "pages/history/list/QVHistoryCenterViewController.h"
#include "pages/history/panel/QVHistoryRightViewController.h"
#include "pages/history/remark/QVCmmtVC.h"
#include "pages/settings/QVSystemSettingRightViewController.h"
#include "pages/settings/QVSystemSettingViewController.h"
#include "reports/files/QVCommonFileCreator.h"
#include "frame/services/ConnectedLogger.h"
#include "frame/status/QVDeviceInfoLeftViewController.h"
#include "app/startup/QVAppDelegate.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVComboBox.h"
#include "toolkit/QVCustomButton.h"
#include "toolkit/QVDialogWindowController.h"
#include "toolkit/QVTableView.h"
#include "toolkit/QVTextField.h"
#include "toolkit/QVVerticalSecureTextField.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/Waits.h"
#include "support/simulator/HidLoggerSimulator.h"
#include "support/simulator/SimulatedUsbLogger.h"

#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// What happens while the action waits at its question.
enum class Meanwhile {
    ReLogin,  // the session goes idle and operator1 logs in at the re-login
    Locked,   // the acting account is locked in the store
    Disabled, // the acting account is disabled (state 2) by another program
    Unknown,  // the acting account is put in a state nobody here knows
    // The state written by another program in forms this one never writes: wider than 16
    // bits (65536 is 0 there, 65537 is 1), a text, a real. (No state at all is the account
    // model's default, normal: it refuses nothing.)
    Wide0,
    Wide1,
    Text,
    Real,
};

QVariant statusOf(Meanwhile meanwhile)
{
    switch (meanwhile) {
    case Meanwhile::Locked:
        return 1;
    case Meanwhile::Disabled:
        return 2;
    case Meanwhile::Unknown:
        return -7;
    case Meanwhile::Wide0:
        return qlonglong(65536);
    case Meanwhile::Wide1:
        return qlonglong(65537);
    case Meanwhile::Text:
        return u"disabled"_s;
    case Meanwhile::Real:
        return 0.25;
    case Meanwhile::ReLogin:
        break;
    }
    return 0;
}

void setAccountStatus(const QString &username, const QVariant &status)
{
    QVERIFY(LocalStore::shared().saveAndWait([&](StoreContext &ctx) {
        QSqlQuery query(ctx.database());
        query.prepare(u"UPDATE \"SystemUser\" SET \"status\" = ? WHERE \"username\" = ?"_s);
        query.addBindValue(status);
        query.addBindValue(username);
        return query.exec() && query.numRowsAffected() == 1;
    }));
}

// admin001 holds every right and is logged in; operator1 holds none and chose a password;
// opall1 is an ordinary user holding every right.
// The re-login goes through the idle watch on a hand-moved clock, as the program's does.
struct GatedSession
{
    StoreTestProfile profile;
    Meanwhile meanwhile = Meanwhile::ReLogin;
    QString actor = u"admin001"_s;
    qint64 nowMs = 0;
    bool reLoggedIn = false;
    bool happened = false;
    std::function<void()> afterMeanwhile;
    IdleWatch watch{[this] { return nowMs; }, [] { return 1; },
                    [](std::function<void()> success) {
                        if (QVLocalLoginWndController::showLoginWithType(1, [] {})
                            == QVLocalLoginWndController::Result::LoggedIn)
                            success();
                    }};

    GatedSession()
    {
        QSettings().setValue(u"fda"_s, true);
        [&] { QVERIFY(ComplianceMode::switchOn()); }();
        QVUserManager::shareInstance()->reload();
        // Stored as the user dialogs leave them, with one digest made once for the suite:
        // a digest takes its time on purpose, and each row needs a fresh store.
        [&] {
            static const QString digest = PasswordDigest::hash(u"abc123"_s);
            QVERIFY(!digest.isEmpty());
            const QDateTime now = QDateTime::currentDateTime();
            const auto stored = [&](const QString &username, const QString &position, qint16 type, qint16 rights) {
                SystemUser user;
                user.username = username;
                user.name = username;
                user.position = position;
                user.password = digest;
                user.type = type;
                user.status = 0;
                user.authority = rights;
                user.initFlag = 1; // the password is the owner's own
                user.createTime = now;
                user.updatePassTime = now;
                return bool(LocalStore::shared().save(user));
            };
            QVERIFY(stored(u"admin001"_s, u"QA"_s, UserRights::kAdministrator, UserRights::kAllRights));
            QVERIFY(stored(u"operator1"_s, u"Ops"_s, UserRights::kOrdinaryUser, 0));
            QVERIFY(stored(u"opall1"_s, u"Ops"_s, UserRights::kOrdinaryUser, UserRights::kAllRights));
        }();
        logIn(actor);
        // The session a refused account leaves ends in the login, as the program's does.
        RightGate::setSessionEnd([] { QVLocalLoginWndController::showLoginWithType(1); });
    }
    ~GatedSession()
    {
        RightGate::setSessionEnd({});
        Constants::getInstance()->setCurrentUser(std::nullopt);
        Constants::getInstance()->setSignUser(std::nullopt);
    }

    static void logIn(const QString &username)
    {
        Constants::getInstance()->setCurrentUser(
            LocalStore::shared().findFirst<SystemUser>(u"username"_s, username).value);
    }

    // The action's question waits: meanwhile, either it waited longer than the idle time
    // and the key that answers it brings up the login first, where operator1 logs in; or
    // the acting account is locked or disabled by somebody else.
    void idleReLogin()
    {
        if (happened)
            return;
        happened = true;
        switch (meanwhile) {
        case Meanwhile::ReLogin:
            nowMs += 2 * 60 * 1000;
            reLoggedIn = watch.userActivity();
            happened = reLoggedIn;
            break;
        default:
            setAccountStatus(actor, statusOf(meanwhile));
            break;
        }
        if (afterMeanwhile)
            afterMeanwhile();
    }
};

// A user's row as SQLite holds it: each column's storage class and value.
QString rawUserRow(const QString &username)
{
    QString row;
    [&] {
        QVERIFY(LocalStore::shared().read([&](StoreContext &ctx) {
            QSqlQuery query(ctx.database());
            QVERIFY(query.exec(u"SELECT name FROM pragma_table_info('SystemUser')"_s));
            while (query.next()) {
                const QString column = query.value(0).toString();
                QSqlQuery value(ctx.database());
                value.prepare(u"SELECT typeof(\"%1\") || ':' || quote(\"%1\") FROM \"SystemUser\" WHERE \"username\" = ?"_s
                                  .arg(column));
                value.addBindValue(username);
                QVERIFY(value.exec() && value.next());
                row += column + u'=' + value.value(0).toString() + u'\n';
            }
        }));
    }();
    return row;
}

QStringList auditLines()
{
    QStringList lines;
    for (const UserLog &entry : LocalStore::shared().findAll<UserLog>().value)
        lines.append(u"%1 | %2 | %3"_s.arg(entry.username).arg(entry.opttype.value_or(-1)).arg(entry.detail));
    return lines;
}

// One gated action: how it starts, how its own dialogs are answered (alerts are confirmed),
// what it would change, and what it must show and leave in the trail when refused.
struct GatedAction
{
    std::function<void()> run;
    std::function<void(QVBaseWindowController &)> answer;
    std::function<QString()> state;
    std::function<void()> settle; // waits out work the action would have started
    QString refusal;
    QStringList trail; // entries after the re-login's own logout and login
    std::shared_ptr<void> keep;
    bool administratorsOnly = false; // acted on by admin001 alone
    bool rightGoverned = true;       // false: only the account can refuse it
    // How the trail names it when the account is refused: the operation and what it is.
    int operation = 0;
    QString what;
};

QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

// The history list with one reading of admin001 chosen.
GatedAction historyDelete()
{
    struct Objects
    {
        QVHistoryRightViewController panel;
        QVHistoryCenterViewController list;
    };
    auto objects = std::make_shared<Objects>();
    HistoryFixtures::storeUsb(u"SN-DEL"_s, QDateTime::currentDateTime().addSecs(-60));
    objects->list.setRightVC(&objects->panel);
    objects->list.resize(1200, 800);
    objects->list.show();
    [&] {
        QTRY_VERIFY_WITH_TIMEOUT(!objects->list.isLoading() && objects->list.datas().size() == 1,
                                 TestSupport::kPatienceMs);
    }();
    objects->list.tableView()->selectRow(0);
    GatedAction action;
    action.run = [objects] { objects->list.deleteRecord(); };
    action.state = [objects] {
        return u"%1 data sets, %2 listed"_s.arg(LocalStore::shared().count<DeviceLog>().value)
            .arg(objects->list.datas().size());
    };
    action.refusal = u"您没有删除数据权限"_s;
    action.operation = 21;
    action.what = u"删除记录"_s;
    action.keep = objects;
    return action;
}

// The parameter settings page of a connected logger, about to write a new trip text.
GatedAction settingsWrite()
{
    struct Objects
    {
        SimulatedUsbLogger logger{u"MirEX8TH"_s, SimulatedUsbLogger::imageFor(u"MirEX8TH"_s, 10)};
        SettingsPageRig rig;
    };
    auto objects = std::make_shared<Objects>();
    [&] { QVERIFY(objects->logger.open()); }();
    objects->logger.device().isConnecting = true;
    objects->rig.page.setDevice(objects->logger.devicePointer());
    objects->rig.usbBasic->generate = [](DeviceConfig &c) { c.TravelDesc = u"Frozen peas to Lyon"_s; };
    GatedAction action;
    action.run = [objects] { objects->rig.page.saveConfig(); };
    action.state = [objects] { return hex(objects->logger.logger().image().settings); };
    action.settle = [objects] { QTRY_VERIFY_WITH_TIMEOUT(!objects->rig.page.isSaving(), TestSupport::kPatienceMs); };
    action.refusal = u"用户operator1没有配置记录仪参数权限"_s;
    action.operation = 16;
    action.what = u"配置记录仪参数"_s;
    action.keep = objects;
    return action;
}

// The toolbar's settings button of a protected logger: the device password dialog waits,
// then its right password is typed.
struct WaitingPasswordDialog : DevicePasswordDialog
{
    GatedSession *session = nullptr;
    void showWithPassword(const std::optional<QString> &, std::function<void()> onRightPassword) override
    {
        session->idleReLogin();
        onRightPassword();
    }
};

GatedAction settingsPageAfterDevicePassword(GatedSession &session)
{
    struct Objects
    {
        std::shared_ptr<WaitingPasswordDialog> dialog = std::make_shared<WaitingPasswordDialog>();
        std::unique_ptr<ScopedShellServices> services;
        QVTopContainerViewController bar;
        QList<qint64> selected;
    };
    auto objects = std::make_shared<Objects>();
    objects->dialog->session = &session;
    ShellServices services = ShellServices::standIns();
    services.devicePasswordDialog = objects->dialog;
    objects->services = std::make_unique<ScopedShellServices>(services);
    objects->bar.setSelectCallback([raw = objects.get()](qint64 tag) { raw->selected.append(tag); });
    objects->bar.setPasswordCheck([] { return false; });
    objects->bar.setDevice(DeviceClasses::create(u"MirEX8TH"_s));
    objects->selected.clear();
    GatedAction action;
    action.run = [objects] {
        objects->bar.toolbarDidClick(objects->bar.buttonWithTag(QVTopContainerViewController::TagSetting));
    };
    action.state = [objects] {
        QStringList tags;
        for (qint64 tag : objects->selected)
            tags.append(QString::number(tag));
        return tags.join(u',');
    };
    action.refusal = u"用户operator1没有配置记录仪参数权限"_s;
    action.operation = 1;
    action.what = u"打开参数配置"_s;
    action.keep = objects;
    return action;
}

// A firmware image file for a connected logger that takes firmware.
GatedAction firmwareFromFile()
{
    struct Objects
    {
        SimulatedUsbLogger logger{u"Mirex5TH"_s, SimulatedUsbLogger::imageFor(u"Mirex5TH"_s, 10)};
        QTemporaryDir dir;
        QString path;
        FirmwareFileUpgrade upgrade;
    };
    auto objects = std::make_shared<Objects>();
    objects->logger.logger().setInstalledFirmware(QByteArray(100, '\x01'));
    [&] { QVERIFY(objects->logger.open()); }();
    objects->logger.device().isConnecting = true;
    objects->logger.device().config->protolVerNum = 54;
    objects->path = objects->dir.filePath(u"update.bin"_s);
    QFile file(objects->path);
    [&] { QVERIFY(file.open(QIODevice::WriteOnly) && file.write(QByteArray(1000, '\x05')) == 1000); }();
    file.close();
    objects->upgrade.setFileChooser([raw = objects.get()](QWidget *) { return raw->path; });
    GatedAction action;
    action.run = [objects] { objects->upgrade.run(nullptr, objects->logger.devicePointer()); };
    action.state = [objects] { return hex(objects->logger.logger().installedFirmware()); };
    action.settle = [objects] { QTRY_VERIFY_WITH_TIMEOUT(!objects->upgrade.isRunning(), TestSupport::kPatienceMs); };
    action.refusal = u"用户operator1没有配置记录仪参数权限"_s;
    action.operation = 27;
    action.what = u"固件升级"_s;
    action.keep = objects;
    return action;
}

// The notice of a newer firmware from the published list, answered with Upgrade.
GatedAction firmwareFromList()
{
    struct Objects
    {
        FirmwareUpgradeService service;
        DevicePtr logger = DeviceClasses::create(u"Mirex5TH"_s);
        bool flashShown = false;
    };
    auto objects = std::make_shared<Objects>();
    GatedAction action;
    action.run = [objects] {
        const QVariantMap detail{{u"version"_s, u"9.9"_s}, {u"date"_s, u"2026-01-01"_s}, {u"url"_s, QString()}};
        objects->service.showUpgradeNotice(nullptr, detail, [objects] {
            objects->service.showUpgradeDownload(nullptr, QString(), objects->logger);
        });
    };
    action.answer = [objects](QVBaseWindowController &window) {
        if (window.metaObject()->className() == QByteArray("QVFirmWareTipsVC")) {
            static_cast<QVDialogWindowController &>(window).defineButtonClick();
            return;
        }
        objects->flashShown = true;
        window.close();
    };
    action.state = [objects] { return objects->flashShown ? u"flash dialog shown"_s : QString(); };
    action.refusal = u"用户operator1没有配置记录仪参数权限"_s;
    action.operation = 27;
    action.what = u"固件升级"_s;
    action.keep = objects;
    return action;
}

// admin001 authorised as signer of a stored reading, with one meaning to choose.
GatedAction signing()
{
    const QString logid = HistoryFixtures::storeUsb(u"SN-SIGN"_s, QDateTime::currentDateTime().addSecs(-60));
    [] {
        QVERIFY(LocalStore::shared().saveAndWait([](StoreContext &ctx) {
            SignLabel meaning{{}, u"批准"_s, u"id-approve"_s};
            UserSign assignment{{}, u"admin001"_s, u"id-approve"_s, {}, {}};
            return ctx.save(meaning) && ctx.save(assignment);
        }));
    }();
    const SystemUser signer = *LocalStore::shared().findFirst<SystemUser>(u"username"_s, u"admin001"_s).value;
    Constants::getInstance()->setSignUser(signer);
    GatedAction action;
    action.run = [signer, logid] { QVSignListSelectWndController::showWithUser(signer, logid); };
    action.answer = [](QVBaseWindowController &window) {
        auto &dialog = static_cast<QVSignListSelectWndController &>(window);
        dialog.signTableView()->selectRow(0);
        dialog.defineButtonClick();
    };
    action.state = [] { return QString::number(LocalStore::shared().count<DeviceLabel>().value); };
    action.refusal = u"用户operator1没有签名数据权限"_s;
    action.operation = 19;
    action.trail = QStringList{
        u"operator1 | 28 | 用户operator1的操作被拒绝:签名数据(签名用户admin001),原因:用户operator1没有签名数据权限"_s,
        u"operator1 | 8 | 签名用户admin001退出登录"_s};
    return action;
}

// The audit-trail tab's export, its save dialog left open.
GatedAction auditTrailExport(GatedSession &session)
{
    struct Objects
    {
        QTemporaryDir dir;
        QVCRFLogRightVC panel;
        QVCFRLogViewController trail;
        ~Objects() { QVCFRLogViewController::setSavePathChooser({}); }
    };
    auto objects = std::make_shared<Objects>();
    [] { QVERIFY(Constants::addLog(u"admin001"_s, 7, 0, u"用户admin001登录成功"_s)); }();
    objects->trail.setRightVC(&objects->panel);
    objects->panel.loadViewIfNeeded();
    objects->trail.loadViewIfNeeded();
    objects->trail.refresh();
    const QString path = objects->dir.filePath(u"trail.pdf"_s);
    QVCFRLogViewController::setSavePathChooser([&session, path](QWidget *, const QString &) {
        session.idleReLogin();
        return std::optional<QString>(path);
    });
    GatedAction action;
    action.run = [objects] { objects->trail.exportLog(); };
    action.state = [path] { return QFileInfo::exists(path) ? u"written"_s : QString(); };
    action.refusal = u"用户operator1没有查看审计追踪权限"_s;
    action.operation = 25;
    action.what = u"导出数据"_s;
    action.keep = objects;
    return action;
}

// The compliance page as admin001 left it, every tab loaded, operator1 chosen in the tables.
std::shared_ptr<QVCFRViewController> compliancePage()
{
    SignLabel meaning{{}, u"批准"_s, u"id-approve"_s};
    [&] { QVERIFY(LocalStore::shared().save(meaning)); }();
    auto page = std::make_shared<QVCFRViewController>();
    page->resize(1200, 700);
    page->show();
    QCoreApplication::processEvents();
    for (QVBaseViewController *tab : page->centerTabs())
        tab->loadViewIfNeeded();
    for (QVBaseViewController *panel : page->rightPanels())
        panel->loadViewIfNeeded();
    qobject_cast<QVCFRUserViewController *>(page->centerTabs().at(ComplianceTabGate::Users))->tableView()->selectRow(1);
    auto *meanings = qobject_cast<QVCFRAttachViewController *>(page->centerTabs().at(ComplianceTabGate::SignMeanings));
    meanings->tableView()->selectRow(1);
    meanings->signTableView()->setCurrentRow(0);
    return page;
}

QString usersState()
{
    QStringList users;
    for (const SystemUser &user : LocalStore::shared().findAll<SystemUser>().value)
        users.append(u"%1 %2 %3 %4"_s.arg(user.username, user.position, user.password).arg(user.status.toString()));
    return users.join(u'\n');
}

QString meaningsState()
{
    QStringList meanings;
    for (const SignLabel &meaning : LocalStore::shared().findAll<SignLabel>().value)
        meanings.append(meaning.label);
    return meanings.join(u',');
}

GatedAction userAdministration(const QString &which)
{
    const std::shared_ptr<QVCFRViewController> page = compliancePage();
    const auto *panel = qobject_cast<QVUserAndLimitRightVC *>(page->rightPanels().at(ComplianceTabGate::Users));
    GatedAction action;
    action.keep = page;
    action.state = usersState;
    action.refusal = u"用户operator1没有修改用户权限"_s;
    action.administratorsOnly = true;
    if (which == u"reset") {
        action.run = panel->resetPwdButton()->clickCallback();
        action.operation = 6;
        action.what = u"修改密码"_s;
        return action;
    }
    action.operation = which == u"add" ? 2 : 3;
    action.what = which == u"add" ? u"新增用户"_s : u"编辑用户"_s;
    action.run = which == u"add" ? panel->addUserButton()->clickCallback() : panel->alterUserButton()->clickCallback();
    action.answer = [](QVBaseWindowController &window) {
        auto &dialog = static_cast<QVUserInfoDialogWndController &>(window);
        if (dialog.usernameTF()->isEnabled())
            dialog.usernameTF()->setText(u"intruder"_s);
        dialog.nameTF()->setText(u"In Truder"_s);
        dialog.positionTF()->setText(u"Boss"_s);
        dialog.passwordTF()->setText(u"pass12"_s);
        dialog.passwordConfirmTF()->setText(u"pass12"_s);
        dialog.defineButtonClick();
    };
    return action;
}

GatedAction signMeanings(const QString &which)
{
    const std::shared_ptr<QVCFRViewController> page = compliancePage();
    const auto *panel = qobject_cast<QVAttachRightVC *>(page->rightPanels().at(ComplianceTabGate::SignMeanings));
    GatedAction action;
    action.keep = page;
    action.state = meaningsState;
    action.refusal = u"用户operator1没有修改签注权限"_s;
    action.administratorsOnly = true;
    action.operation = which == u"add" ? 9 : 12;
    action.what = which == u"add" ? u"新增签注"_s : u"删除签注"_s;
    action.run = which == u"add" ? panel->addBtn()->clickCallback() : panel->delBtn()->clickCallback();
    action.answer = [](QVBaseWindowController &window) {
        auto &dialog = static_cast<QVSignLabelWndController &>(window);
        dialog.signLabel()->setText(u"审核"_s);
        dialog.defineButtonClick();
    };
    return action;
}

// The preferences page as admin001 left it: the page stays in the window until the shell
// switches away, and its Save must not work for operator1 meanwhile.
GatedAction preferencesSave(GatedSession &session)
{
    auto page = std::make_shared<QVSystemSettingViewController>();
    page->resize(1200, 700);
    page->loadViewIfNeeded();
    GatedAction action;
    action.run = [page, &session] {
        session.idleReLogin();
        page->rightVC()->saveButton()->clickCallback()();
    };
    action.state = [] {
        QSettings settings;
        QStringList values;
        for (const QString &key : settings.allKeys()) {
            if (key != u"lastusername")
                values.append(key + u'=' + settings.value(key).toString());
        }
        return values.join(u'\n');
    };
    action.refusal = u"用户operator1没有修改偏好设置权限"_s;
    action.operation = 15;
    action.what = u"修改系统设置"_s;
    action.keep = page;
    return action;
}

// ---- Actions no right governs: only the account refuses them. ----

// The compliance page as admin001 left it; the tab strip is clicked.
GatedAction tabSwitch(GatedSession &session, int tab, const QString &what)
{
    const std::shared_ptr<QVCFRViewController> page = compliancePage();
    GatedAction action;
    action.rightGoverned = false;
    action.run = [page, &session, tab] {
        session.idleReLogin();
        page->selectTab(tab);
    };
    action.state = [page] { return QString::number(page->rightTabVC()->selectedTabViewItemIndex()); };
    action.operation = 1;
    action.what = what;
    action.keep = page;
    return action;
}

// The signature authorisation, admin001 typing name and password as signer.
GatedAction signerAuthorisation()
{
    GatedAction action;
    action.rightGoverned = false;
    action.run = [] { QVGrantWndController::showWithDefineCallback([](const SystemUser &, bool, bool) {}); };
    action.answer = [](QVBaseWindowController &window) {
        auto &grant = static_cast<QVGrantWndController &>(window);
        grant.usernameField()->setText(u"admin001"_s);
        grant.passwordField()->setText(u"abc123"_s);
        grant.defineButtonClick();
    };
    action.state = [] {
        const std::optional<SystemUser> signer = Constants::getInstance()->signUser();
        return signer ? signer->username : QString();
    };
    action.operation = 19;
    action.what = u"签名数据"_s;
    return action;
}

// The device page's export of a reading, its save dialog left open.
GatedAction dataExport(GatedSession &session)
{
    struct Objects
    {
        QTemporaryDir dir;
        QVDeviceInfoDataBoardViewController graph;
        DeviceExportAction export_{&graph};
        ~Objects() { DeviceExportAction::setSavePathChooser({}); }
    };
    auto objects = std::make_shared<Objects>();
    const DevicePtr reading = HistoryFixtures::reading(u"MirEX8TH"_s, u"SN-EXP"_s, 0);
    objects->graph.resize(900, 500);
    objects->graph.setDevice(reading);
    objects->graph.setDeviceList({reading});
    const QString path = objects->dir.filePath(u"reading.csf"_s);
    DeviceExportAction::setSavePathChooser([&session, path](QWidget *, const QString &, ExportFormat) {
        session.idleReLogin();
        return std::optional<QString>(path);
    });
    GatedAction action;
    action.rightGoverned = false;
    action.run = [objects] { objects->export_.exportData(quint64(ExportFormat::Csf)); };
    action.state = [path] { return QFileInfo::exists(path) ? u"written"_s : QString(); };
    action.operation = 25;
    action.what = u"导出数据"_s;
    action.keep = objects;
    return action;
}

// The history list with one reading chosen, for its remark editor or an import.
struct HistoryList
{
    QTemporaryDir dir;
    QVHistoryRightViewController panel;
    QVHistoryCenterViewController list;
};

std::shared_ptr<HistoryList> historyList()
{
    auto objects = std::make_shared<HistoryList>();
    HistoryFixtures::storeUsb(u"SN-HIS"_s, QDateTime::currentDateTime().addSecs(-60));
    objects->list.setRightVC(&objects->panel);
    objects->list.resize(1200, 800);
    objects->list.show();
    [&] {
        QTRY_VERIFY_WITH_TIMEOUT(!objects->list.isLoading() && objects->list.datas().size() == 1,
                                 TestSupport::kPatienceMs);
    }();
    objects->list.tableView()->selectRow(0);
    return objects;
}

GatedAction remarkEdit()
{
    const std::shared_ptr<HistoryList> objects = historyList();
    GatedAction action;
    action.rightGoverned = false;
    action.run = [objects] { objects->list.editWMBackup(); };
    action.answer = [](QVBaseWindowController &window) {
        auto &editor = static_cast<QVCmmtVC &>(window);
        editor.cmt()->setText(u"checked"_s);
        editor.save();
    };
    action.state = [] {
        QStringList remarks;
        for (const DeviceLog &log : LocalStore::shared().findAll<DeviceLog>().value)
            remarks.append(log.comment);
        return remarks.join(u',');
    };
    action.operation = 18;
    action.what = u"保存数据"_s;
    action.keep = objects;
    return action;
}

// A data file chosen for import while the file chooser waits.
GatedAction dataImport(GatedSession &session)
{
    const std::shared_ptr<HistoryList> objects = historyList();
    const QString path = objects->dir.filePath(u"import.csf"_s);
    const DevicePtr reading = HistoryFixtures::reading(u"KQ51H"_s, u"IMP-1"_s, 0);
    [&] { QVERIFY(QVCommonFileCreator().exportCommonFile(path, *reading)); }();
    objects->list.setFileChooser([&session, path] {
        session.idleReLogin();
        return path;
    });
    GatedAction action;
    action.rightGoverned = false;
    action.run = [objects] { objects->list.importCommonFiles(); };
    action.state = [] { return QString::number(LocalStore::shared().count<DeviceLog>().value); };
    action.operation = 20;
    action.what = u"导入数据"_s;
    action.keep = objects;
    return action;
}

// The status panel of a connected, recording logger: stop or quick format, asked first.
GatedAction loggerAction(const QString &which)
{
    struct Objects
    {
        SimulatedUsbLogger sim{u"KQ11"_s, SimulatedUsbLogger::imageFor(u"KQ11"_s, 40)};
        QVDeviceInfoLeftViewController panel;
        ~Objects() { ConnectedLogger::setSource({}); }
    };
    auto objects = std::make_shared<Objects>();
    [&] {
        QVERIFY(objects->sim.open());
        objects->sim.device().isConnecting = true;
        objects->sim.device().identifier = u"sim-1"_s;
        QVERIFY(objects->sim.device().readData());
    }();
    const DevicePtr connected = objects->sim.devicePointer();
    connected->config->DeviceStatus = 7;
    ConnectedLogger::setSource([connected] { return connected; });
    objects->panel.setDevice(connected);
    GatedAction action;
    action.rightGoverned = false;
    const bool stop = which == u"stop";
    action.run = [objects, stop] { stop ? objects->panel.stopLog() : objects->panel.resetLog(); };
    action.state = [objects] {
        return u"stopped %1, %2 commits"_s.arg(objects->sim.logger().stopped()).arg(objects->sim.logger().commits());
    };
    action.operation = stop ? 16 : 24;
    action.what = stop ? u"配置记录仪参数"_s : u"快速重置"_s;
    action.keep = objects;
    return action;
}

// The acting user's own password change from the my-information tab.
GatedAction ownPasswordChange(GatedSession &session)
{
    GatedAction action;
    action.rightGoverned = false;
    action.run = [&session] {
        QVUpdatePasswordWndController::showWithUser(
            *LocalStore::shared().findFirst<SystemUser>(u"username"_s, session.actor).value, 1);
    };
    action.answer = [](QVBaseWindowController &window) {
        auto &dialog = static_cast<QVUpdatePasswordWndController &>(window);
        dialog.password1()->setText(u"abc123"_s);
        dialog.password2()->setText(u"new456"_s);
        dialog.password3()->setText(u"new456"_s);
        dialog.defineButtonClick();
    };
    action.state = usersState;
    action.operation = 6;
    action.what = u"修改密码"_s;
    return action;
}

} // namespace

Q_DECLARE_METATYPE(Meanwhile)

namespace {

const QStringList kRightGoverned{u"history delete"_s,
                                 u"logger settings write"_s,
                                 u"settings page after the device password"_s,
                                 u"firmware from a file"_s,
                                 u"firmware from the published list"_s,
                                 u"signing"_s,
                                 u"audit trail export"_s,
                                 u"user add"_s,
                                 u"user edit"_s,
                                 u"password reset"_s,
                                 u"sign meaning add"_s,
                                 u"sign meaning delete"_s,
                                 u"preferences save"_s};
// Governed by no right: only the account refuses them.
// Refused also for every form of a state another program may write.
const QStringList kEveryStateForm{u"signing"_s, u"signer authorisation"_s, u"remark edit"_s,
                                  u"own password change"_s};
const QStringList kAccountOnly{u"tab switch to the audit trail"_s,
                               u"tab switch to my information"_s,
                               u"signer authorisation"_s,
                               u"data export"_s,
                               u"remark edit"_s,
                               u"data import"_s,
                               u"logger stop"_s,
                               u"quick format"_s,
                               u"own password change"_s};

GatedAction gatedAction(const QString &action, GatedSession &session)
{
    if (action == u"history delete")
        return historyDelete();
    if (action == u"logger settings write")
        return settingsWrite();
    if (action == u"settings page after the device password")
        return settingsPageAfterDevicePassword(session);
    if (action == u"firmware from a file")
        return firmwareFromFile();
    if (action == u"firmware from the published list")
        return firmwareFromList();
    if (action == u"signing")
        return signing();
    if (action == u"audit trail export")
        return auditTrailExport(session);
    if (action == u"user add")
        return userAdministration(u"add"_s);
    if (action == u"user edit")
        return userAdministration(u"edit"_s);
    if (action == u"password reset")
        return userAdministration(u"reset"_s);
    if (action == u"sign meaning add")
        return signMeanings(u"add"_s);
    if (action == u"sign meaning delete")
        return signMeanings(u"delete"_s);
    if (action == u"preferences save")
        return preferencesSave(session);
    if (action == u"tab switch to the audit trail")
        return tabSwitch(session, ComplianceTabGate::AuditTrail, u"打开审计追踪"_s);
    if (action == u"tab switch to my information")
        return tabSwitch(session, ComplianceTabGate::MyInformation, u"打开我的信息"_s);
    if (action == u"signer authorisation")
        return signerAuthorisation();
    if (action == u"data export")
        return dataExport(session);
    if (action == u"remark edit")
        return remarkEdit();
    if (action == u"data import")
        return dataImport(session);
    if (action == u"logger stop")
        return loggerAction(u"stop"_s);
    if (action == u"quick format")
        return loggerAction(u"format"_s);
    return ownPasswordChange(session);
}

} // namespace

class TestGatedActions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void refusedAtTheMomentOfTheAction_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<Meanwhile>("meanwhile");
        for (const QString &action : kRightGoverned + kAccountOnly) {
            const QByteArray name = action.toUtf8();
            if (kRightGoverned.contains(action))
                QTest::newRow(name.constData()) << action << Meanwhile::ReLogin;
            QTest::addRow("%s, locked in between", name.constData()) << action << Meanwhile::Locked;
            QTest::addRow("%s, disabled in between", name.constData()) << action << Meanwhile::Disabled;
            QTest::addRow("%s, unknown state in between", name.constData()) << action << Meanwhile::Unknown;
            if (!kEveryStateForm.contains(action))
                continue;
            QTest::addRow("%s, 65536 in between", name.constData()) << action << Meanwhile::Wide0;
            QTest::addRow("%s, 65537 in between", name.constData()) << action << Meanwhile::Wide1;
            QTest::addRow("%s, a text state in between", name.constData()) << action << Meanwhile::Text;
            QTest::addRow("%s, a real state in between", name.constData()) << action << Meanwhile::Real;
        }
    }

    void refusedAtTheMomentOfTheAction()
    {
        QFETCH(QString, action);
        QFETCH(Meanwhile, meanwhile);
        GatedSession session;
        session.meanwhile = meanwhile;
        GatedAction gated = gatedAction(action, session);
        const bool accountRefused = meanwhile != Meanwhile::ReLogin;
        QStringList trail = gated.trail;
        QString loginRefusal;
        if (accountRefused) {
            // An ordinary user holding every right acts, unless only administrators may.
            session.actor = gated.administratorsOnly ? u"admin001"_s : u"opall1"_s;
            GatedSession::logIn(session.actor);
            const bool locked = meanwhile == Meanwhile::Locked;
            gated.refusal = (locked ? u"用户%1已被锁定,不能继续操作,请重新登录"_s
                                    : u"用户%1已被停用,不能继续操作,请重新登录"_s)
                                .arg(session.actor);
            loginRefusal = locked ? u"用户被锁定,不能登录,请与管理员联系"_s : u"用户已被停用,不能登录,请与管理员联系"_s;
            const QString reason = locked ? u"账户已被锁定"_s : u"账户已被停用"_s;
            // One entry for the refusal, of its own operation: who, what, why (the signing in
            // the trail of its data set, naming the signer). Then one for the end of the
            // session, written as it ends; nothing else is written in the account's name (the
            // signer's authorisation ends with the dialog, in nobody's), and the login refuses
            // the account as well.
            const QString what = action == u"signing" ? u"签名数据(签名用户admin001)"_s : gated.what;
            trail = QStringList{u"%1 | 28 | 用户%1的操作被拒绝:%2,原因:%3"_s.arg(session.actor, what, reason),
                                u"%1 | 29 | 用户%1被强制退出登录,原因:%2"_s.arg(session.actor, reason)};
            if (action == u"signing")
                trail += u" | 8 | 签名用户admin001退出登录"_s;
            trail += QStringList{u"System | 28 | 用户%1的操作被拒绝:登录,原因:%2"_s.arg(session.actor, reason),
                                 u"operator1 | 7 | 用户operator1登录成功"_s};
        }
        QString before = gated.state();
        // A lock or a disabling is a change of the users' state by somebody else: what the
        // action must leave as it was is the state after it, and the account's row exactly
        // as that program left it.
        QString actorRow;
        if (accountRefused)
            session.afterMeanwhile = [&] {
                before = gated.state();
                actorRow = rawUserRow(session.actor);
            };
        const qsizetype trailBefore = auditLines().size();

        QStringList alerts;
        {
            ScopedModalRunner runner([&](QVBaseWindowController &window) {
                if (auto *login = qobject_cast<QVLocalLoginWndController *>(&window)) {
                    // The account the session ended for tries to come back first.
                    if (accountRefused) {
                        login->userCombo()->setEditText(session.actor);
                        login->pwdTF()->setText(u"abc123"_s);
                        login->login();
                    }
                    login->userCombo()->setEditText(u"operator1"_s);
                    login->pwdTF()->setText(u"abc123"_s);
                    login->login();
                    return 0;
                }
                // The action's first window waits through the idle time.
                session.idleReLogin();
                if (auto *alert = qobject_cast<QVAlertWndController *>(&window)) {
                    alerts.append(alert->infoView()->text());
                    alert->defineButtonClick();
                } else if (gated.answer) {
                    gated.answer(window);
                } else {
                    window.close();
                }
                return 0;
            });
            gated.run();
            if (gated.settle)
                gated.settle();
        }

        QVERIFY(session.happened);
        // Either way the session ends with operator1 logged in: at the idle re-login, or at
        // the login that follows the refusal of an account that is not normal.
        QCOMPARE(Constants::getInstance()->currentUser()->username, u"operator1"_s);
        QVERIFY(!Constants::getInstance()->sessionEnded());
        QCOMPARE(alerts.count(gated.refusal), 1);
        const QStringList last = accountRefused ? QStringList{gated.refusal, loginRefusal} : QStringList{gated.refusal};
        QCOMPARE(alerts.mid(alerts.size() - last.size()), last);
        QCOMPARE(gated.state(), before);
        if (accountRefused)
            QCOMPARE(rawUserRow(session.actor), actorRow);
        const QStringList written = auditLines().mid(trailBefore);
        if (!accountRefused) {
            QCOMPARE(written, QStringList({u"admin001 | 8 | 用户admin001退出登录"_s, u"operator1 | 7 | 用户operator1登录成功"_s})
                                  + trail);
        } else {
            QCOMPARE(written.join(u'\n'), trail.join(u'\n'));
        }
    }

    // A session ended by a refusal has its logout: when the program is then left, at the
    // login or by closing it, the account is not logged out a second time.
    void endedSessionIsLoggedOutOnce()
    {
        GatedSession session;
        session.actor = u"opall1"_s;
        GatedSession::logIn(session.actor);
        setAccountStatus(session.actor, 2);
        int logins = 0;
        RightGate::setSessionEnd([&logins] { ++logins; });
        // The session ends with the refusal: its forced logout is in the trail while the
        // refusal is still being shown.
        QList<qsizetype> endedWhileShown;
        {
            ScopedModalRunner runner([&endedWhileShown](QVBaseWindowController &window) {
                endedWhileShown.append(auditLines().filter(u" | 29 | "_s).size());
                window.close();
                return 0;
            });
            QVERIFY(RightGate::refusedAccount({19, 1}));
            // Work that went on behind the login is refused as well, without a second end.
            QVERIFY(RightGate::refusedAccount({25, 1}));
        }
        QCOMPARE(logins, 1);
        QCOMPARE(endedWhileShown, (QList<qsizetype>{1, 1}));
        QVERIFY(Constants::getInstance()->sessionEnded());
        QVAppDelegate::Hooks hooks;
        hooks.closeStore = [] {};
        QVAppDelegate(hooks).applicationWillTerminate();
        QCOMPARE(auditLines().filter(u"opall1 | "_s),
                 (QStringList{u"opall1 | 28 | 用户opall1的操作被拒绝:签名数据,原因:账户已被停用"_s,
                              u"opall1 | 29 | 用户opall1被强制退出登录,原因:账户已被停用"_s,
                              u"opall1 | 28 | 用户opall1的操作被拒绝:导出数据,原因:账户已被停用"_s}));
        QVERIFY(auditLines().filter(u" | 8 | "_s).isEmpty());
    }
};

CORVANE_TEST_MAIN(TestGatedActions)
#include "tst_gatedactions.moc"
