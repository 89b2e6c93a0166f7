#include "frame/services/ShellServices.h"

#include "foundation/i18n/LocalizedStringManager.h"


#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcShell, "corvane.shell")

namespace {

class GuideStandIn : public StartGuide
{
public:
    void showGuideFinish(std::function<void()> finish) override
    {
        if (finish)
            finish();
    }
};

// Without the login the compliance mode cannot be entered, and a run without a window
// would never end; so the run ends, with the reason in the log.
void endRunWithoutWindow(const char *what)
{
    qCWarning(lcShell) << what << "is not available in this build; the compliance mode cannot be entered";
    // QCoreApplication::exit() has no effect before the event loop runs, so a direct call during
    // start-up would be lost. The zero timer delivers it once the loop is turning.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(1); });
}

class LoginStandIn : public LocalLogin
{
public:
    // The success callback is dropped without being run, so nothing that waits behind the login
    // opens.
    void showLoginWithType(int, std::function<void()>) override { endRunWithoutWindow("the local login"); }
};

class FirstAdministratorStandIn : public FirstAdministrator
{
public:
    void showDialogWindow() override { endRunWithoutWindow("the first-administrator dialog"); }
};

class FirmwareListStandIn : public FirmwareList
{
public:
    void getCorvaneLogDeviceUpdateList() override {}
    // False here and the empty map below are the answers the interface gives for an unreadable
    // list, so callers need no special case.
    bool readDeviceListJSONFile(const QString &, const QString &) const override { return false; }
    QVariantMap readDeviceDetailDict(const QString &) const override { return {}; }
    void showUpgradeNotice(QWidget *, const QVariantMap &, std::function<void()>) override {}
    void showUpgradeDownload(QWidget *, const QString &, DevicePtr) override {}
};

class NetworkStatusStandIn : public NetworkStatus
{
public:
    void startMonitor() override {}
};

class CloudAccountStandIn : public CloudAccount
{
public:
    bool isLogin() const override { return false; }
    QString username() const override { return QString(); }
    void showLogin(QWidget *) override {}
    void showUserPopover(QWidget *) override {}
    RememberedLogin rememberedLogin() const override { return {}; }
    void autoLoginWithUserName(const QString &, const QString &) override {}
};

class AboutWindowStandIn : public AboutWindow
{
public:
    void showAboutMeWindow() override {}
};

class DevicePasswordStandIn : public DevicePasswordDialog
{
public:
    // Dropping the callback has the same effect as cancelling. showForManager() forwards here by
    // default, so it accepts no password either.
    void showWithPassword(const std::optional<QString> &, std::function<void()>) override {}
};

class UploadPromptStandIn : public UploadPrompt
{
public:
    void showWithDefineCallback(std::function<void(int)> answer) override
    {
        // The interface promises exactly one answer; 0 declines the upload and lets the caller
        // carry on.
        if (answer)
            answer(0);
    }
};

class TransferListStandIn : public TransferListWindow
{
public:
    void showNewTransferList(QWidget *) override {}
};

// A program built without the web engine shows the platform's pages in the browser only.
class WebPagesStandIn : public WebPages
{
public:
    std::optional<QString> unavailableReason() const override
    {
        return localizedString(QStringLiteral("此版本的程序没有网页视图"));
    }
    // unavailableReason() has a value here, so a caller that keeps to the contract does not get as
    // far as this null.
    WebPageView *makeView(QWidget *) override { return nullptr; }
};

} // namespace

ShellServices ShellServices::standIns()
{
    // cloudRecordPost and signatureDialogs are not set below and stay null, so callers have to
    // test them before use.
    ShellServices services;
    services.startGuide = std::make_shared<GuideStandIn>();
    services.localLogin = std::make_shared<LoginStandIn>();
    services.firstAdministrator = std::make_shared<FirstAdministratorStandIn>();
    services.firmwareList = std::make_shared<FirmwareListStandIn>();
    services.networkStatus = std::make_shared<NetworkStatusStandIn>();
    services.cloudAccount = std::make_shared<CloudAccountStandIn>();
    services.aboutWindow = std::make_shared<AboutWindowStandIn>();
    services.devicePasswordDialog = std::make_shared<DevicePasswordStandIn>();
    services.uploadPrompt = std::make_shared<UploadPromptStandIn>();
    services.transferListWindow = std::make_shared<TransferListStandIn>();
    services.webPages = std::make_shared<WebPagesStandIn>();
    return services;
}

ShellServices &ShellServices::shared()
{
    static ShellServices services = standIns();
    return services;
}
