#pragma once

#include "frame/services/WebPages.h"

#include <QWebEnginePage>

class QWebEngineView;

// A web page view on Qt WebEngine.
class WebEnginePageView : public WebPageView
{
    Q_OBJECT
public:
    explicit WebEnginePageView(QWidget *parent = nullptr);

    void load(const QUrl &url) override;

    QWebEngineView *engineView() const { return m_view; }

    // Why the page stopped showing when the engine's page process ended, for the user.
    static QString terminationReason(QWebEnginePage::RenderProcessTerminationStatus status, int exitCode);

private:
    QWebEngineView *m_view = nullptr;
};
