// A deletion across an idle re-login, walked in the real main window: rights_walk <folder> <suffix>.
//
// admin001 reads a simulated HID logger (the reading is stored), chooses the reading on the
// history page and presses Delete. The question stays open; the session goes idle and
// operator1, who holds no right, logs in at the re-login and answers the question. The
// deletion is refused with the usual message and the reading stays in the list and the store.
//
// With RIGHTS_WALK_LOCKED=1, opall1 (an ordinary user holding every right) presses Delete
// instead, and while the question is open an administrator of another program on the same
// store locks opall1. The answer is refused because the account is locked, the login comes
// up again, operator1 logs in, and the reading stays.
//
// Pictures: rights-<step>-<suffix>.png (rights-locked-<step>-<suffix>.png with the lock). Run
// it under Xvfb; the interface language follows LANGUAGE, the size the screen.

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
#include "pages/compliance/windows/QVLocalLoginWndController.h"
#include "pages/devicesetting/dialogs/QVDevicePasswordWndController.h"
#include "pages/history/QVHistoryViewController.h"
#include "pages/history/list/QVHistoryCenterViewController.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVComboBox.h"
#include "toolkit/QVTableView.h"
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

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const std::optional<WalkArguments> arguments = walkArguments(argc, argv);
    if (!arguments)
        return 2;
    TestSupport::initTestApplication();
    installDeviceLayerHooks();
    installRealServices();
    const bool locked = qgetenv("RIGHTS_WALK_LOCKED") == "1";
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
    Constants::getInstance()->setCurrentUser(LocalStore::shared().findFirst<SystemUser>(u"username"_s, actor).value);

    ComplianceWalk::Camera camera(arguments->folder, locked ? u"rights-locked"_s : u"rights"_s, arguments->suffix);
    ComplianceWalk::FinishedLogger logger;
    QStringList alerts;
    bool questionAnswered = false;
    ScopedModalRunner runner([&](QVBaseWindowController &window) {
        if (auto *password = qobject_cast<QVDevicePasswordWndController *>(&window)) {
            password->psdTF()->setText(u"246810"_s);
            password->defineButtonClick();
            return 0;
        }
        if (auto *login = qobject_cast<QVLocalLoginWndController *>(&window)) {
            window.open();
            login->userCombo()->setEditText(u"operator1"_s);
            login->pwdTF()->setText(u"abc123"_s);
            camera.shoot(u"relogin"_s);
            login->login();
            return 0;
        }
        if (auto *alert = qobject_cast<QVAlertWndController *>(&window)) {
            alerts.append(alert->infoView()->text());
            window.open();
            if (!questionAnswered && locked) {
                // The question waits while another program's administrator locks opall1.
                questionAnswered = true;
                camera.shoot(u"delete-question"_s);
                if (!ComplianceAccounts::lockOrdinaryUser(u"opall1"_s).value)
                    qWarning("opall1 could not be locked");
            } else if (!questionAnswered) {
                // The question waits while the session goes idle; the key that answers it
                // brings up the re-login first.
                questionAnswered = true;
                camera.shoot(u"delete-question"_s);
                ShellServices::shared().localLogin->showLoginWithType(1, [] {});
                camera.shoot(u"question-after-relogin"_s);
            } else {
                camera.shoot(u"delete-refused"_s);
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
    toolbar->toolbarDidClick(toolbar->buttonWithTag(QVTopContainerViewController::TagHistory));
    QVHistoryCenterViewController *list = history->centerVC();
    if (!QTest::qWaitFor([&] { return list->datas().size() == 1; }, 10000))
        return 1;
    list->tableView()->selectRow(0);
    camera.shoot(u"history-chosen"_s);
    list->deleteRecord();
    camera.shoot(u"history-after"_s);
    if (locked)
        std::printf("refusal: %s\n", qPrintable(alerts.value(1)));

    bool ok = true;
    const std::optional<SystemUser> now = Constants::getInstance()->currentUser();
    if (!now || now->username != u"operator1") {
        qWarning("the re-login did not happen");
        ok = false;
    }
    if (alerts.size() != 2 || LocalStore::shared().count<DeviceLog>().value != 1 || list->datas().size() != 1) {
        qWarning("the deletion was not refused: %s", qPrintable(alerts.join(u" / "_s)));
        ok = false;
    }
    QVMainWindowManager::shareInstance().releaseMainWindow();
    return ok && camera.ok() ? 0 : 1;
}
