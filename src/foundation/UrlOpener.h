#pragma once

#include <QUrl>

#include <memory>

// Hands an address or a local file to the desktop (the system browser, the default PDF
// viewer). The program installs the desktop's opener at start-up; until then, and in tests
// that install their own, nothing is opened and the address only goes to the log.
class UrlOpener
{
public:
    virtual ~UrlOpener() = default;
    // False when the desktop could not be asked to open it.
    virtual bool openUrl(const QUrl &url) = 0;

    static UrlOpener &shared();
    // Replaces the opener; an empty pointer restores the logging one.
    static void install(std::unique_ptr<UrlOpener> opener);
};
