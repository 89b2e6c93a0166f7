#pragma once

#include "frame/services/FirstAdministrator.h"
#include "frame/services/LocalLogin.h"

#include <functional>

// The shell's side of the compliance windows: what follows a login (the main window, the
// idle watch, a forced password change) and what follows the first administrator.
class ComplianceLoginService : public LocalLogin
{
public:
    // `showMainWindow` opens the main window after a start-up login.
    explicit ComplianceLoginService(std::function<void()> showMainWindow);
    void showLoginWithType(int type, std::function<void()> success) override;

    // The forced change of the logged-in user's password when it was set by somebody else
    // or has expired; returns once the password is the user's own and current.
    static void forcePasswordChangeIfNeeded();

private:
    std::function<void()> m_showMainWindow;
};

class FirstAdministratorService : public FirstAdministrator
{
public:
    void showDialogWindow() override;
};
