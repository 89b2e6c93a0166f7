/*
 * Queues a titled warning on the application object, with its own copy of the message; without an
 * application the message is dropped.
 */
#include "pages/devicesetting/presets/picker/PresetAlert.h"

#include "toolkit/QVAlertWndController.h"

#include <QCoreApplication>
#include <QMetaObject>

void alert(const QString &message)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(
        app, [message] { QVAlertWndController::showWarningWithTitle(QStringLiteral("温馨提示"), message, {}); },
        Qt::QueuedConnection);
}
