#include "app/MainWindow.h"
#include "app/toolkit/QVAlertWndController.h"
#include "app/StoreStartup.h"
#include "devices/DeviceLayer.h"
#include "devices/MyTool.h"

#include <QApplication>
#include <QClipboard>
#include <QVCorvaneLogSDK.h>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Corvane"));
    QCoreApplication::setApplicationName(QStringLiteral("CorvaneLog"));
    QCoreApplication::setApplicationVersion(QStringLiteral(CORVANE_VERSION));

    installDeviceLayerHooks();
    MyTool::setClipboardWriter([](const QString &text) { QGuiApplication::clipboard()->setText(text); });
    AlertPresenter::install(std::make_unique<QVAlertWndPresenter>());
    if (!openLocalStoreForRun())
        return 1;

    // The second call holds: the program runs against the test deployment of the cloud.
    QVCorvaneLogManager::sharedManager()->setSoftwareType(1001);
    QVCorvaneLogManager::sharedManager()->setSoftwareType(1002);

    MainWindow window;
    window.show();
    return app.exec();
}
