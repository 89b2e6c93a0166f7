/*
 * Opens the start guide or the About window; `next` is run here when the guide is switched off and
 * otherwise handed to the guide, and it may be empty.
 */
#include "pages/settings/SettingsWindows.h"

#include "pages/settings/QVAboutMeWndController.h"
#include "pages/settings/QVGuideWndController.h"
#include "foundation/QVUserManager.h"

void showStartGuideThen(std::function<void()> next)
{
    if (QVUserManager::shareInstance()->skipGuide()) {
        if (next)
            next();
        return;
    }
    QVGuideWndController::showGuideFinish(std::move(next));
}

void showAboutWindow()
{
    // Lives for the run, like the toolbar that opens it.
    static QVAboutMeWndController *window = new QVAboutMeWndController;
    window->showAboutMeWindow();
}
