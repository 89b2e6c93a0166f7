#include "webview/WebEnginePageView.h"

#include "webview/HttpsKeepingPage.h"

#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

// Chromium's code for a load given up for another (a newer navigation, a refused one).
constexpr int kLoadAborted = -3;

QString withoutQuery(const QUrl &url)
{
    return url.toDisplayString(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment);
}

} // namespace

WebEnginePageView::WebEnginePageView(QWidget *parent)
    : WebPageView(parent)
    , m_view(new QWebEngineView(this))
    , m_page(new HttpsKeepingPage(m_view))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    m_view->setPage(m_page);
    HttpsKeepingPage *page = m_page;
    connect(page, &QWebEnginePage::titleChanged, this, [this, page](const QString &title) {
        // A page without a title of its own is titled with its address, query and all.
        const QUrl url = page->url();
        emit titleChanged(title == url.toString() || title == url.toDisplayString() ? withoutQuery(url) : title);
    });
    connect(page, &HttpsKeepingPage::insecureNavigationRefused, this,
            [this](const QUrl &url) { emit insecureNavigationRefused(withoutQuery(url)); });
    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
        switch (info.status()) {
        case QWebEngineLoadingInfo::LoadSucceededStatus:
            emit loadFinished(true, QString());
            break;
        case QWebEngineLoadingInfo::LoadFailedStatus: {
            if (info.errorDomain() != QWebEngineLoadingInfo::HttpErrorDomain && info.errorCode() == kLoadAborted)
                break;
            QString reason = info.errorString();
            if (const QString query = info.url().query(QUrl::FullyEncoded); !query.isEmpty())
                reason.replace(query, QStringLiteral("…"));
            emit loadFinished(false, QStringLiteral("%1 (%2)").arg(reason).arg(info.errorCode()));
            break;
        }
        case QWebEngineLoadingInfo::LoadStoppedStatus:
        case QWebEngineLoadingInfo::LoadStartedStatus:
            break;
        }
    });
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                const char *how = status == QWebEnginePage::CrashedTerminationStatus  ? "crashed"
                                  : status == QWebEnginePage::KilledTerminationStatus ? "was killed"
                                  : status == QWebEnginePage::AbnormalTerminationStatus
                                      ? "ended abnormally"
                                      : "ended";
                emit engineStopped(
                    QStringLiteral("the web engine's page process %1 (exit code %2)").arg(QLatin1String(how)).arg(exitCode));
            });
}

void WebEnginePageView::load(const QUrl &url)
{
    m_page->loadAddress(url);
}
