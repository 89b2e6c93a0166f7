#pragma once

#include "frame/services/WebPages.h"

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

private:
    QWebEngineView *m_view = nullptr;
    HttpsKeepingPage *m_page = nullptr;
};
