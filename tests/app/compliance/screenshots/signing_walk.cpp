// Signing walked in the real main window: signing_walk <folder> <suffix> switches the
// compliance mode on with an administrator logged in and an ordinary user who may sign,
// reads a simulated HID logger, opens the stored data set from the history page and signs it
// as that user through the authorisation and signing dialogs, taking a picture of the screen
// at each step (signing-<step>-<suffix>.png) and of the signatures tab at the end. Run it
// under Xvfb; the interface language follows LANGUAGE, the size the screen.
//
// With SIGNING_WALK_UNSEEN=1 the signer's full name and first meaning are as an earlier build
// could store them, with a direction override ("\u202EaM oB", "\u202EevorppA" beside
// "Approve"): the signing dialog and the list show the override as its code.

#include "app/mainwindow/QVMainViewController.h"
#include "app/mainwindow/QVMainWindowManager.h"
#include "app/startup/InstalledServices.h"
#include "app/toolbar/QVTopContainerViewController.h"
#include "devices/DeviceLayer.h"
#include "devices/usb/UsbDevice.h"
#include "foundation/Constants.h"
#include "foundation/QVUserManager.h"
#include "foundation/store/LocalStore.h"
#include "frame/compliance/ComplianceAccounts.h"
#include "frame/operator/QVCenterContainerViewController.h"
#include "pages/compliance/signing/QVGrantWndController.h"
#include "pages/compliance/signing/QVSignListSelectWndController.h"
#include "pages/devicepage/QVDeviceInfoViewController.h"
#include "pages/devicesetting/dialogs/QVDevicePasswordWndController.h"
#include "pages/history/QVHistoryViewController.h"
#include "pages/history/list/QVHistoryCenterViewController.h"
#include "toolkit/PZTabView.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVTableView.h"
#include "toolkit/QVTextField.h"
#include "toolkit/QVVerticalSecureTextField.h"
#include "app/compliance/screenshots/ComplianceWalk.h"
#include "support/RecordingSleeper.h"
#include "support/StoreTestProfile.h"
#include "support/TestSupport.h"
#include "support/Waits.h"
#include "support/simulator/HidLoggerSimulator.h"
#include "support/simulator/SimulatedUsbLogger.h"
#include "support/WalkArguments.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSettings>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

bool prepareCompliance()
{
    if (!ComplianceWalk::addAccounts())
        return false;
    const StoreResult saved = LocalStore::shared().saveAndWait([](StoreContext &ctx) {
        std::optional<SystemUser> user = ctx.findFirst<SystemUser>(u"username"_s, u"operator1"_s);
        if (!user)
            return false;
        user->initFlag = 1;
        user->authority = 2;
        if (qEnvironmentVariableIntValue("SIGNING_WALK_UNSEEN") == 1) {
            user->name = u"\u202EaM oB"_s;
            SignLabel reversed{{}, u"\u202EevorppA"_s, u"id-reversed"_s};
            SignLabel approve{{}, u"Approve"_s, u"id-approve-en"_s};
            UserSign first{{}, u"operator1"_s, u"id-reversed"_s, {}, {}};
            UserSign second{{}, u"operator1"_s, u"id-approve-en"_s, {}, {}};
            if (!ctx.save(reversed) || !ctx.save(approve) || !ctx.save(first) || !ctx.save(second))
                return false;
        }
        SignLabel approve{{}, u"批准"_s, u"id-approve"_s};
        SignLabel review{{}, u"审核"_s, u"id-review"_s};
        UserSign first{{}, u"operator1"_s, u"id-approve"_s, {}, {}};
        UserSign second{{}, u"operator1"_s, u"id-review"_s, {}, {}};
        return ctx.save(*user) && ctx.save(approve) && ctx.save(review) && ctx.save(first) && ctx.save(second);
    });
    if (!saved)
        return false;
    Constants::getInstance()->setCurrentUser(
        LocalStore::shared().findFirst<SystemUser>(u"username"_s, u"admin001"_s).value);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const std::optional<WalkArguments> arguments = walkArguments(argc, argv);
    if (!arguments)
        return 2;
    const QString &folder = arguments->folder;
    const QString &suffix = arguments->suffix;
    TestSupport::initTestApplication();
    installDeviceLayerHooks();
    installRealServices();
    StoreTestProfile profile;
    if (!prepareCompliance()) {
        qWarning("the compliance users could not be stored");
        return 1;
    }

    bool ok = true;
    ComplianceWalk::Camera camera(folder, u"signing"_s, suffix);
    auto shoot = [&](const QString &step) { camera.shoot(step); };

    ComplianceWalk::FinishedLogger logger;
    bool signing = false;
    ScopedModalRunner runner([&](QVBaseWindowController &window) {
        if (auto *password = qobject_cast<QVDevicePasswordWndController *>(&window)) {
            password->psdTF()->setText(u"246810"_s);
            password->defineButtonClick();
            return 0;
        }
        if (!signing) {
            if (auto *alert = qobject_cast<QVAlertWndController *>(&window))
                alert->defineButtonClick();
            return 0;
        }
        window.open();
        if (auto *grant = qobject_cast<QVGrantWndController *>(&window)) {
            grant->usernameField()->setText(u"operator1"_s);
            grant->passwordField()->setText(u"abc123"_s);
            shoot(u"authorisation"_s);
            grant->defineButtonClick();
        } else if (auto *select = qobject_cast<QVSignListSelectWndController *>(&window)) {
            select->signTableView()->selectRow(0);
            shoot(u"meaning"_s);
            select->defineButtonClick();
        } else if (auto *alert = qobject_cast<QVAlertWndController *>(&window)) {
            shoot(u"done"_s);
            alert->defineButtonClick();
        } else {
            window.close();
        }
        return 0;
    });

    ComplianceWalk::LoggerWindow shown;
    if (!shown.plugInAndStore())
        return 1;
    QVMainViewController *main = shown.main;
    auto *history = main->findChild<QVHistoryViewController *>();
    if (!history)
        return 1;
    QVTopContainerViewController *toolbar = main->topContainerVC();
    toolbar->toolbarDidClick(toolbar->buttonWithTag(QVTopContainerViewController::TagHistory));
    QVHistoryCenterViewController *list = history->centerVC();
    if (!QTest::qWaitFor([&] { return list->datas().size() == 1; }, TestSupport::kPatienceMs)) {
        qWarning("the data set never reached the history list");
        return 1;
    }
    list->tableView()->selectRow(0);
    list->showDetails();
    if (!QTest::qWaitFor([&] { return history->deviceInfoVC() != nullptr; }, TestSupport::kPatienceMs))
        return 1;
    QVDeviceInfoViewController *page = history->deviceInfoVC();
    if (!QTest::qWaitFor([&] { return page->isSupportSign(); }, TestSupport::kPatienceMs)) {
        qWarning("signing is not offered for the stored data set");
        return 1;
    }
    shoot(u"opened"_s);
    signing = true;
    page->signData();
    signing = false;
    page->centerContainerVC()->pzTabView()->selectAtIndex(2, true);
    shoot(u"list"_s);
    if (LocalStore::shared().count<DeviceLabel>().value != 1) {
        qWarning("the data set was not signed");
        ok = false;
    }
    QVMainWindowManager::shareInstance().releaseMainWindow();
    return ok && camera.ok() ? 0 : 1;
}
