/*
 * Holds the one process-wide alert presenter, which writes to the log until another is installed;
 * access to the holder is serialized by a mutex.
 */
#include "foundation/AlertPresenter.h"

#include <QLoggingCategory>

#include <mutex>

Q_LOGGING_CATEGORY(lcAlert, "corvane.alert")

namespace {

class LoggingAlertPresenter : public AlertPresenter
{
public:
    void showWarningWithTitle(const QString &title, const QString &message, Callback onConfirm) override
    {
        qCWarning(lcAlert).noquote() << title << "-" << message;
        // Nobody can press a button here, so confirmation follows at once and the caller's next
        // step still runs.
        if (onConfirm)
            onConfirm();
    }
};

std::mutex presenterMutex;

std::unique_ptr<AlertPresenter> &installedPresenter()
{
    static std::unique_ptr<AlertPresenter> presenter = std::make_unique<LoggingAlertPresenter>();
    return presenter;
}

} // namespace

AlertPresenter &AlertPresenter::shared()
{
    std::lock_guard lock(presenterMutex);
    return *installedPresenter();
}

void AlertPresenter::install(std::unique_ptr<AlertPresenter> presenter)
{
    std::lock_guard lock(presenterMutex);
    // Destroys the previous presenter, so a reference from shared() must not be used after this.
    installedPresenter() = presenter ? std::move(presenter) : std::make_unique<LoggingAlertPresenter>();
}
