// New names walked in the real main window: names_walk <folder> <suffix>.
//
// Beside the names an earlier build stored ("ｏｐａｌｌ１" in full width, "coco12", the meaning
// "Approve"), the administrator adds users and sign meanings through the users and sign-meanings
// tabs. Refused, each message naming the character as typed, its code and its place: a
// compatibility letter ("ªdmin1"), a Cyrillic letter in a Latin user name, a Latin letter in a
// Greek word of a full name, a joiner between Latin letters, Cyrillic capitals that look like
// "coco12", the plain form of the stored "ｏｐａｌｌ１", a meaning in capitals beside "Approve",
// a middle dot after a blank. Taken: a full name in Latin and Greek, a user name typed in full
// width (stored plainly), meanings in two scripts and with a check mark.
//
// Pictures: names-<step>-<suffix>.png (each message as it shows, the tabs after). Run it under
// Xvfb; the interface language follows LANGUAGE, the size the screen. Exits 1 when a name was
// taken or refused otherwise than above.

#include "app/compliance/screenshots/ComplianceWalk.h"
#include "app/mainwindow/QVMainViewController.h"
#include "app/mainwindow/QVMainWindowManager.h"
#include "app/mainwindow/QVOperatorContainerViewController.h"
#include "app/startup/InstalledServices.h"
#include "app/toolbar/QVTopContainerViewController.h"
#include "devices/DeviceLayer.h"
#include "foundation/ComplianceMode.h"
#include "foundation/Constants.h"
#include "foundation/store/LocalStore.h"
#include "frame/compliance/ComplianceAccounts.h"
#include "pages/compliance/ComplianceTabGate.h"
#include "pages/compliance/QVCFRViewController.h"
#include "pages/compliance/tabs/QVAttachRightVC.h"
#include "pages/compliance/tabs/QVUserAndLimitRightVC.h"
#include "pages/compliance/windows/QVSignLabelWndController.h"
#include "pages/compliance/windows/QVUserInfoDialogWndController.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVCustomButton.h"
#include "toolkit/QVTextField.h"
#include "toolkit/QVVerticalSecureTextField.h"
#include "support/StoreTestProfile.h"
#include "support/TestSupport.h"
#include "support/WalkArguments.h"

#include <QApplication>
#include <QLabel>
#include <QSettings>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The names an earlier build stored, as it stored them.
bool storeEarlierNames()
{
    if (!ComplianceAccounts::addUser({u"coco12"_s, u"Coco Chanel"_s, u"QA"_s, u"abc123"_s}, 1))
        return false;
    return bool(LocalStore::shared().saveAndWait([](StoreContext &ctx) {
        SystemUser wide = *ctx.findFirst<SystemUser>(u"username"_s, u"coco12"_s);
        wide.rowId.reset();
        wide.username = u"ｏｐａｌｌ１"_s;
        wide.name = u"Ｏｐａｌ Ｌｉｎｄ"_s;
        SignLabel approve{{}, u"Approve"_s, u"id-approve"_s};
        return ctx.save(wide) && ctx.save(approve);
    }));
}

struct NewUser
{
    QString step; // the picture of its message
    QString username;
    QString name;
    bool taken;
};

