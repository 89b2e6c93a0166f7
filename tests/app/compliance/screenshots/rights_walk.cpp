// A deletion across an idle re-login, walked in the real main window: rights_walk <folder> <suffix>.
//
// admin001 reads a simulated HID logger (the reading is stored), chooses the reading on the
// history page and presses Delete. The question stays open; the session goes idle and
// operator1, who holds no right, logs in at the re-login and answers the question. The
// deletion is refused with the usual message and the reading stays in the list and the store.
//
// With RIGHTS_WALK_LOCKED set, opall1 (an ordinary user holding every right) acts instead,
// and an administrator of another program on the same store changes opall1's account while
// the action waits: with "1" opall1 presses Delete and is locked while the question is open;
// with "tab" opall1 is disabled and then clicks the audit-trail tab of the compliance page;
// with "sign" opall1 opens the stored reading, and is put in a state this program does not
// know while the signature authorisation is open. The action is refused because of the
// account, the login comes up, opall1 tries to log in again and is refused there too, and
// admin001 logs in and opens the audit trail, which shows the refusal, the end of opall1's
// session and the refused login. The reading stays, unsigned.
//
// Pictures: rights-<step>-<suffix>.png (rights-locked-<step>-<suffix>.png,
// rights-tab-<step>-<suffix>.png, rights-sign-<step>-<suffix>.png with the account changed).
// Run it under Xvfb; the interface language follows LANGUAGE, the size the screen.

