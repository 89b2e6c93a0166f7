#include "app/DesktopUrlOpener.h"
#include "app/mainwindow/DeferredWindowClose.h"
#include "app/mainwindow/QVMainWindowManager.h"
#include "app/startup/ApplicationIcon.h"
#include "app/startup/InstalledServices.h"
#include "app/startup/QVAppDelegate.h"
#include "toolkit/QVAlertWndController.h"
#include "devices/DeviceLayer.h"
#include "devices/MyTool.h"
#include "foundation/Relauncher.h"
#include "foundation/i18n/QtBaseTranslation.h"
#include "frame/services/ShellServices.h"
#include "webview/WebEnginePages.h"

#include <QApplication>
#include <QClipboard>

int main(int argc, char *argv[])
{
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

    // After a relaunch, the store is opened only once the instance it replaces is gone.
    waitForReplacedInstance();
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
