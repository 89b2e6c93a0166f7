// Accounts written meanwhile by another program sharing the store, walked in the real main
// window: accounts_walk <folder> <suffix>.
//
// The store is changed behind the program's back by the sqlite3 shell, as another program
// would change it: the only administrator admin001 without a state and with a failed-login
// time in a form this program cannot read, operator1 with a failed-login count 'zz', operator2
// disabled, operator4 of type 65536 (which a 16-bit reading took for 0, an administrator). At
// the login operator2 is refused (its account is disabled), operator4 is refused (its type
// cannot be read), operator1's wrong password locks it at once and says that its count could
// not be read, and admin001 logs in. The users tab shows admin001 normal, operator1 locked,
// operator2 disabled, operator4's type as one that cannot be read.
// operator3 is disabled while the tab shows it normal; Lock says so and writes nothing, and
// the tab then shows it disabled. The audit trail lists the refusals, the failure and the
// lock. At the idle re-login the administrator's count is '' again: a wrong password starts
// the wait, and the next attempt is told to wait.
//
// Pictures: accounts-<step>-<suffix>.png. Run it under Xvfb with sqlite3 on the path; the
// interface language follows LANGUAGE, the size the screen.

#include "app/mainwindow/QVMainViewController.h"
#include "app/mainwindow/QVMainWindowManager.h"
#include "app/startup/InstalledServices.h"
#include "app/toolbar/QVTopContainerViewController.h"
#include "devices/DeviceLayer.h"
#include "foundation/ComplianceMode.h"
#include "foundation/Constants.h"
#include "foundation/QVUserManager.h"
#include "foundation/store/LocalStore.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "frame/compliance/ComplianceAccounts.h"
#include "frame/services/ShellServices.h"
#include "pages/compliance/ComplianceTabGate.h"
#include "pages/compliance/QVCFRViewController.h"
#include "pages/compliance/tabs/QVCFRUserViewController.h"
#include "pages/compliance/tabs/QVUserAndLimitRightVC.h"
#include "pages/compliance/windows/QVLocalLoginWndController.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVComboBox.h"
#include "toolkit/QVCustomButton.h"
#include "toolkit/QVTableView.h"
#include "toolkit/QVVerticalSecureTextField.h"
#include "app/compliance/screenshots/ComplianceWalk.h"
#include "support/StoreTestProfile.h"
#include "support/TestSupport.h"
#include "support/WalkArguments.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QLabel>
#include <QProcess>
#include <QTest>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Runs `sql` on the store file with the sqlite3 shell, as another program would.
bool otherProgram(const QString &store, const QString &sql)
{
    QProcess shell;
    shell.start(u"sqlite3"_s, {u"-cmd"_s, u".timeout 10000"_s, store, sql});
    if (!shell.waitForFinished(TestSupport::kPatienceMs) || shell.exitCode() != 0) {
        qWarning("sqlite3 failed: %s", shell.readAllStandardError().constData());
        return false;
    }
    return true;
}

