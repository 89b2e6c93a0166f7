/*
 * Connects the interfaces held by ShellServices to the concrete windows, dialogs and cloud
 * services. Small adapters forward each interface call, and the installer puts them into the
 * shared registry, sets the hooks that live outside it, such as the segment chooser and the cloud
 * platform source, and finally creates the transfer and upload singletons. QVAppDelegate uses the
 * firmware list, start guide, network monitor and login entries directly while launching, so they
 * have to be in place before that.
 */
#include "app/startup/InstalledServices.h"

#include "app/compliance/ComplianceServices.h"
#include "app/help/HelpManual.h"
#include "app/mainwindow/QVMainWindowManager.h"
#include "app/session/CloudRecordPoster.h"
#include "app/session/SegmentDialog.h"
#include "cloud/CloudHosts.h"
#include "cloud/OMBNetworkStatusService.h"
#include "cloud/QVDownloadManager.h"
#include "cloud/QVUploadService.h"
#include "devices/usb/SegmentChooser.h"
#include "frame/status/certificate/CertificatePanelHook.h"
#include "frame/services/ShellServices.h"
#include "pages/cloud/CloudAccountService.h"
#include "pages/compliance/signing/SignatureWindows.h"
#include "pages/devicesetting/dialogs/QVDevicePasswordWndController.h"
#include "pages/firmware/FirmwareUpgradeService.h"
#include "pages/history/dialogs/QVUploadPDFWndController.h"
#include "pages/history/transfer/QVTransportListViewController.h"
#include "pages/settings/QVAboutMeWndController.h"
#include "pages/settings/SettingsWindows.h"
#include "toolkit/OrvHud.h"

#include <QVCorvaneLogSDK.h>

namespace {

class SettingsStartGuide : public StartGuide
{
public:
    // The callback carries the launch onward: QVAppDelegate passes startEngin() here, so the login
    // or main window waits until the guide calls it.
    void showGuideFinish(std::function<void()> finish) override { showStartGuideThen(std::move(finish)); }
};

class SettingsAboutWindow : public AboutWindow
{
public:
    void showAboutMeWindow() override { showAboutWindow(); }
};

class PasswordDialog : public DevicePasswordDialog
{
public:
    void showWithPassword(const std::optional<QString> &password, std::function<void()> onRightPassword) override
    {
        QVDevicePasswordWndController::showWithPassword(password, std::move(onRightPassword));
    }
    // Opens the same dialog as showWithPassword(), but passes the caller's manager along instead
    // of leaving that argument at its default.
    void showForManager(QVDeviceManager &manager, const std::optional<QString> &password,
                        std::function<void()> onRightPassword) override
    {
        QVDevicePasswordWndController::showWithPassword(password, std::move(onRightPassword), &manager);
    }
};

class UploadQuestion : public UploadPrompt
{
public:
    void showWithDefineCallback(std::function<void(int)> answer) override
    {
        QVUploadPDFWndController::showWithDefineCallback(std::move(answer));
    }
};

class TransferList : public TransferListWindow
{
public:
    void showNewTransferList(QWidget *anchor) override
    {
        // The list lives on the stack and is destroyed as soon as showDialogWindow() returns. Its
        // parent is the anchor's top-level window, not the anchor itself; a null anchor gives a
        // list without a parent.
        QVTransportListViewController list(nullptr, nullptr, anchor ? anchor->window() : nullptr);
        list.showDialogWindow();
    }
};

class ReachabilityMonitor : public NetworkStatus
{
public:
    // startEngin() calls this before it decides between main window and login, so monitoring
    // starts in both cases.
    void startMonitor() override { OMBNetworkStatusService::sharedInstance()->startMonitor(); }
};

} // namespace

void installRealServices()
{
    ShellServices &services = ShellServices::shared();
    services.startGuide = std::make_shared<SettingsStartGuide>();
    services.aboutWindow = std::make_shared<SettingsAboutWindow>();
    // The About window's Help does what the toolbar's Help does.
    QVAboutMeWndController::setHelpOpener([] { HelpManual::showHelp(); });
    services.devicePasswordDialog = std::make_shared<PasswordDialog>();
    services.uploadPrompt = std::make_shared<UploadQuestion>();
    services.cloudRecordPost = std::make_shared<CloudRecordPoster>();
    // Reads ask for a segment on their own thread; this chooser moves the dialog to the main
    // thread itself, so the caller needs no switch of its own.
    SegmentChoosing::setDefaultChooser(segmentDialogChooser());
    services.networkStatus = std::make_shared<ReachabilityMonitor>();
    services.cloudAccount = std::make_shared<CloudAccountService>();
    services.firmwareList = std::make_shared<FirmwareUpgradeService>();
    services.transferListWindow = std::make_shared<TransferList>();
    CalibrationCertificateHook::shared() = std::make_shared<CertificatePanelHook>();
    // The login receives the main window as a callback because startEngin() returns after showing
    // the login and does not open that window itself.
    services.localLogin =
        std::make_shared<ComplianceLoginService>([] { QVMainWindowManager::shareInstance().showMainWindow(); });
    // Used in place of the login only when the compliance mode is on and the store was read and
    // holds no account at all.
    services.firstAdministrator = std::make_shared<FirstAdministratorService>();
    services.signatureDialogs = std::make_shared<SignatureWindows>();
    // The cloud login asks the branding library at every login, so the software type set
    // last at start-up decides the platform.
    CloudHosts::shared().setPlatformSource(
        [] { return QVCorvaneLogManager::sharedManager()->GRK(QStringLiteral("BaseApi")); });
    // The transfer queue and the upload service live for the run from here on, so that
    // failed uploads are retried whenever the network comes back; their messages show over
    // the active window.
    QVDownloadManager *transfers = QVDownloadManager::shareInstance();
    // The sender is also the context object, so the connection ends with it and the function runs
    // on the thread it belongs to.
    QObject::connect(transfers, &QVDownloadManager::message, transfers,
                     [](const QString &text, double seconds) { OrvHud::showError(text, nullptr, seconds); });
    QVUploadService *uploads = QVUploadService::shareInstance();
    QObject::connect(uploads, &QVUploadService::message, uploads,
                     [](const QString &text, double seconds) { OrvHud::showError(text, nullptr, seconds); });
}
