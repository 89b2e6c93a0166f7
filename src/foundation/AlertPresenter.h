#pragma once

#include <QString>

#include <functional>
#include <memory>

// How the lower layers (the device manager and the like) tell the user about a failure: a
// modal warning with one confirm button ("确定"), returning after the user has closed it.
// The application installs the presenter that shows its alert dialog; until then, and in
// tests that install none, warnings only go to the log.
class AlertPresenter
{
public:
    using Callback = std::function<void()>;

    virtual ~AlertPresenter() = default;

    // `onConfirm`, when given, runs after the user confirmed.
    virtual void showWarningWithTitle(const QString &title, const QString &message, Callback onConfirm) = 0;

    static AlertPresenter &shared();
    // Replaces the presenter; an empty pointer restores the logging one.
    static void install(std::unique_ptr<AlertPresenter> presenter);
};
