#include "webview/WebEnginePageView.h"

#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>

WebEnginePageView::WebEnginePageView(QWidget *parent)
    : WebPageView(parent)
    , m_view(new QWebEngineView(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    connect(m_view, &QWebEngineView::titleChanged, this, &WebPageView::titleChanged);
    QWebEnginePage *page = m_view->page();
    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
        switch (info.status()) {
        case QWebEngineLoadingInfo::LoadSucceededStatus:
            emit loadFinished(true, QString());
            break;
        case QWebEngineLoadingInfo::LoadFailedStatus:
            emit loadFinished(false, QStringLiteral("%1 (%2)").arg(info.errorString()).arg(info.errorCode()));
            break;
        case QWebEngineLoadingInfo::LoadStoppedStatus:
            emit loadFinished(false, QStringLiteral("the load was stopped"));
            break;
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
    m_view->load(url);
}