// The tables of `tab` scrolled sideways to column `column` (the states, the operation and
// details), which a low screen shows only by scrolling.
void scrollTo(QWidget *tab, int column)
{
    for (QTableView *table : tab->findChildren<QTableView *>()) {
        table->horizontalScrollBar()->setValue(table->horizontalScrollMode() == QAbstractItemView::ScrollPerItem
                                                   ? column
                                                   : table->horizontalHeader()->sectionPosition(column));
    }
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
    StoreTestProfile profile;
    if (!ComplianceMode::switchOn() || !ComplianceWalk::addAccounts()
        || !ComplianceAccounts::addUser({u"operator2"_s, u"Cy Operator"_s, u"Lab"_s, u"abc123"_s}, 1)
        || !ComplianceAccounts::addUser({u"operator3"_s, u"Di Operator"_s, u"Lab"_s, u"abc123"_s}, 1)
        || !ComplianceAccounts::addUser({u"operator4"_s, u"Ed Operator"_s, u"Lab"_s, u"abc123"_s}, 1)) {
        qWarning("the compliance users could not be stored");
        return 1;
    }
    for (const QString &name : {u"operator1"_s, u"operator2"_s, u"operator3"_s, u"operator4"_s}) {
        if (!ComplianceAccounts::changeOwnPassword(name, u"abc123"_s))
            return 1;
    }
    const QString store = profile.storePath();
    if (!otherProgram(store, u"UPDATE SystemUser SET status = NULL, lastFailedLogin = 'x' WHERE username = 'admin001';"
                              "UPDATE SystemUser SET failedLogins = 'zz' WHERE username = 'operator1';"
                              "UPDATE SystemUser SET status = 2 WHERE username = 'operator2';"
                              "UPDATE SystemUser SET type = 65536 WHERE username = 'operator4';"_s))
        return 1;

    // Four tries per window: two refused accounts and a wrong password leave one for admin001.
    if (!QVUserManager::shareInstance()->setTryLoginCount(4))
        return 1;
    ComplianceWalk::Camera camera(arguments->folder, u"accounts"_s, arguments->suffix);
    QStringList alerts;
    int logins = 0;
    ScopedModalRunner runner([&](QVBaseWindowController &window) {
        if (auto *login = qobject_cast<QVLocalLoginWndController *>(&window)) {
            window.open();
            const auto attempt = [&](const QString &name, const QString &password) {
                login->userCombo()->setEditText(name);
                login->pwdTF()->setText(password);
                login->login();
            };
            if (logins++ == 0) {
                attempt(u"operator2"_s, u"abc123"_s);
                attempt(u"operator4"_s, u"abc123"_s);
                attempt(u"operator1"_s, u"wrong12"_s);
                login->userCombo()->setEditText(u"admin001"_s);
                login->pwdTF()->setText(u"abc123"_s);
                camera.shoot(u"login"_s);
                login->login();
            } else {
                attempt(u"admin001"_s, u"wrong12"_s);
                attempt(u"admin001"_s, u"abc123"_s);
                login->exitProgram();
            }
            return 0;
        }
        if (auto *alert = qobject_cast<QVAlertWndController *>(&window)) {
            alerts.append(alert->infoView()->text());
            window.open();
            const QStringList steps{u"login-disabled"_s, u"login-type"_s,    u"login-locked"_s,
                                    u"lock-disabled"_s,  u"relogin-wrong"_s, u"relogin-wait"_s};
            camera.shoot(steps.value(alerts.size() - 1, u"alert-%1"_s.arg(alerts.size())));
            alert->defineButtonClick();
            return 0;
        }
        window.close();
        return 0;
    });

    ComplianceWalk::LoggerWindow shown;
    QVMainViewController *main = shown.main;
    if (QVLocalLoginWndController::showLoginWithType(0, [] {}) != QVLocalLoginWndController::Result::LoggedIn) {
        qWarning("admin001 could not log in: %s", qPrintable(alerts.join(u" / "_s)));
        return 1;
    }
    QVTopContainerViewController *toolbar = main->topContainerVC();
    auto *compliance = main->findChild<QVCFRViewController *>();
    toolbar->toolbarDidClick(toolbar->buttonWithTag(QVTopContainerViewController::TagCompliance));
    compliance->selectTab(ComplianceTabGate::Users);
    auto *users = qobject_cast<QVCFRUserViewController *>(compliance->centerTabs().at(ComplianceTabGate::Users));
    auto *panel = qobject_cast<QVUserAndLimitRightVC *>(compliance->rightPanels().at(ComplianceTabGate::Users));
    if (!users || !panel)
        return 1;
    camera.shoot(u"users"_s);
    scrollTo(users, 3);
    camera.shoot(u"users-states"_s);
    for (int row = 0; row < users->userList().size(); ++row) {
        if (users->userList().at(row).username == u"operator3")
            users->tableView()->selectRow(row);
    }
    camera.shoot(u"users-operator3"_s);
    if (!otherProgram(store, u"UPDATE SystemUser SET status = 2 WHERE username = 'operator3';"_s))
        return 1;
    panel->lockUserButton()->click();
    scrollTo(users, 3);
    camera.shoot(u"users-after"_s);
    compliance->selectTab(ComplianceTabGate::AuditTrail);
    camera.shoot(u"trail"_s);
    scrollTo(compliance->centerTabs().at(ComplianceTabGate::AuditTrail), 3);
    camera.shoot(u"trail-details"_s);

    if (!otherProgram(store, u"UPDATE SystemUser SET failedLogins = '' WHERE username = 'admin001';"_s))
        return 1;
    ShellServices::shared().localLogin->showLoginWithType(1, [] {});

    for (const QString &alert : std::as_const(alerts))
        std::printf("alert: %s\n", qPrintable(alert));
    const QStringList expected{localizedString(u"用户已被停用,不能登录,请与管理员联系"_s),
                               localizedString(u"用户类型无法读取,不能登录,请与管理员联系"_s),
                               localizedString(u"无法读取密码错误次数,用户已被锁定,请与管理员联系"_s),
                               localizedFormat(u"用户%@已被停用,不能锁定"_s, {u"operator3"_s})};
    const bool ok = alerts.mid(0, 4) == expected && alerts.size() == 6;
    if (!ok)
        qWarning("the walk did not go as expected");
    QVMainWindowManager::shareInstance().releaseMainWindow();
    return ok && camera.ok() ? 0 : 1;
}