#include "app/mainwindow/QVMainViewController.h"
#include "app/mainwindow/QVMainWindowManager.h"
#include "app/startup/InstalledServices.h"
#include "app/toolbar/QVTopContainerViewController.h"
#include "devices/DeviceLayer.h"
#include "foundation/ComplianceMode.h"
#include "foundation/Constants.h"
#include "foundation/UserRights.h"
#include "foundation/store/LocalStore.h"
#include "frame/compliance/ComplianceAccounts.h"
#include "frame/services/ShellServices.h"
#include "pages/compliance/ComplianceTabGate.h"
#include "pages/compliance/QVCFRViewController.h"
#include "pages/compliance/signing/QVGrantWndController.h"
#include "pages/compliance/windows/QVLocalLoginWndController.h"
#include "pages/devicepage/QVDeviceInfoViewController.h"
#include "pages/devicesetting/dialogs/QVDevicePasswordWndController.h"
#include "pages/history/QVHistoryViewController.h"
#include "pages/history/list/QVHistoryCenterViewController.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVComboBox.h"
#include "toolkit/QVTableView.h"
#include "toolkit/QVTextField.h"
#include "toolkit/QVVerticalSecureTextField.h"
#include "app/compliance/screenshots/ComplianceWalk.h"
#include "support/StoreTestProfile.h"
#include "support/TestSupport.h"
#include "support/WalkArguments.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSettings>
#include <QTest>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// What another program's administrator does to opall1's account.
bool setStatus(qint16 status)
{
    return bool(LocalStore::shared().saveAndWait([status](StoreContext &ctx) {
        std::optional<SystemUser> user = ctx.findFirst<SystemUser>(u"username"_s, u"opall1"_s);
        if (!user)
            return false;
        user->status = status;
        return ctx.save(*user);
    }));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const std::optional<WalkArguments> arguments = walkArguments(argc, argv);
    if (!arguments)
        return 2;
    TestSupport::initTestApplication();
    installDeviceLayerHooks();
    installRealServices();
    const QByteArray mode = qgetenv("RIGHTS_WALK_LOCKED");
    const bool locked = !mode.isEmpty();
    const bool deleting = !locked || mode == "1";
    StoreTestProfile profile;
    if (!ComplianceMode::switchOn() || !ComplianceWalk::addAccounts()
        || !ComplianceAccounts::changeOwnPassword(u"operator1"_s, u"abc123"_s)
        || !ComplianceAccounts::addUser({u"opall1"_s, u"Cy Operator"_s, u"Ops"_s, u"abc123"_s}, 1)) {
        qWarning("the compliance users could not be stored");
        return 1;
    }
    SystemUser all = ComplianceAccounts::changeOwnPassword(u"opall1"_s, u"abc123"_s).value;
    all.authority = UserRights::kAllRights;
    if (!LocalStore::shared().save(all)) {
        qWarning("the rights of opall1 could not be stored");
        return 1;
    }
    const QString actor = locked ? u"opall1"_s : u"admin001"_s;
    // Whoever logs in after the refusal: the administrator, who then reads the trail.
    const QString next = locked ? u"admin001"_s : u"operator1"_s;
    Constants::getInstance()->setCurrentUser(LocalStore::shared().findFirst<SystemUser>(u"username"_s, actor).value);

    const QString prefix = !locked ? u"rights"_s
        : mode == "tab"            ? u"rights-tab"_s
        : mode == "sign"           ? u"rights-sign"_s
                                   : u"rights-locked"_s;
    ComplianceWalk::Camera camera(arguments->folder, prefix, arguments->suffix);
    ComplianceWalk::FinishedLogger logger;
    QStringList alerts;
    bool questionAnswered = false;
    bool acting = false;
    bool loginTried = false;
    ScopedModalRunner runner([&](QVBaseWindowController &window) {
        if (auto *password = qobject_cast<QVDevicePasswordWndController *>(&window)) {
            password->psdTF()->setText(u"246810"_s);
            password->defineButtonClick();
            return 0;
        }
        if (auto *login = qobject_cast<QVLocalLoginWndController *>(&window)) {
            window.open();
            if (locked && !loginTried) {
                // The account whose session ended tries to come back.
                loginTried = true;
                login->userCombo()->setEditText(actor);
                login->pwdTF()->setText(u"abc123"_s);
                login->login();
            }
            login->userCombo()->setEditText(next);
            login->pwdTF()->setText(u"abc123"_s);
            camera.shoot(u"relogin"_s);
            login->login();
            return 0;
        }
        if (auto *grant = qobject_cast<QVGrantWndController *>(&window)) {
            window.open();
            grant->usernameField()->setText(u"admin001"_s);
            grant->passwordField()->setText(u"abc123"_s);
            camera.shoot(u"authorisation"_s);
            // The authorisation waits while another program's administrator changes opall1
            // to a state this program does not know.
            if (!setStatus(-7))
                qWarning("the state of opall1 could not be changed");
            grant->defineButtonClick();
            return 0;
        }
        if (auto *alert = qobject_cast<QVAlertWndController *>(&window)) {
            alerts.append(alert->infoView()->text());
            window.open();
            if (!acting) {
                // Not part of the walk (the reading's own messages).
            } else if (loginTried && alerts.size() > 1) {
                camera.shoot(u"login-refused"_s);
            } else if (deleting && !questionAnswered && locked) {
                // The question waits while another program's administrator locks opall1.
                questionAnswered = true;
                camera.shoot(u"delete-question"_s);
                if (ComplianceAccounts::lockOrdinaryUser(u"opall1"_s).value != ComplianceAccounts::StateChange::Done)
                    qWarning("opall1 could not be locked");
            } else if (deleting && !questionAnswered) {
                // The question waits while the session goes idle; the key that answers it
                // brings up the re-login first.
                questionAnswered = true;
                camera.shoot(u"delete-question"_s);
                ShellServices::shared().localLogin->showLoginWithType(1, [] {});
                camera.shoot(u"question-after-relogin"_s);
            } else {
                camera.shoot(deleting ? u"delete-refused"_s : u"refused"_s);
            }
            alert->defineButtonClick();
            return 0;
        }
        window.close();
        return 0;
    });

    ComplianceWalk::LoggerWindow shown;
    if (!shown.plugInAndStore())
        return 1;
    QVMainViewController *main = shown.main;

    auto *history = main->findChild<QVHistoryViewController *>();
    QVTopContainerViewController *toolbar = main->topContainerVC();
    auto *compliance = main->findChild<QVCFRViewController *>();
    QVHistoryCenterViewController *list = history->centerVC();
    acting = true;
    if (mode == "tab") {
        toolbar->toolbarDidClick(toolbar->buttonWithTag(QVTopContainerViewController::TagCompliance));
        camera.shoot(u"compliance"_s);
        if (!setStatus(2))
            qWarning("opall1 could not be disabled");
        compliance->selectTab(ComplianceTabGate::AuditTrail);
    } else {
        toolbar->toolbarDidClick(toolbar->buttonWithTag(QVTopContainerViewController::TagHistory));
        if (!QTest::qWaitFor([&] { return list->datas().size() == 1; }, 10000))
            return 1;
        list->tableView()->selectRow(0);
        camera.shoot(u"history-chosen"_s);
        if (mode == "sign") {
            list->showDetails();
            if (!QTest::qWaitFor([&] { return history->deviceInfoVC() != nullptr; }, TestSupport::kPatienceMs))
                return 1;
            QVDeviceInfoViewController *page = history->deviceInfoVC();
            if (!QTest::qWaitFor([&] { return page->isSupportSign(); }, TestSupport::kPatienceMs)) {
                qWarning("signing is not offered for the stored data set");
                return 1;
            }
            page->signData();
        } else {
            list->deleteRecord();
            camera.shoot(u"history-after"_s);
        }
    }
    acting = false;
    if (locked) {
        std::printf("refusal: %s\n", qPrintable(alerts.value(deleting ? 1 : 0)));
        // The trail afterwards, as the administrator reads it.
        toolbar->toolbarDidClick(toolbar->buttonWithTag(QVTopContainerViewController::TagCompliance));
        compliance->selectTab(ComplianceTabGate::AuditTrail);
        camera.shoot(u"trail"_s);
    }

    bool ok = true;
    const std::optional<SystemUser> now = Constants::getInstance()->currentUser();
    if (!now || now->username != next) {
        qWarning("the re-login did not happen");
        ok = false;
    }
    const qsizetype expectedAlerts = (deleting ? 2 : 1) + (locked ? 1 : 0);
    if (alerts.size() != expectedAlerts || LocalStore::shared().count<DeviceLog>().value != 1
        || LocalStore::shared().count<DeviceLabel>().value != 0) {
        qWarning("the action was not refused: %s", qPrintable(alerts.join(u" / "_s)));
        ok = false;
    }
    QVMainWindowManager::shareInstance().releaseMainWindow();
    return ok && camera.ok() ? 0 : 1;
}
