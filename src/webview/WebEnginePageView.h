#pragma once

#include "frame/services/WebPages.h"

class QWebEngineView;

// A web page view on Qt WebEngine.
class WebEnginePageView : public WebPageView
{
    Q_OBJECT
public:
    explicit WebEnginePageView(QWidget *parent = nullptr);

    void load(const QUrl &url) override;

    QWebEngineView *engineView() const { return m_view; }

private:
    QWebEngineView *m_view = nullptr;
};
