/*
 * Shows a modal warning on the application's thread, passing calls from other threads over to it,
 * and runs the callback after the dialog closes.
 */
#include "app/QVAlertWndController.h"

#include "foundation/i18n/LocalizedStringManager.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

void QVAlertWndController::showWarningWithTitle(const QString &title, const QString &message,
                                                std::function<void()> onConfirm)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        // Capturing by reference works because the blocking connection holds the caller here until
        // the lambda has finished.
        QMetaObject::invokeMethod(
            app, [&] { showWarningWithTitle(title, message, onConfirm); }, Qt::BlockingQueuedConnection);
        return;
    }
    QMessageBox box(QMessageBox::Warning, title, message);
    box.addButton(localizedString(QStringLiteral("确定")), QMessageBox::AcceptRole);
    box.exec();
    if (onConfirm)
        onConfirm();
}
