#pragma once

#include "foundation/AlertPresenter.h"

#include <QString>

#include <functional>

// The application's alert dialog.
class QVAlertWndController
{
public:
    // A modal warning with the confirm button "确定" and no cancel button; returns after the
    // user has closed it, then runs `onConfirm` when given. Safe from any thread: the dialog
    // is always shown on the main thread.
    static void showWarningWithTitle(const QString &title, const QString &message,
                                     std::function<void()> onConfirm = {});
};

// Lets the lower layers reach the alert dialog through AlertPresenter.
class QVAlertWndPresenter : public AlertPresenter
{
public:
    void showWarningWithTitle(const QString &title, const QString &message, Callback onConfirm) override
    {
        QVAlertWndController::showWarningWithTitle(title, message, std::move(onConfirm));
    }
};
