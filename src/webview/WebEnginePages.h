#pragma once

#include "frame/services/WebPages.h"

// The web pages service the shell installs: views on Qt WebEngine where it can start.
class WebEnginePages : public WebPages
{
public:
    std::optional<QString> unavailableReason() const override;
    WebPageView *makeView(QWidget *parent) override;
};
