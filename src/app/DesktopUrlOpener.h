#pragma once

#include "foundation/UrlOpener.h"

// Opens addresses and files with the desktop's default programs (xdg-open and its kin).
class DesktopUrlOpener : public UrlOpener
{
public:
    bool openUrl(const QUrl &url) override;
};
