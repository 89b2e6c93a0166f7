#include "webview/HttpsKeepingPage.h"

#include "webview/InsecureRequestBlocker.h"
#include "webview/PageConsoleLog.h"

#include <QPointer>
#include <QWebEngineSettings>

HttpsKeepingPage::HttpsKeepingPage(QObject *parent)
    : QWebEnginePage(parent)
    , m_onHttps(std::make_shared<std::atomic<bool>>(false))
{
    settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    QPointer<HttpsKeepingPage> self(this);
    m_blocker = std::make_unique<InsecureRequestBlocker>(m_onHttps, [self](const QUrl &url) {
        // The engine may ask from a thread of its own.
        QMetaObject::invokeMethod(
            self, [self, url] {
                if (self)
                    emit self->insecureNavigationRefused(url);
            },
            Qt::QueuedConnection);
    });
    setUrlRequestInterceptor(m_blocker.get());
}

HttpsKeepingPage::~HttpsKeepingPage()
{
    setUrlRequestInterceptor(nullptr);
}

void HttpsKeepingPage::loadAddress(const QUrl &url)
{
    if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
        m_onHttps->store(true);
    load(url);
}

bool HttpsKeepingPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 && isMainFrame)
        m_onHttps->store(true);
    if (!m_onHttps->load() || !InsecureRequestBlocker::isInsecure(url))
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    // A frame inside the page is only left empty; the page itself says what it was kept from.
    if (isMainFrame)
        emit insecureNavigationRefused(url);
    return false;
}

void HttpsKeepingPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message,
                                                int lineNumber, const QString &sourceID)
{
    // The platform's scripts speak to their own developers, not to ours: debug level, off
    // unless a logging rule turns it on.
    qCDebug(lcWebview).noquote() << "page console" << int(level) << withoutAddressSecrets(sourceID) + u':'
                                        + QString::number(lineNumber) << withoutAddressSecrets(message);
}
