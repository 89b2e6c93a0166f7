/*
 * Asks WebEngineStart before making a view and returns null, with no engine object made, when it
 * gives a reason.
 */
#include "webview/WebEnginePages.h"

#include "webview/WebEngineStart.h"
#include "webview/WebEnginePageView.h"

std::optional<QString> WebEnginePages::unavailableReason() const
{
    return WebEngineStart::unavailableReason();
}

WebPageView *WebEnginePages::makeView(QWidget *parent)
{
    if (WebEngineStart::unavailableReason())
        return nullptr;
    return new WebEnginePageView(parent);
}
