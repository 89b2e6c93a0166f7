#pragma once

#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>

#include <atomic>
#include <functional>
#include <memory>

// Blocks every request of a page over plain HTTP, WebSocket or FTP while the page is on HTTPS
// (frames, pictures, scripts, fetches, and the engine's own redirects, whichever way they
// reach the network). A blocked main-frame request is reported, on the thread the engine
// asks on, so that the page can say what was refused.
class InsecureRequestBlocker : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT
public:
    InsecureRequestBlocker(std::shared_ptr<std::atomic<bool>> onHttps, std::function<void(const QUrl &)> mainFrameBlocked,
                           QObject *parent = nullptr);

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

    // Whether a request for url would travel unencrypted.
    static bool isInsecure(const QUrl &url);

private:
    std::shared_ptr<std::atomic<bool>> m_onHttps;
    std::function<void(const QUrl &)> m_mainFrameBlocked;
};
