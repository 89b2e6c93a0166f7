/*
 * Opens the shared store and ties its closing to the application's quit, or shows the store's own
 * error text and returns false.
 */
#include "app/StoreStartup.h"

#include "foundation/i18n/LocalizedStringManager.h"
#include "foundation/store/LocalStore.h"

#include <QCoreApplication>
#include <QMessageBox>

bool openLocalStoreForRun()
{
    const StoreResult opened = LocalStore::shared().openDefault();
    if (!opened) {
        QMessageBox box(QMessageBox::Critical, localizedString(QStringLiteral("无法启动")), opened.error);
        box.addButton(localizedString(QStringLiteral("确定")), QMessageBox::AcceptRole);
        box.exec();
        return false;
    }
    // Connected only after a successful open, so a failed start registers no close.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { LocalStore::shared().close(); });
    return true;
}
