#pragma once

#include "frame/services/AboutWindow.h"
#include "frame/services/CloudAccount.h"
#include "frame/services/CloudRecordPost.h"
#include "frame/services/DevicePasswordDialog.h"
#include "frame/services/FirmwareList.h"
#include "frame/services/FirstAdministrator.h"
#include "frame/services/LocalLogin.h"
#include "frame/services/NetworkStatus.h"
#include "frame/services/SignatureDialogs.h"
#include "frame/services/StartGuide.h"
#include "frame/services/TransferListWindow.h"
#include "frame/services/UploadPrompt.h"
#include "frame/services/WebPages.h"

#include <memory>

// The collaborators the shell calls, each replaceable: the program installs the real ones
// as their areas provide them, tests install doubles. Until replaced each is a stand-in
// that opens nothing (see standIns()).
struct ShellServices
{
    std::shared_ptr<StartGuide> startGuide;
    std::shared_ptr<LocalLogin> localLogin;
    std::shared_ptr<FirstAdministrator> firstAdministrator;
    std::shared_ptr<FirmwareList> firmwareList;
    std::shared_ptr<NetworkStatus> networkStatus;
    std::shared_ptr<CloudAccount> cloudAccount;
    std::shared_ptr<AboutWindow> aboutWindow;
    std::shared_ptr<DevicePasswordDialog> devicePasswordDialog;
    std::shared_ptr<UploadPrompt> uploadPrompt;
    std::shared_ptr<CloudRecordPost> cloudRecordPost;
    std::shared_ptr<SignatureDialogs> signatureDialogs;
    std::shared_ptr<TransferListWindow> transferListWindow;
    std::shared_ptr<WebPages> webPages;

    // The services of this run.
    static ShellServices &shared();
    // Stand-ins: the guide finishes at once; the login and the first-administrator dialog,
    // which the program cannot go on without, log the fact and end the run; the rest do
    // nothing (no cloud user, no remembered login, no password accepted, no upload wanted);
    // the transfer list opens nothing. There are no signature windows (signatureDialogs is
    // empty) and no cloud record post (cloudRecordPost is empty): the program installs the
    // real ones.
    static ShellServices standIns();
};

// Replaces the shared services for the life of the object (tests).
class ScopedShellServices
{
public:
    explicit ScopedShellServices(ShellServices services)
        : m_saved(ShellServices::shared())
    {
        ShellServices::shared() = std::move(services);
    }
    ~ScopedShellServices() { ShellServices::shared() = m_saved; }
    ScopedShellServices(const ScopedShellServices &) = delete;
    ScopedShellServices &operator=(const ScopedShellServices &) = delete;

private:
    ShellServices m_saved;
};
