/*
 * Forwards account calls to the shared cloud user, the stored credentials and the login request,
 * and keeps no state of its own.
 */
#include "pages/cloud/CloudAccountService.h"

#include "cloud/CloudCredentials.h"
#include "cloud/CloudLogin.h"
#include "cloud/QVCloundUser.h"
#include "pages/cloud/QVCloundLoginVC.h"
#include "pages/cloud/QVPopverViewController.h"
#include "toolkit/OrvHud.h"

bool CloudAccountService::isLogin() const
{
    return QVCloundUser::sharedClient()->isLogin();
}

QString CloudAccountService::username() const
{
    return QVCloundUser::sharedClient()->username();
}

void CloudAccountService::showLogin(QWidget *anchor)
{
    QVCloundLoginVC login(anchor ? anchor->window() : nullptr);
    login.showDialogWindow();
}

void CloudAccountService::showUserPopover(QWidget *anchor)
{
    auto *popover = new QVPopverViewController(anchor);
    popover->showBelow(anchor);
}

CloudAccount::RememberedLogin CloudAccountService::rememberedLogin() const
{
    const CloudCredentials::Remembered remembered = CloudCredentials::remembered();
    // The values are matched by position, so their order must follow the fields of
    // RememberedLogin.
    return {remembered.isSave, remembered.name, remembered.password};
}

void CloudAccountService::autoLoginWithUserName(const QString &name, const QString &password)
{
    // Cleared before the request goes out, so an earlier login does not count while the new one is
    // pending.
    QVCloundUser::sharedClient()->setIsLogin(false);
    // The callback captures nothing of this service, so the answer may arrive after the service is
    // gone.
    CloudLogin::loginWithUserName(name, password, true, false, [](const CloudLogin::Result &result) {
        if (result.outcome == CloudLogin::Result::Outcome::Refused)
            OrvHud::showError(result.message, nullptr, 1);
    });
}
