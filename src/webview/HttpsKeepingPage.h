#pragma once

#include <QUrl>
#include <QWebEnginePage>

#include <atomic>
#include <memory>

class InsecureRequestBlocker;

// A web page that, once it is on HTTPS, never leaves it. The platform's pages carry the
// session token in their address, and a plain request would carry it in clear (in its
// address after a redirect, or in the page's address sent along). So from an HTTPS page a
// navigation to a plain address (HTTP, WebSocket, FTP: a redirect, a link, a script) is
// refused before anything is sent, and so is every request of the page for one.
//
// The engine's own error pages are off: they show the failed address, token included. The
// page's console messages quote its address too: they reach the log without any address's
// query (see PageConsoleLog.h), never through Qt's own "js" category.
class HttpsKeepingPage : public QWebEnginePage
{
    Q_OBJECT
public:
    explicit HttpsKeepingPage(QObject *parent = nullptr);
    ~HttpsKeepingPage() override;

    // Loads url; an HTTPS address keeps the page on HTTPS from now on.
    void loadAddress(const QUrl &url);

signals:
    // The page's own navigation to url was refused, or its request blocked, because it would
    // leave HTTPS.
    void insecureNavigationRefused(const QUrl &url);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
                                  const QString &sourceID) override;

private:
    std::shared_ptr<std::atomic<bool>> m_onHttps;
    std::unique_ptr<InsecureRequestBlocker> m_blocker;
};
