#include "app/startup/InstalledServices.h"

#include "frame/services/ShellServices.h"
#include "pages/settings/SettingsWindows.h"

namespace {

class SettingsStartGuide : public StartGuide
{
public:
    void showGuideFinish(std::function<void()> finish) override { showStartGuideThen(std::move(finish)); }
};

class SettingsAboutWindow : public AboutWindow
{
public:
    void showAboutMeWindow() override { showAboutWindow(); }
};

} // namespace

void installRealServices()
{
    ShellServices &services = ShellServices::shared();
    services.startGuide = std::make_shared<SettingsStartGuide>();
    services.aboutWindow = std::make_shared<SettingsAboutWindow>();
}
