#include "app/DesktopUrlOpener.h"
#include "app/mainwindow/DeferredWindowClose.h"
#include "app/mainwindow/QVMainWindowManager.h"
#include "app/startup/ApplicationIcon.h"
#include "app/startup/InstalledServices.h"
#include "app/startup/QVAppDelegate.h"
#include "app/startup/SingleInstance.h"
#include "toolkit/QVAlertWndController.h"
#include "devices/DeviceLayer.h"
#include "devices/MyTool.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "foundation/i18n/QtBaseTranslation.h"
#include "foundation/logging/LogSecrets.h"
#include "frame/services/ShellServices.h"
#include "webview/WebEnginePages.h"

#include <QApplication>
#include <QClipboard>
#include <QDebug>
#include <QWidget>

namespace {

// A later start asked for the window: whatever the user was at (the login, an alert, the
// main window) comes forward.
void bringWindowsForward()
{
    QWidget *front = QApplication::activeModalWidget();
    if (!front)
        front = QApplication::activeWindow();
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (!front && window->isVisible())
            front = window;
    }
    if (!front)
        return;
    if (front->isMinimized())
        front->showNormal();
    front->raise();
    front->activateWindow();
}

} // namespace

int main(int argc, char *argv[])
{
    // First of all: no log line of the run, Qt's and the web engine's included, carries the
    // session's secrets.
    LogSecrets::installMaskingHandler();
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Corvane"));
    QCoreApplication::setApplicationName(QStringLiteral("CorvaneLog"));
    QCoreApplication::setApplicationVersion(QStringLiteral(CORVANE_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.corvane.CorvaneLog"));
    QApplication::setWindowIcon(applicationIcon());
    // Qt's own dialogs and buttons (the file dialogs above all) in the interface language;
    // the language is decided once per run.
    installQtBaseTranslation(*LocalizedStringManager::sharedInstance());
    QGuiApplication::setQuitOnLastWindowClosed(QVAppDelegate::applicationShouldTerminateAfterLastWindowClosed());

    installDeviceLayerHooks();
    DeferredWindowClose::install();
    MyTool::setClipboardWriter([](const QString &text) { QGuiApplication::clipboard()->setText(text); });
    AlertPresenter::install(std::make_unique<QVAlertWndPresenter>());
    UrlOpener::install(std::make_unique<DesktopUrlOpener>());
    installRealServices();
    ShellServices::shared().webPages = std::make_shared<WebEnginePages>();

    // One instance per user and profile. After a relaunch, the store is opened only once the
    // instance it replaces is gone and has let go of the lock.
    SingleInstance instance(SingleInstance::defaultLockPath(),
                            SingleInstance::defaultServerName(SingleInstance::defaultLockPath()));
    switch (instance.acquireAtStart(bringWindowsForward)) {
    case SingleInstance::Outcome::First:
        break;
    case SingleInstance::Outcome::AlreadyRunning:
        return 0;
    case SingleInstance::Outcome::Unanswered:
        QVAlertWndController::showErrorWithTitle(localizedString(QStringLiteral("无法启动")),
                                                 localizedString(QStringLiteral("CorvaneLog已在运行,但没有响应")), {});
        return 1;
    case SingleInstance::Outcome::Failed:
        // Nothing to hold the second start off with; the store reports its own trouble.
        qWarning().noquote() << "running without the single-instance lock:" << instance.error();
        break;
    }
    QVAppDelegate delegate;
    if (!delegate.applicationWillFinishLaunching())
        return 1;
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [&delegate] { delegate.applicationWillTerminate(); });
    // The start guide, the login and the first-administrator dialog run their own modal
    // loops from here, before the program's loop starts.
    delegate.applicationDidFinishLaunching();
    const int status = app.exec();
    QVMainWindowManager::shareInstance().releaseMainWindow();
    return status;
}
