#include "app/startup/InstalledServices.h"

#include "cloud/CloudHosts.h"
#include "cloud/OMBNetworkStatusService.h"
#include "frame/services/ShellServices.h"
#include "pages/cloud/CloudAccountService.h"
#include "pages/settings/SettingsWindows.h"

#include <QVCorvaneLogSDK.h>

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

class ReachabilityMonitor : public NetworkStatus
{
public:
    void startMonitor() override { OMBNetworkStatusService::sharedInstance()->startMonitor(); }
};

} // namespace

void installRealServices()
{
    ShellServices &services = ShellServices::shared();
    services.startGuide = std::make_shared<SettingsStartGuide>();
    services.aboutWindow = std::make_shared<SettingsAboutWindow>();
    services.networkStatus = std::make_shared<ReachabilityMonitor>();
    services.cloudAccount = std::make_shared<CloudAccountService>();
    // The cloud login asks the branding library at every login, so the software type set
    // last at start-up decides the platform.
    CloudHosts::shared().setPlatformSource(
        [] { return QVCorvaneLogManager::sharedManager()->GRK(QStringLiteral("BaseApi")); });
}
