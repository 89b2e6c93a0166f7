#pragma once

#include "frame/services/WebPages.h"

#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>

class HttpsKeepingPage;
class QWebEngineView;

// A web page view on Qt WebEngine. Its page never leaves HTTPS once on it and shows no
// error page of the engine's (see HttpsKeepingPage); addresses it reports carry no query.
class WebEnginePageView : public WebPageView
{
    Q_OBJECT
public:
    explicit WebEnginePageView(QWidget *parent = nullptr);

    void load(const QUrl &url) override;

    QWebEngineView *engineView() const { return m_view; }

    // Why a page could not be loaded, for the user: the common causes in the interface
    // language, any other in the engine's words with its code.
    static QString loadFailureReason(QWebEngineLoadingInfo::ErrorDomain domain, int code, const QString &engineText);
    // Why the page stopped showing when the engine's page process ended, for the user.
    static QString terminationReason(QWebEnginePage::RenderProcessTerminationStatus status, int exitCode);

private:
    QWebEngineView *m_view = nullptr;
    HttpsKeepingPage *m_page = nullptr;
};
