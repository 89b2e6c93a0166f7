#include "app/startup/QVAppDelegate.h"

#include "app/mainwindow/QVMainWindowManager.h"
#include "cloud/QVUploadService.h"
#include "frame/services/ShellServices.h"
#include "toolkit/QVAlertWndController.h"
#include "foundation/AuditCodes.h"
#include "foundation/Constants.h"
#include "foundation/PrivateFiles.h"
#include "foundation/QVUserManager.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/store/LocalStore.h"
#include "frame/compliance/ComplianceAccounts.h"

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

#include <QVCorvaneLogSDK.h>

Q_LOGGING_CATEGORY(lcStartup, "corvane.startup")

QVAppDelegate::Hooks QVAppDelegate::Hooks::real()
{
    Hooks hooks;
    hooks.openStore = [] { return LocalStore::shared().openDefault(); };
    hooks.closeStore = [] { LocalStore::shared().close(); };
    hooks.restorePendingUploads = [] { QVUploadService::shareInstance()->restorePending(); };
    hooks.setSoftwareType = [](qint64 type) { QVCorvaneLogManager::sharedManager()->setSoftwareType(type); };
    hooks.hasAnyAccount = [] { return ComplianceAccounts::hasAnyAccount(); };
    hooks.showMainWindow = [] { QVMainWindowManager::shareInstance().showMainWindow(); };
    hooks.showStartupFailure = [](const QString &reason) {
        QVAlertWndController::showErrorWithTitle(QStringLiteral("无法启动"), reason, {});
    };
    hooks.endRun = [](int code) { QTimer::singleShot(0, qApp, [code] { QCoreApplication::exit(code); }); };
    return hooks;
}

QVAppDelegate::QVAppDelegate(Hooks hooks)
    : m_hooks(std::move(hooks))
{
}

QList<qint64> QVAppDelegate::softwareTypeOrder(const QString &setting)
{
    if (setting == QString::number(kTestType))
        return {kProductionType, kTestType};
    if (!setting.isEmpty())
        qCWarning(lcStartup) << "CORVANE_SOFTWARE_TYPE" << setting << "is not 1002; the production cloud is used";
    return {kTestType, kProductionType};
}

QString QVAppDelegate::applicationFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

bool QVAppDelegate::applicationWillFinishLaunching()
{
    // Folders and files of earlier versions were readable by every local user.
    PrivateFiles::protectProgramFiles(applicationFolder(), QSettings().fileName(), LocalStore::defaultFilePath());
    const StoreResult opened = m_hooks.openStore();
    if (!opened) {
        // Nothing could be saved or audited: stop before any window, and before any logger
        // is read.
        qCCritical(lcStartup).noquote() << opened.error;
        m_hooks.showStartupFailure(opened.error);
        return false;
    }
    qCInfo(lcStartup).noquote() << QStringLiteral("数据库:%1").arg(LocalStore::shared().filePath());

    const QString folder = applicationFolder();
    qCInfo(lcStartup).noquote() << QStringLiteral("存储目录:%1").arg(folder);
    if (QString why; !PrivateFiles::makePrivateFolder(folder, &why))
        qCWarning(lcStartup).noquote() << "cannot create the application folder:" << why;

    for (qint64 type : softwareTypeOrder(qEnvironmentVariable("CORVANE_SOFTWARE_TYPE")))
        m_hooks.setSoftwareType(type);

    if (m_hooks.restorePendingUploads)
        m_hooks.restorePendingUploads();
    ShellServices::shared().firmwareList->getCorvaneLogDeviceUpdateList();
    return true;
}

void QVAppDelegate::applicationDidFinishLaunching()
{
    QSettings().remove(QStringLiteral("signretry"));
    if (QVUserManager::shareInstance()->skipGuide()) {
        startEngin();
        return;
    }
    ShellServices::shared().startGuide->showGuideFinish([this] { startEngin(); });
}

void QVAppDelegate::startEngin()
{
    ShellServices &services = ShellServices::shared();
    services.networkStatus->startMonitor();
    if (!QVUserManager::shareInstance()->fdaEnable()) {
        m_hooks.showMainWindow();
        return;
    }
    const StoreFetch<bool> accounts = m_hooks.hasAnyAccount();
    if (!accounts) {
        // Offering to create a first administrator over a store that could not be read
        // would let anyone in; the run ends instead.
        qCCritical(lcStartup).noquote() << accounts.error;
        m_hooks.showStartupFailure(accounts.error);
        m_hooks.endRun(1);
        return;
    }
    // Any account at all, even one whose type cannot be read (which may be the only
    // administrator) or a store of ordinary users only: the login. A first administrator
    // made here would hand every right to whoever is at the keyboard.
    if (accounts.value)
        services.localLogin->showLoginWithType(0);
    else
        services.firstAdministrator->showDialogWindow();
}

void QVAppDelegate::applicationWillTerminate()
{
    // Closing the window ends the compliance session as much as the login's exit does; the
    // entry goes in before the store closes. A session the program ended has its logout; one
    // left idle ended when the re-login came up (the exit is that window's).
    Constants *constants = Constants::getInstance();
    if (const std::optional<SystemUser> user = constants->currentUser(); user && !constants->sessionEnded()) {
        Constants::addLog(user->username, AuditOperation::Logout, AuditCategory::Administration,
                          localizedFormat(QStringLiteral("用户%@退出登录"), {user->username}),
                          constants->sessionEndTime());
        constants->setCurrentUser(std::nullopt);
    }
    m_hooks.closeStore();
}
