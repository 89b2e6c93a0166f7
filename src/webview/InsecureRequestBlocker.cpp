/*
 * Refuses unencrypted requests while a flag shared with the page says that it is on HTTPS, and
 * tells the callback of those for the main frame only.
 */
#include "webview/InsecureRequestBlocker.h"

#include <QWebEngineUrlRequestInfo>

InsecureRequestBlocker::InsecureRequestBlocker(std::shared_ptr<std::atomic<bool>> onHttps,
                                               std::function<void(const QUrl &)> mainFrameBlocked, QObject *parent)
    : QWebEngineUrlRequestInterceptor(parent)
    , m_onHttps(std::move(onHttps))
    , m_mainFrameBlocked(std::move(mainFrameBlocked))
{
}

bool InsecureRequestBlocker::isInsecure(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("ws") || scheme == QLatin1String("ftp");
}

void InsecureRequestBlocker::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    // Read anew for each request, and atomically, because the engine may ask on another thread
    // than the one that sets it.
    if (!m_onHttps->load() || !isInsecure(info.requestUrl()))
        return;
    info.block(true);
    if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame && m_mainFrameBlocked)
        m_mainFrameBlocked(info.requestUrl());
}
