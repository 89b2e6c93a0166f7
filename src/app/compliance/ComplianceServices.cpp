#include "app/compliance/ComplianceServices.h"

#include "app/compliance/IdleWatch.h"
#include "foundation/Constants.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "foundation/QVUserManager.h"
#include "foundation/store/LocalStore.h"
#include "frame/compliance/ComplianceAccounts.h"
#include "pages/compliance/windows/QVLocalLoginWndController.h"
#include "pages/compliance/windows/QVUpdatePasswordWndController.h"
#include "pages/compliance/windows/QVUserInfoDialogWndController.h"

#include <QCoreApplication>
#include <QTimer>

ComplianceLoginService::ComplianceLoginService(std::function<void()> showMainWindow)
    : m_showMainWindow(std::move(showMainWindow))
{
}

void ComplianceLoginService::forcePasswordChangeIfNeeded()
{
    const std::optional<SystemUser> user = Constants::getInstance()->currentUser();
    if (!user || !ComplianceAccounts::mustChangePassword(*user, QVUserManager::shareInstance()->expireTime(), Constants::now()))
        return;
    QVUpdatePasswordWndController::showWithUser(*user, 0);
}

void ComplianceLoginService::showLoginWithType(int type, std::function<void()> success)
{
    // Made before the first login, so that it hears the "login" this one posts.
    IdleWatch::shared();
    if (QVLocalLoginWndController::showLoginWithType(type) != QVLocalLoginWndController::Result::LoggedIn)
        return;
    if (type == 0) {
        if (m_showMainWindow)
            m_showMainWindow();
        NotificationCenter::sharedInstance().post(QString(NotificationName::Login));
    }
    forcePasswordChangeIfNeeded();
    if (success)
        success();
}

void FirstAdministratorService::showDialogWindow()
{
    QVUserInfoDialogWndController dialog;
    dialog.setType(0);
    dialog.showDialogWindow();
    // Saved, the relaunch has asked this instance to quit; cancelled (or the relaunch
    // failed), no window is left and the program's loop has not started: the run ends here
    // either way. The mode stays on, so the next start asks again or logs in.
    LocalStore::shared().flush();
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
}
