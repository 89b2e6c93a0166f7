/*
 * Keeps one opener for the whole program behind a mutex. Until another is installed, the default
 * one only logs the address and answers false, so a caller can tell that nothing was opened.
 */
#include "foundation/UrlOpener.h"

#include <QLoggingCategory>

#include <mutex>

Q_LOGGING_CATEGORY(lcUrlOpener, "corvane.urlopener")

namespace {

class LoggingUrlOpener : public UrlOpener
{
public:
    bool openUrl(const QUrl &url) override
    {
        qCInfo(lcUrlOpener) << "not opened (no desktop opener installed):" << url.toString();
        return false;
    }
};

std::mutex openerMutex;

// Created on first use; both callers hold openerMutex.
std::unique_ptr<UrlOpener> &installedOpener()
{
    static std::unique_ptr<UrlOpener> opener = std::make_unique<LoggingUrlOpener>();
    return opener;
}

} // namespace

UrlOpener &UrlOpener::shared()
{
    std::lock_guard lock(openerMutex);
    return *installedOpener();
}

void UrlOpener::install(std::unique_ptr<UrlOpener> opener)
{
    std::lock_guard lock(openerMutex);
    // A null opener puts the logging default back, so shared() still has an object to return.
    installedOpener() = opener ? std::move(opener) : std::make_unique<LoggingUrlOpener>();
}