struct NewMeaning
{
    QString step;
    QString text;
    bool taken;
};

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
    QSettings().setValue(u"fda"_s, true);
    if (!ComplianceMode::switchOn() || !ComplianceWalk::addAccounts() || !storeEarlierNames()) {
        qWarning("the compliance users could not be stored");
        return 1;
    }
    Constants::getInstance()->startSession(*LocalStore::shared().findFirst<SystemUser>(u"username"_s, u"admin001"_s).value);

    bool ok = true;
    ComplianceWalk::Camera camera(arguments->folder, u"names"_s, arguments->suffix);
    QString step;
    NewUser user;
    QString meaning;
    ScopedModalRunner runner([&](QVBaseWindowController &window) {
        if (auto *alert = qobject_cast<QVAlertWndController *>(&window)) {
            qInfo("%s: %s", qPrintable(step), qPrintable(alert->infoView()->text()));
            window.open();
            camera.shoot(step);
            alert->defineButtonClick();
            return 0;
        }
        if (auto *dialog = qobject_cast<QVUserInfoDialogWndController *>(&window)) {
            window.open();
            dialog->usernameTF()->setText(user.username);
            dialog->nameTF()->setText(user.name);
            dialog->positionTF()->setText(u"QA"_s);
            dialog->passwordTF()->setText(u"abc123"_s);
            dialog->passwordConfirmTF()->setText(u"abc123"_s);
            dialog->defineButtonClick();
        } else if (auto *label = qobject_cast<QVSignLabelWndController *>(&window)) {
            window.open();
            label->signLabel()->setText(meaning);
            label->defineButtonClick();
        }
        window.close();
        return 0;
    });

    ComplianceWalk::LoggerWindow shown;
    QVMainViewController *main = shown.main;
    QVTopContainerViewController *toolbar = main->topContainerVC();
    // The window's pages come in over its first turns.
    if (!QTest::qWaitFor([&] { return main->isVisible() && !main->operatorContainerVC()->pagesPending(); },
                         TestSupport::kPatienceMs)) {
        qWarning("the main window never came up");
        return 1;
    }
    QVCFRViewController *compliance = main->operatorContainerVC()->cfrVC();
    // Chosen again until the page shows: the pages' stack is made with the window's first paint.
    if (!QTest::qWaitFor(
            [&] {
                toolbar->toolbarDidClick(toolbar->buttonWithTag(QVTopContainerViewController::TagCompliance));
                return compliance->isVisible();
            },
            TestSupport::kPatienceMs)) {
        qWarning("the compliance page never showed");
        return 1;
    }
    compliance->selectTab(ComplianceTabGate::Users);
    camera.shoot(u"users-before"_s);

    const QList<NewUser> users{
        {u"refused-compatibility"_s, u"\u00AAdmin1"_s, u"Ada"_s, false},
        {u"refused-user-scripts"_s, u"\u043Epall1"_s, u"Opal"_s, false},
        {u"refused-word-scripts"_s, u"dimitra1"_s, u"Dimitra \u0393\u03B5\u03C9\u03C1\u03B3i\u03BF\u03C5"_s, false},
        {u"refused-joiner"_s, u"opa\u200Dll1"_s, u"Opal"_s, false},
        {u"refused-look-alike"_s, u"\u0421\u041E\u0421\u041E12"_s, u"Coco"_s, false},
        {u"refused-width-form"_s, u"opall1"_s, u"Opal"_s, false},
        {u"taken-two-scripts"_s, u"dimitra1"_s, u"Dimitra \u0393\u03B5\u03C9\u03C1\u03B3\u03AF\u03BF\u03C5"_s, true},
        {u"taken-full-width"_s, u"ｑａｕｓｅｒ１"_s, u"Qa User"_s, true},
    };
    auto *usersPanel = qobject_cast<QVUserAndLimitRightVC *>(compliance->rightPanels().at(ComplianceTabGate::Users));
    for (const NewUser &next : users) {
        user = next;
        step = next.step;
        const qint64 before = LocalStore::shared().count<SystemUser>().value;
        usersPanel->addUserButton()->click();
        const bool taken = LocalStore::shared().count<SystemUser>().value == before + 1;
        if (taken != next.taken) {
            qWarning("%s: the user was %staken", qPrintable(next.step), taken ? "" : "not ");
            ok = false;
        }
    }
    if (!LocalStore::shared().findFirst<SystemUser>(u"username"_s, u"qauser1"_s).value) {
        qWarning("the user name typed in full width was not stored plainly");
        ok = false;
    }
    step.clear();
    camera.shoot(u"users-after"_s);

    compliance->selectTab(ComplianceTabGate::SignMeanings);
    auto *meaningsPanel = qobject_cast<QVAttachRightVC *>(compliance->rightPanels().at(ComplianceTabGate::SignMeanings));
    const QList<NewMeaning> meanings{
        {u"refused-meaning-case"_s, u"APPROVE"_s, false},
        {u"refused-meaning-dot"_s, u"QA \u00B7 OK"_s, false},
        {u"taken-meaning-two-scripts"_s, u"Approved / \u041E\u0434\u043E\u0431\u0440\u0435\u043D\u043E"_s, true},
        {u"taken-meaning-check"_s, u"Reviewed \u2714"_s, true},
    };
    for (const NewMeaning &next : meanings) {
        meaning = next.text;
        step = next.step;
        const qint64 before = LocalStore::shared().count<SignLabel>().value;
        meaningsPanel->addBtn()->click();
        const bool taken = LocalStore::shared().count<SignLabel>().value == before + 1;
        if (taken != next.taken) {
            qWarning("%s: the meaning was %staken", qPrintable(next.step), taken ? "" : "not ");
            ok = false;
        }
    }
    step.clear();
    camera.shoot(u"sign-meanings-after"_s);
    QVMainWindowManager::shareInstance().releaseMainWindow();
    return ok && camera.ok() ? 0 : 1;
}
